// Many files in one run (--to-text, --to-binary): each named file converted to the other kind,
// beside it or into --output-dir, several at once, each as a single run converts one.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "driver/long_options.h"
#include "fileio/platform.h"

namespace olvx {

/// The extensions that a batch reads and writes: a binary macro file is NAME.mac, a text macro
/// file NAME.txt.
inline constexpr std::string_view kBinaryExtension = ".mac";
inline constexpr std::string_view kTextExtension = ".txt";

/// The file a batch writes for `input`: the input's name with the extension of its kind
/// (".mac" for --to-text, ".txt" for --to-binary, in any letter case) replaced by that of the
/// other kind, or with the other kind's extension added when it has not that extension; in
/// `outputDir` when it is not empty, else beside the input.
std::string batchOutputName(std::string_view input, BatchDirection direction,
                            std::string_view outputDir);

/// Converts every file that `arguments` name (the words left after the long options: names,
/// layout switches and `-j N`) in the direction of `longOptions.batch`. An output file that
/// exists is replaced only with --replace, else the file is skipped and counts as failed; a
/// name given twice is converted once; no input is ever an output. Messages are gnu lines (or
/// JSON) on standard error, each file's together; a progress line shows on a terminal while
/// the batch runs; one summary line ends it. Returns 0 only when every file was converted.
int runBatch(const LongOptions& longOptions, std::span<const std::string> arguments,
             Platform& platform);

}  // namespace olvx
