// File names in their canonical form: absolute, folded, with directories
// standing for every file in them; and the look-up of such a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/file_lookup.h"
#include "fileio/platform.h"

namespace olvx {

/// Turns `name` into an absolute path with "." and ".." folded and repeated '/' removed,
/// case kept; a directory gets "*" appended. Returns false (and leaves `path` alone) when
/// the current directory cannot be told.
bool resolvePath(FileSystem& platform, std::string_view name, std::string& path);

/// The first matching file that is no directory, for a name that resolvePath gave.
LookupResult lookupFile(FileSystem& platform, const std::string& path);

}  // namespace olvx
