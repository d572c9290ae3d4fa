// The loop that turns the records of a binary macro file into a text macro
// file: the header comment, then every macro in file order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "diag/reporter.h"
#include "textout/output_layout.h"
#include "textout/text_sink.h"

namespace olvx {

/// How the text begins.
struct TextFileStart {
    /// The text goes after an existing text macro file: no header comment, and places count
    /// lines from the first line written.
    bool append = false;
    /// The name the header comment gives the binary macro file (as printableName shows it).
    std::string_view sourceName;
};

/// A file name as it is shown, in the header comment and on the console: every byte below 32,
/// and 127, becomes '?', so that a name can start no line and send the terminal no command.
std::string printableName(std::string_view name);

/// Writes `data`, the checked data of a binary macro file (header and records), as text into
/// `sink`, while the run is good.
void writeTextFile(std::span<const std::uint8_t> data, const LayoutOptions& options,
                   const TextFileStart& start, Reporter& reporter, TextSink& sink);

/// As writeTextFile, with a comment line ("* " and notes[i]) before record i; records past the
/// last note get none. A note holds no line break.
void writeAnnotatedTextFile(std::span<const std::uint8_t> data, const LayoutOptions& options,
                            const TextFileStart& start, std::span<const std::string> notes,
                            Reporter& reporter, TextSink& sink);

}  // namespace olvx
