// Canonical Windows file names and their look-up.
#include "driver/windows_paths.h"

#include <algorithm>
#include <vector>

#include "vocab/letter_case.h"

namespace olvx {
namespace {

bool isSlash(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// The length of the root of an absolute name with '\' separators: "x:" of "x:\dir", or
/// "\\server\share" of a network name; 0 when the name is not absolute.
std::size_t rootLength(std::string_view path) {
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\') return 2;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        std::size_t server = path.find('\\', 2);
        if (server == path.npos || server == 2) return 0;
        std::size_t share = path.find('\\', server + 1);
        if (share == server + 1) return 0;
        return share == path.npos ? path.size() : share;
    }
    return 0;
}

/// A directory as the host reports it, with '\' separators and no "\\?\" prefix.
std::string hostDirectory(std::string directory) {
    std::replace(directory.begin(), directory.end(), '/', '\\');
    if (directory.rfind("\\\\?\\UNC\\", 0) == 0)
        directory.erase(2, 6);
    else if (directory.rfind("\\\\?\\", 0) == 0)
        directory.erase(0, 4);
    return directory;
}

bool matchFrom(std::string_view pattern, std::string_view name) {
    return globMatch(pattern, name, true);
}

std::string foldedCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = lowerAscii(c);
    return folded;
}

}  // namespace

bool windowsWildcardMatch(std::string_view pattern, std::string_view name) {
    // As in a shell, a leading '.' is matched only by a '.' of the pattern: so the temporary
    // files of the safe write (".name.olvx-…"), left behind by a run that was killed, are
    // never taken for a file that "*.*" names.
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    if (matchFrom(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == name.npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool resolveWindowsPath(FileSystem& platform, std::string_view name, std::string& path) {
    std::string word(name);
    std::replace(word.begin(), word.end(), '/', '\\');

    std::string full;
    if (word.size() >= 2 && word[0] == '\\' && word[1] == '\\') {
        full = hostDirectory(word);
    } else if (word.size() >= 2 && isDriveLetter(word[0]) && word[1] == ':') {
        char drive = lowerAscii(word[0]);
        std::string_view rest = std::string_view(word).substr(2);
        if (!rest.empty() && rest[0] == '\\') {
            full = std::string{drive, ':'};
            full += rest;
        } else {
            // "x:name" is relative to the current directory of drive x.
            full = hostDirectory(platform.currentDirectoryOfDrive(drive));
            if (rootLength(full) != 2 || lowerAscii(full[0]) != drive) return false;
            full += '\\';
            full += rest;
        }
    } else {
        std::string current = hostDirectory(platform.currentDirectory());
        std::size_t root = rootLength(current);
        if (root == 0) return false;
        if (!word.empty() && word[0] == '\\')
            full = current.substr(0, root) + word;  // absolute on the current drive
        else
            full = current + '\\' + word;
    }

    std::size_t root = rootLength(full);
    if (root == 0) return false;
    std::string folded = full.substr(0, root);
    if (root == 2) folded[0] = lowerAscii(folded[0]);

    // Fold the components left to right; ".." at the root stays at the root.
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(full).substr(root);
    while (!rest.empty()) {
        std::size_t slash = rest.find('\\');
        std::string_view part = rest.substr(0, slash);
        rest = slash == rest.npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    for (std::string_view part : parts) {
        folded += '\\';
        folded += part;
    }

    bool namesDirectory = word.empty() || word.back() == '\\' || parts.empty() ||
                          (word.size() == 2 && word[1] == ':');
    if (!namesDirectory) {
        std::string_view last(word);
        std::size_t slash = last.find_last_of("\\:");
        if (slash != last.npos) last.remove_prefix(slash + 1);
        namesDirectory = last == "." || last == ".." ||
                         (!hasWildcards(folded) && platform.statPath(folded).isDirectory);
    }
    if (namesDirectory) folded += "\\*.*";
    path = std::move(folded);
    return true;
}

LookupResult lookupWindowsFile(FileSystem& platform, const std::string& path) {
    LookupResult result;
    std::size_t slash = path.find_last_of("\\/");
    std::string_view last =
        slash == path.npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (!hasWildcards(last)) return lookupExactName(platform, path);

    // "x:" alone is the current directory of drive x; the root is "x:\".
    std::string directory = slash == path.npos ? "." : path.substr(0, slash + 1);
    if (directory.size() > 1 && isSlash(directory.back()) && directory[directory.size() - 2] != ':')
        directory.pop_back();
    std::vector<std::string> names = platform.listDirectory(directory);
    std::vector<std::pair<std::string, std::string>> ordered;
    ordered.reserve(names.size());
    for (std::string& candidate : names)
        ordered.emplace_back(foldedCase(candidate), std::move(candidate));
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [folded, candidate] : ordered) {
        if (!windowsWildcardMatch(last, candidate)) continue;
        std::string candidatePath = directory;
        if (!isSlash(candidatePath.back())) candidatePath += '\\';
        candidatePath += candidate;
        if (takeMatchedFile(platform, std::move(candidatePath), result)) return result;
    }
    return result;
}

}  // namespace olvx
