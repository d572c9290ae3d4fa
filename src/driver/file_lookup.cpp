// Wildcard patterns and the taking of a file that a look-up found.
#include "driver/file_lookup.h"

#include "vocab/letter_case.h"

namespace olvx {

// Tests names against wildcard patterns and fills a LookupResult from a file's status. The pattern
// functions work on text alone, while the two look-up functions ask the file system through
// statPath.
bool hasWildcards(std::string_view name) {
    return name.find_first_of("*?") != name.npos;
}

bool globMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
    auto same = [ignoreCase](char a, char b) {
        return a == b || (ignoreCase && lowerAscii(a) == lowerAscii(b));
    };
    // Iterative matching with one back-track point for the last '*' seen.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    // On a mismatch the last '*' takes one more character and matching resumes behind it. With
    // "a*bc" and "abbc", 'c' fails at the second 'b', so starN moves from 1 to 2 and the rest
    // fits.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    return globMatch(pattern, name, false);
}

LookupResult lookupExactName(FileSystem& platform, const std::string& path) {
    LookupResult result;
    PathStatus status = platform.statPath(path);
    if (status.exists && !status.isDirectory) {
        result.found = true;
        result.path = path;
        result.status = status;
    }
    return result;
}

bool takeMatchedFile(FileSystem& platform, std::string path, LookupResult& result) {
    PathStatus status = platform.statPath(path);
    // Stricter than lookupExactName: a device is refused here. On false, result is left untouched,
    // so a caller can go on to the next name.
    if (!status.exists || !status.isRegular) return false;
    result.found = true;
    result.path = std::move(path);
    result.status = status;
    return true;
}

}  // namespace olvx
