// The look-up of a resolved name that the POSIX and the Windows names share:
// wildcard patterns, and what a look-up found.
#pragma once

#include <string>
#include <string_view>

#include "fileio/platform.h"

namespace olvx {

/// True when `name` holds a '*' or '?' wildcard.
bool hasWildcards(std::string_view name);

/// Matches `name` against `pattern`, where '*' stands for any run of characters and '?' for
/// one, with letter case counted or not; no rule for a leading '.'.
bool globMatch(std::string_view pattern, std::string_view name, bool ignoreCase);
/// Matches a POSIX name against a pattern of '*' and '?', letter case counted; as in a shell,
/// a leading '.' of the name is matched only by a '.' of the pattern.
bool wildcardMatch(std::string_view pattern, std::string_view name);

/// What the look-up of a resolved name found: the first matching file that is no directory.
struct LookupResult {
    bool found = false;
    std::string path;  ///< the file found
    PathStatus status;
};

/// The look-up of a name without wildcards: found when it exists and is no directory (a device
/// such as /dev/null counts).
LookupResult lookupExactName(FileSystem& platform, const std::string& path);
/// Takes a file that a pattern matched when it is a regular file; true when it was taken.
bool takeMatchedFile(FileSystem& platform, std::string path, LookupResult& result);

}  // namespace olvx
