// --textconv: the text of one binary macro file on standard output, as a diff tool such as
// git's textconv wants it.
#pragma once

#include <span>
#include <string>

#include "driver/long_options.h"
#include "fileio/platform.h"

namespace olvx {

/// Writes the text of the binary macro file that `arguments` name (one name, and switches of
/// the layout) to standard output: UTF-8, LF line ends, no header comment, nothing else on
/// standard output. Messages go to standard error in the gnu form (or JSON); a file that is no
/// binary macro file is an Error there. Returns the exit code.
int runTextconv(const LongOptions& longOptions, std::span<const std::string> arguments,
                Platform& platform);

}  // namespace olvx
