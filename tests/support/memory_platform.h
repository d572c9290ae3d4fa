// A host held wholly in memory: files in a map, the console in strings. The
// fuzz targets and benchmarks run the whole program on it without touching
// the disk.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/platform.h"
#include "support/captured_console.h"

namespace olvx::testing {

// Keeps file contents in a map from path to string and hands out handles that are indexes into a
// table of open entries, each a path with one offset shared by reads and writes. Opening a file or
// creating a temporary adds an entry; reads, writes, seeks and truncations look it up and reach
// the contents through its path, so handles on one path see each other's changes at once. Closing
// empties the slot. Directories are not stored but inferred from the paths of the files. The
// console side comes from the base class.
class MemoryPlatform : public CapturedConsolePlatform {
  public:
    /// Files by absolute name ("/work/a.mac"); every one is a regular, writable file.
    std::map<std::string, std::string> files;
    std::string directory = "/work";

    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        auto it = files.find(path);
        // Truncate creates a missing file or empties an existing one; any other kind needs the
        // file to exist. The offset starts at 0 for every kind, so appending takes a seekToEnd
        // first.
        if (kind == OpenKind::Truncate) {
            files[path].clear();
        } else if (it == files.end()) {
            return ENOENT;
        }
        handle = newHandle(path);
        return 0;
    }
    int createTemporary(const std::string& pattern, std::string& path,
                        PlatformHandle& handle) override {
        // The last six characters of the pattern give way to a counter: "/work/aXXXXXX" becomes
        // "/work/a1" on the first call. The pattern must therefore have at least six characters.
        path = pattern.substr(0, pattern.size() - 6) + std::to_string(++temporaries_);
        files[path].clear();
        temporaryNames_.push_back(path);
        handle = newHandle(path);
        return 0;
    }
    int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                   std::size_t& done) override {
        Open* open = find(handle);
        done = 0;
        if (open == nullptr) return EBADF;
        const std::string& data = files[open->path];
        // At or past the end, done stays 0 and the status is still 0, which is how a caller
        // recognises the end of the file. With 10 bytes, offset 8 and room for 4, done is 2 and
        // the next read gives 0.
        if (open->offset < data.size()) {
            done = std::min(bytes.size(), data.size() - open->offset);
            std::memcpy(bytes.data(), data.data() + open->offset, done);
            open->offset += done;
        }
        return 0;
    }
    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        Open* open = find(handle);
        done = 0;
        if (open == nullptr) return EBADF;
        std::string& data = files[open->path];
        // The file only grows here: 4 bytes at offset 8 of a 10-byte file overwrite two and make
        // it 12 long. A gap left by an earlier truncation is filled with zero bytes.
        if (data.size() < open->offset + bytes.size()) data.resize(open->offset + bytes.size());
        std::memcpy(data.data() + open->offset, bytes.data(), bytes.size());
        open->offset += bytes.size();
        done = bytes.size();
        return 0;
    }
    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        Open* open = find(handle);
        if (open == nullptr) return EBADF;
        // Moves the offset besides reporting the size, so the next write through this handle
        // appends.
        open->offset = files[open->path].size();
        size = open->offset;
        return 0;
    }
    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        Open* open = find(handle);
        if (open == nullptr) return EBADF;
        // Offsets of open handles stay where they are.
        files[open->path].resize(size);
        return 0;
    }
    int setHandleMode(PlatformHandle, std::uint32_t) override { return 0; }
    int syncHandle(PlatformHandle) override { return 0; }
    int closeHandle(PlatformHandle handle) override {
        if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size() || !open_[handle])
            return EBADF;
        // The slot stays in the table as null, so the other handles keep their indexes and a
        // second close gives EBADF.
        open_[handle].reset();
        return 0;
    }
    int renamePath(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return ENOENT;
        // An existing target is replaced. Inserting into a std::map leaves iterators valid, so
        // `it` still points at the source here.
        files[to] = std::move(it->second);
        files.erase(from);
        return 0;
    }
    int removePath(const std::string& path) override { return files.erase(path) > 0 ? 0 : ENOENT; }

    std::string currentDirectory() override { return directory; }
    PathStatus statPath(const std::string& path) override {
        PathStatus status;
        auto it = files.find(path);
        if (it != files.end()) {
            status.exists = status.isRegular = status.writable = true;
            status.size = it->second.size();
            // The position in the sorted map, counted from 1, so files present together have
            // different numbers. A number holds only until a file that sorts earlier is added or
            // removed.
            status.inode = static_cast<std::uint64_t>(std::distance(files.begin(), it)) + 1;
            status.mode = 0644;
        } else if (isDirectory(path)) {
            status.exists = status.isDirectory = status.writable = true;
        }
        return status;
    }
    bool isSymbolicLink(const std::string&) override { return false; }
    std::string canonicalPath(const std::string& path) override { return path; }
    std::vector<std::string> listDirectory(const std::string& path) override {
        std::vector<std::string> names;
        // The root already ends in a slash; adding another would match no file.
        std::string prefix = path == "/" ? "/" : path + "/";
        for (const auto& [name, data] : files) {
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            std::string rest = name.substr(prefix.size());
            // A further slash means the file lies in a subdirectory; neither it nor the
            // subdirectory is listed.
            if (rest.find('/') == std::string::npos) names.push_back(rest);
        }
        return names;
    }
    std::uint32_t newFileMode() override { return 0644; }

    /// Open handles, for a check that every run closes what it opened.
    std::size_t openCount() const {
        return static_cast<std::size_t>(
            std::count_if(open_.begin(), open_.end(), [](const auto& o) { return o != nullptr; }));
    }

    /// Temporary files that were created and are still there (renamed ones are gone).
    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> left;
        // The list of names is not updated by a rename or removal, so the map decides which are
        // left.
        for (const std::string& name : temporaryNames_)
            if (files.count(name) != 0) left.push_back(name);
        return left;
    }

  private:
    struct Open {
        std::string path;
        std::size_t offset = 0;
    };

    bool isDirectory(const std::string& path) const {
        if (path == "/" || path == directory) return true;
        std::string prefix = path + "/";
        // The first key not below "path/" is inside the directory if any file is, so one look-up
        // is enough.
        auto it = files.lower_bound(prefix);
        return it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    }
    PlatformHandle newHandle(const std::string& path) {
        // Slots are not reused, so a closed handle never comes to mean another file.
        open_.push_back(std::make_unique<Open>(Open{path, 0}));
        return static_cast<PlatformHandle>(open_.size() - 1);
    }
    Open* find(PlatformHandle handle) {
        if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size()) return nullptr;
        return open_[handle].get();
    }

    std::vector<std::unique_ptr<Open>> open_;
    int temporaries_ = 0;
    std::vector<std::string> temporaryNames_;
};

}  // namespace olvx::testing
