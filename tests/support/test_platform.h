// The one host platform of the in-process tests: the console goes to strings, files go to the
// real host or are held in memory, and any one file operation can be made to fail.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileio/platform.h"

namespace olvx::testing {

/// The file operations a test can make fail.
enum class FileOp { Open, CreateTemporary, Read, Write, ShortWrite, Seek, Truncate, Sync, Rename };

/// Where the files of a TestPlatform are.
enum class Files {
    OnDisk,    ///< the real host's files
    InMemory,  ///< `TestPlatform::files`, under absolute names ("/work/a.mac")
};

class TestPlatform : public Platform {
  public:
    explicit TestPlatform(Files where = Files::OnDisk) {
        if (where == Files::InMemory) {
            memory_ = std::make_unique<MemoryFiles>(*this);
            directory = "/work";
        }
    }
    TestPlatform(const TestPlatform&) = delete;  // the files in memory are bound to this one
    TestPlatform& operator=(const TestPlatform&) = delete;

    // The console.
    std::string console;  ///< everything written to standard output
    std::string input;    ///< what standard input holds
    std::size_t inputPosition = 0;

    /// In memory: the files by absolute name; every one is a regular, writable file.
    std::map<std::string, std::string> files;
    /// Stands in for the current directory when set ("" is the real one on disk, and a host
    /// that cannot tell it in memory); "/work" in memory.
    std::string directory;
    /// A path that the look-up reports as not writable, whoever runs the test.
    std::string readOnlyPath;
    /// False: a host that has no words for its errors.
    bool describesErrors = true;

    /// Makes the `nth` (counted from 1) operation of `op` fail with `error`; 0 means never.
    void failOn(FileOp op, int nth, int error = EIO) {
        failReadPath_.clear();
        failOp_ = op;
        failAt_ = nth;
        failError_ = error;
        seen_ = 0;
        failedPath_.clear();
    }
    /// Makes the read of `path` that reaches its byte `offset` (from 0; the file's size is the
    /// read that finds its end) fail with `error`, whatever the size of the blocks read.
    void failReadAt(const std::string& path, std::uint64_t offset, int error = EIO) {
        failOn(FileOp::Read, 0, error);
        failReadPath_ = path;
        failReadOffset_ = offset;
    }
    /// The bytes read from `path` by every handle opened on it, and the files read, in the
    /// order of their first read.
    std::uint64_t bytesRead(const std::string& path) const {
        auto it = bytesRead_.find(path);
        return it == bytesRead_.end() ? 0 : it->second;
    }
    const std::vector<std::string>& filesRead() const { return filesRead_; }
    /// How many operations of `op` were seen.
    int count(FileOp op) const { return counts_[static_cast<int>(op)]; }
    /// The file that the operation made to fail was on ("" while none has failed).
    const std::string& failedPath() const { return failedPath_; }

    /// Open handles, for a check that every run closes what it opened.
    std::size_t openCount() const { return paths_.size(); }
    /// Temporary files that were created and are still there (renamed ones are gone).
    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> left;
        for (const std::string& name : temporaryNames_) {
            bool there = memory_ ? files.count(name) != 0 : hostPlatform().statPath(name).exists;
            if (there) left.push_back(name);
        }
        return left;
    }

