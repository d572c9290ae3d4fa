// The two conversions as every surface runs them: a text from a block source
// compiled into an image, and an image written as text into a text sink.
//
// The program's runs and the library's calls differ only in their source, their sink and
// their reporter's sink; everything a conversion sets up (the message prefix, the warning
// limit, the check of an existing binary macro file, UTF-8, line ends, the header comment)
// is set up here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "diag/reporter.h"
#include "format/macro_image.h"
#include "olvx/defaults.h"
#include "textout/output_layout.h"
#include "textout/text_sink.h"

namespace olvx {

/// The error "<name> is not a valid Olvan binary macro file." (`name` shown as printableName
/// shows it).
void reportNotAMacroFile(std::string_view name, Reporter& reporter);

/// Checks `bytes` as a binary macro file, the one the program reads or appends to: its size
/// in bytes when it passes the loader's checks; otherwise -1, after reportNotAMacroFile.
int acceptMacroFile(std::span<const std::uint8_t> bytes, std::string_view name, Reporter& reporter);

/// The settings of a compile: /E and --utf8.
struct CompileSettings {
    std::int16_t warningLimit = kDefaultWarningLimit;
    /// The text is UTF-8: a byte-order mark at its start is passed over, and the characters of
    /// strings are read as UTF-8 and stored as their code page 437 bytes.
    bool utf8 = false;
};

/// Compiles the text of `source` into records of `image`, after the `image.size` bytes of a
/// checked binary macro file it holds (a size below the header's means a new file). What the
/// records are and when they end: see compileImage.
CompiledImage compileMacroText(BlockSource& source, const CompileSettings& settings,
                               Reporter& reporter, MacroImage& image);

/// The settings of a text output: the layout switches with --utf8 and --eol=lf, /E, and how
/// the text begins.
struct WriteSettings {
    LayoutOptions layout{};
    std::int16_t warningLimit = kDefaultWarningLimit;
    /// The three-line header comment naming `sourceName` comes first, and places count its
    /// lines; without it (as when appending) places count from the first line written.
    bool headerComment = true;
    /// The name the header comment gives the binary macro file.
    std::string_view sourceName{};
    /// The text goes after an existing text whose last line has no line end: a line end comes
    /// before the first byte written (and is not counted as a line).
    bool startsLine = false;
};

/// Writes `data`, the checked data of a binary macro file (acceptMacroFile), as text into
/// `sink`.
void writeMacroText(std::span<const std::uint8_t> data, const WriteSettings& settings,
                    Reporter& reporter, TextSink& sink);

}  // namespace olvx
