// The command and key tables as text, one entry a line, for --list-commands and --list-keys.
#pragma once

#include <string>

namespace olvx {

/// Every named command in table order, one a line ending in LF: the name, its opcode and what
/// follows it in a body when something does ("JTrue 157 label", "InputCh 40 character").
std::string commandListingText();

/// Every key name in table order, one a line ending in LF: the name and its key code.
std::string keyListingText();

}  // namespace olvx