    bool writeConsole(std::span<const char> bytes) override {
        console.append(bytes.data(), bytes.size());
        return true;
    }
    long readConsole(std::span<char> bytes) override {
        std::size_t n = std::min(bytes.size(), input.size() - inputPosition);
        std::memcpy(bytes.data(), input.data() + inputPosition, n);
        inputPosition += n;
        return static_cast<long>(n);
    }
    /// Standard error is the console's string too.
    bool writeStandardError(std::span<const char> bytes) override { return writeConsole(bytes); }
    bool outputIsErrorStream() override { return false; }

    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        if (fails(FileOp::Open, path)) return failError_;
        int status = store().openHandle(path, kind, handle);
        if (status == 0) paths_[handle] = path;
        return status;
    }
    int createTemporary(const std::string& pattern, std::string& path,
                        PlatformHandle& handle) override {
        if (fails(FileOp::CreateTemporary, pattern)) return failError_;
        int status = store().createTemporary(pattern, path, handle);
        if (status == 0) {
            paths_[handle] = path;
            temporaryNames_.push_back(path);
        }
        return status;
    }
    int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                   std::size_t& done) override {
        done = 0;
        const std::string path = pathOf(handle);
        std::uint64_t& position = readPositions_[handle];
        if (fails(FileOp::Read, path)) return failError_;
        if (!failReadPath_.empty() && path == failReadPath_ && position <= failReadOffset_ &&
            failReadOffset_ <= position + bytes.size()) {
            failReadPath_.clear();
            failedPath_ = path;
            return failError_;
        }
        const int status = store().readHandle(handle, bytes, done);
        position += done;
        if (bytesRead_.count(path) == 0) filesRead_.push_back(path);
        bytesRead_[path] += done;
        return status;
    }
    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        done = 0;
        if (fails(FileOp::Write, pathOf(handle))) return failError_;
        if (fails(FileOp::ShortWrite, pathOf(handle))) {
            // A full disk: half of the block is stored.
            return store().writeHandle(handle, bytes.first(bytes.size() / 2), done);
        }
        return store().writeHandle(handle, bytes, done);
    }
    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        if (fails(FileOp::Seek, pathOf(handle))) return failError_;
        const int status = store().seekToEnd(handle, size);
        if (status == 0) readPositions_[handle] = size;
        return status;
    }
    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        if (fails(FileOp::Truncate, pathOf(handle))) return failError_;
        return store().truncateHandle(handle, size);
    }
    int setHandleMode(PlatformHandle handle, std::uint32_t mode) override {
        return store().setHandleMode(handle, mode);
    }
    int syncHandle(PlatformHandle handle) override {
        if (fails(FileOp::Sync, pathOf(handle))) return failError_;
        return store().syncHandle(handle);
    }
    int closeHandle(PlatformHandle handle) override {
        paths_.erase(handle);
        readPositions_.erase(handle);
        return store().closeHandle(handle);
    }
    int renamePath(const std::string& from, const std::string& to) override {
        if (fails(FileOp::Rename, to)) return failError_;
        return store().renamePath(from, to);
    }
    int removePath(const std::string& path) override { return store().removePath(path); }

    std::string currentDirectory() override {
        return directory.empty() ? store().currentDirectory() : directory;
    }
    PathStatus statPath(const std::string& path) override {
        PathStatus status = store().statPath(path);
        if (status.exists && readOnlyPath == path) status.writable = false;
        return status;
    }
    bool isSymbolicLink(const std::string& path) override { return store().isSymbolicLink(path); }
    std::string canonicalPath(const std::string& path) override {
        return store().canonicalPath(path);
    }
    std::vector<std::string> listDirectory(const std::string& path) override {
        return store().listDirectory(path);
    }
    std::uint32_t newFileMode() override { return store().newFileMode(); }
    std::string currentDirectoryOfDrive(char /*drive*/) override { return {}; }

    // What this host does without, on disk as in memory: the standard streams as files, error
    // descriptions, links, owners, locks, handle status, reads at an offset, handle copies and
    // stopping signals.
    int openStandardStream(bool /*output*/, PlatformHandle& handle) override {
        handle = kNoHandle;
        return ENOTSUP;
    }
    /// The host's words for an error, on disk and in memory alike, so that a message names
    /// the reason as the program would; none when `describesErrors` is false.
    std::string describeError(int error) override {
        return describesErrors ? hostPlatform().describeError(error) : std::string();
    }
    bool linkStatus(const std::string& /*path*/, LinkStatus& /*status*/) override { return false; }
    std::optional<std::uint32_t> callerUser() override { return std::nullopt; }
    int setHandleOwner(PlatformHandle /*handle*/, std::uint32_t /*owner*/,
                       std::uint32_t /*group*/) override {
        return ENOTSUP;
    }
    bool statHandle(PlatformHandle /*handle*/, HandleStatus& /*status*/) override { return false; }
    int lockHandle(PlatformHandle /*handle*/) override { return ENOTSUP; }
    int readHandleAt(PlatformHandle /*handle*/, std::uint64_t /*offset*/,
                     std::span<std::uint8_t> /*bytes*/, std::size_t& done) override {
        done = 0;
        return ENOTSUP;
    }
    int duplicateHandle(PlatformHandle /*handle*/, PlatformHandle& copy) override {
        copy = kNoHandle;
        return ENOTSUP;
    }
    void guardTemporary(const std::string* /*path*/) override {}
    void guardAppend(PlatformHandle /*handle*/, std::uint64_t /*size*/) override {}
    void holdSignals(bool /*hold*/) override {}

  private:
    /// Files held in `TestPlatform::files`, with a handle for each open one.
    class MemoryFiles : public FileSystem {
      public:
        explicit MemoryFiles(TestPlatform& owner) : files_(owner.files), owner_(owner) {}

        int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
            auto it = files_.find(path);
            if (kind == OpenKind::Truncate) {
                files_[path].clear();
            } else if (it == files_.end()) {
                return ENOENT;
            }
            handle = newHandle(path);
            return 0;
        }
        int createTemporary(const std::string& pattern, std::string& path,
                            PlatformHandle& handle) override {
            path = pattern.substr(0, pattern.size() - 6) + std::to_string(++temporaries_);
            files_[path].clear();
            handle = newHandle(path);
            return 0;
        }
        int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                       std::size_t& done) override {
            Open* open = find(handle);
            done = 0;
            if (open == nullptr) return EBADF;
            const std::string& data = files_[open->path];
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
            std::string& data = files_[open->path];
            if (data.size() < open->offset + bytes.size()) data.resize(open->offset + bytes.size());
            std::memcpy(data.data() + open->offset, bytes.data(), bytes.size());
            open->offset += bytes.size();
            done = bytes.size();
            return 0;
        }
        int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
            Open* open = find(handle);
            if (open == nullptr) return EBADF;
            open->offset = files_[open->path].size();
            size = open->offset;
            return 0;
        }
        int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
            Open* open = find(handle);
            if (open == nullptr) return EBADF;
            files_[open->path].resize(size);
            return 0;
        }
        int setHandleMode(PlatformHandle, std::uint32_t) override { return 0; }
        int syncHandle(PlatformHandle) override { return 0; }
        int closeHandle(PlatformHandle handle) override {
            if (find(handle) == nullptr) return EBADF;
            open_[static_cast<std::size_t>(handle)].reset();
            return 0;
        }
        int renamePath(const std::string& from, const std::string& to) override {
            auto it = files_.find(from);
            if (it == files_.end()) return ENOENT;
            files_[to] = std::move(it->second);
            files_.erase(from);
            return 0;
        }
        int removePath(const std::string& path) override {
            return files_.erase(path) > 0 ? 0 : ENOENT;
        }

        std::string currentDirectory() override { return {}; }
        PathStatus statPath(const std::string& path) override {
            PathStatus status;
            auto it = files_.find(path);
            if (it != files_.end()) {
                status.exists = status.isRegular = status.writable = true;
                status.size = it->second.size();
                status.inode = static_cast<std::uint64_t>(std::distance(files_.begin(), it)) + 1;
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
            std::string prefix = path == "/" ? "/" : path + "/";
            for (const auto& [name, data] : files_) {
                if (name.compare(0, prefix.size(), prefix) != 0) continue;
                std::string rest = name.substr(prefix.size());
                if (rest.find('/') == std::string::npos) names.push_back(rest);
            }
            return names;
        }
        std::uint32_t newFileMode() override { return 0644; }

        int openStandardStream(bool, PlatformHandle& handle) override {
            handle = kNoHandle;
            return ENOTSUP;
        }
        int readHandleAt(PlatformHandle, std::uint64_t, std::span<std::uint8_t>,
                         std::size_t& done) override {
            done = 0;
            return ENOTSUP;
        }
        bool statHandle(PlatformHandle, HandleStatus&) override { return false; }
        int duplicateHandle(PlatformHandle, PlatformHandle& copy) override {
            copy = kNoHandle;
            return ENOTSUP;
        }
        int lockHandle(PlatformHandle) override { return ENOTSUP; }
        std::string currentDirectoryOfDrive(char) override { return {}; }
        std::string describeError(int) override { return {}; }

      private:
        struct Open {
            std::string path;
            std::size_t offset = 0;
        };

        bool isDirectory(const std::string& path) const {
            if (path == "/" || path == owner_.directory) return true;
            std::string prefix = path + "/";
            auto it = files_.lower_bound(prefix);
            return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
        }
        PlatformHandle newHandle(const std::string& path) {
            open_.push_back(std::make_unique<Open>(Open{path, 0}));
            return static_cast<PlatformHandle>(open_.size() - 1);
        }
        Open* find(PlatformHandle handle) {
            if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size()) return nullptr;
            return open_[static_cast<std::size_t>(handle)].get();
        }

        std::map<std::string, std::string>& files_;
        const TestPlatform& owner_;
        std::vector<std::unique_ptr<Open>> open_;
        int temporaries_ = 0;
    };

    FileSystem& store() { return memory_ ? static_cast<FileSystem&>(*memory_) : hostPlatform(); }

    bool fails(FileOp op, const std::string& path) {
        ++counts_[static_cast<int>(op)];
        if (op != failOp_ || ++seen_ != failAt_) return false;
        failedPath_ = path;
        return true;
    }
    std::string pathOf(PlatformHandle handle) const {
        auto it = paths_.find(handle);
        return it == paths_.end() ? std::string() : it->second;
    }

    std::unique_ptr<MemoryFiles> memory_;  ///< null: the files are on disk
    FileOp failOp_ = FileOp::Open;
    int failAt_ = 0;
    int failError_ = EIO;
    int seen_ = 0;
    int counts_[9] = {};
    std::string failedPath_;
    std::map<PlatformHandle, std::string> paths_;  ///< what each open handle was opened on
    std::map<PlatformHandle, std::uint64_t> readPositions_;  ///< where each handle reads next
    std::string failReadPath_;  ///< with failReadOffset_: the read to fail, by byte offset
    std::uint64_t failReadOffset_ = 0;
    std::map<std::string, std::uint64_t> bytesRead_;
    std::vector<std::string> filesRead_;
    std::vector<std::string> temporaryNames_;
};

}  // namespace olvx::testing
