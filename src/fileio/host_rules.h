// How file names and switch words look on the host this program is built for:
// POSIX names ('/' only, case-sensitive) or Windows names (drive letters, '\'
// and '/' both separators, letter case ignored).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace olvx::host {

#ifdef _WIN32
inline constexpr bool kWindowsNames = true;
#else
inline constexpr bool kWindowsNames = false;
#endif

/// On a POSIX host a word that begins with '/' and holds another '/' is an absolute path, not
/// a switch. Windows paths never begin with '/', so there every '/' word is a switch.
inline constexpr bool kSlashPathRule = !kWindowsNames;

/// The separator that resolved names are written with.
inline constexpr char kSeparator = kWindowsNames ? '\\' : '/';
/// Every character that separates the components of a name.
inline constexpr std::string_view kSeparators = kWindowsNames ? "\\/" : "/";

constexpr bool isSeparator(char c) {
    return c == '/' || (kWindowsNames && c == '\\');
}

/// True when two resolved names name one file by their spelling alone: byte for byte on
/// POSIX, without regard to letter case on Windows.
bool sameName(std::string_view a, std::string_view b);

/// The program's arguments (without its own name) as the host hands them over, one by one:
/// on Windows the UTF-16 command line in UTF-8, elsewhere argv as it is.
std::vector<std::string> commandArguments(int argc, char** argv);

}  // namespace olvx::host
