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

/// Writes `data`, the checked data of a binary macro file (header and records), as text into
/// `sink`, while the run is good; a comment line ("* " and notes[i]) comes before record i,
/// none before the records past the last note. A note holds no line break.
void writeTextFile(std::span<const std::uint8_t> data, const LayoutOptions& options,
                   const TextFileStart& start, Reporter& reporter, TextSink& sink,
                   std::span<const std::string> notes = {});

}  // namespace olvx
