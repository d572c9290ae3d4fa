// Canonical file names and their look-up.
#include "driver/path_resolver.h"

#include <algorithm>
#include <vector>

#include "driver/windows_paths.h"
#include "fileio/host_rules.h"

namespace olvx {

bool resolvePath(FileSystem& platform, std::string_view name, std::string& path) {
    if constexpr (host::kWindowsNames) return resolveWindowsPath(platform, name, path);
    std::string full;
    if (name.empty() || name[0] != '/') {
        std::string current = platform.currentDirectory();
        if (current.empty() || current[0] != '/') return false;
        full = current;
        full += '/';
    }
    full += name;

    // Fold the components left to right; ".." at the root stays at the root.
    std::vector<std::string_view> parts;
    // The parts are views into `full`, which must not change until `folded` has been built.
    std::string_view rest(full);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == rest.npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string folded;
    for (std::string_view part : parts) {
        folded += '/';
        folded += part;
    }

    bool namesDirectory = name.empty() || name.back() == '/' || parts.empty();
    if (!namesDirectory) {
        std::string_view last(name);
        std::size_t slash = last.rfind('/');
        if (slash != last.npos) last.remove_prefix(slash + 1);
        namesDirectory = last == "." || last == ".." ||
                         (!hasWildcards(folded) && platform.statPath(folded).isDirectory);
    }
    if (namesDirectory) folded += "/*";
    path = std::move(folded);
    return true;
}

LookupResult lookupFile(FileSystem& platform, const std::string& path) {
    if constexpr (host::kWindowsNames) return lookupWindowsFile(platform, path);
    LookupResult result;
    std::size_t slash = path.rfind('/');
    std::string_view last =
        slash == path.npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // Wildcards count in the last component alone; in the directory part they are ordinary
    // characters.
    if (!hasWildcards(last)) return lookupExactName(platform, path);

    std::string directory = slash == path.npos ? "." : path.substr(0, slash);
    std::vector<std::string> names = platform.listDirectory(directory.empty() ? "/" : directory);
    // Makes the choice independent of the order in which the host lists the names.
    std::sort(names.begin(), names.end());
    for (const std::string& candidate : names) {
        if (!wildcardMatch(last, candidate)) continue;
        // A match that is not taken, such as a directory, does not end the search; the next name
        // is tried.
        if (takeMatchedFile(platform, directory + "/" + candidate, result)) return result;
    }
    return result;
}

}  // namespace olvx
