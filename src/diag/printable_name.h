// A name as a message shows it: the one rule for every file name that the
// console, a message or the header comment of a text macro file shows.
#pragma once

#include <string>
#include <string_view>

namespace olvx {

/// A file name as it is shown: every byte below 32, and 127, becomes '?', so that a name can
/// start no line and send the terminal no command. The file is still opened by its real name.
std::string printableName(std::string_view name);

}  // namespace olvx
