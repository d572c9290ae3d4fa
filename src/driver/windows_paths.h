// File names in their canonical Windows form: a lower-case drive letter (or a
// \\server\share root), '\' between components, "." and ".." folded, case kept,
// nothing shortened; and the look-up of such a name with wildcards.
#pragma once

#include <string>
#include <string_view>

#include "driver/file_lookup.h"
#include "fileio/platform.h"

namespace olvx {

/// Turns `name` ('\' or '/' between components, with or without a drive letter) into an
/// absolute Windows path; a directory gets "*.*" appended. Returns false (and leaves `path`
/// alone) when the current directory of the drive cannot be told.
bool resolveWindowsPath(FileSystem& platform, std::string_view name, std::string& path);

/// Matches a name against '*' and '?' without regard to ASCII letter case; a pattern that
/// ends in ".*" also matches a name without that extension, so "*.*" matches every name but
/// those that begin with '.', which only a pattern beginning with '.' matches.
bool windowsWildcardMatch(std::string_view pattern, std::string_view name);

/// The first regular file that a resolved Windows name matches, in name order.
LookupResult lookupWindowsFile(FileSystem& platform, const std::string& path);

}  // namespace olvx
