// File names in their canonical form: absolute, folded, with directories
// standing for every file in them; and the look-up of such a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileio/platform.h"

namespace olvx {

/// Turns `name` into an absolute path with "." and ".." folded and repeated '/' removed,
/// case kept; a directory gets "*" appended. Returns false (and leaves `path` alone) when
/// the current directory cannot be told.
bool resolvePath(FileSystem& platform, std::string_view name, std::string& path);

/// True when `name` holds a '*' or '?' wildcard.
bool hasWildcards(std::string_view name);

/// Matches a name against a pattern of '*' (any run) and '?' (any one character); as in a
/// shell, a leading '.' of the name is matched only by a '.' of the pattern.
/// Matches `name` against `pattern`, where '*' stands for any run of characters and '?' for
/// one, with letter case counted or not; no rule for a leading '.'.
bool globMatch(std::string_view pattern, std::string_view name, bool ignoreCase);
bool wildcardMatch(std::string_view pattern, std::string_view name);

/// What the look-up of a resolved name found: the first matching file that is no directory.
struct LookupResult {
    bool found = false;
    std::string path;  ///< the file found
    PathStatus status;
};

LookupResult lookupFile(FileSystem& platform, const std::string& path);

/// The look-up of a name without wildcards: found when it exists and is no directory (a device
/// such as /dev/null counts).
LookupResult lookupExactName(FileSystem& platform, const std::string& path);
/// Takes a file that a pattern matched when it is a regular file; true when it was taken.
bool takeMatchedFile(FileSystem& platform, std::string path, LookupResult& result);

}  // namespace olvx
