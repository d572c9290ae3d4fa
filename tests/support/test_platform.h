// A host platform for in-process tests: the console goes to strings, files go
// to the real host, and any one file operation can be made to fail.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "fileio/platform.h"
#include "support/captured_console.h"

namespace olvx::testing {

/// The file operations a test can make fail.
enum class FileOp { Open, CreateTemporary, Read, Write, ShortWrite, Seek, Truncate, Sync, Rename };

class TestPlatform : public CapturedConsolePlatform {
  public:
    /// Makes the `nth` (counted from 1) operation of `op` fail with `error`; 0 means never.
    void failOn(FileOp op, int nth, int error = EIO) {
        failOp_ = op;
        failAt_ = nth;
        failError_ = error;
        seen_ = 0;
        failedPath_.clear();
    }
    /// How many operations of `op` were seen.
    int count(FileOp op) const { return counts_[static_cast<int>(op)]; }
    /// The file that the operation made to fail was on ("" while none has failed).
    const std::string& failedPath() const { return failedPath_; }

    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        if (fails(FileOp::Open, path)) return failError_;
        int status = host().openHandle(path, kind, handle);
        if (status == 0) paths_[handle] = path;
        return status;
    }
    int createTemporary(const std::string& pattern, std::string& path,
                        PlatformHandle& handle) override {
        if (fails(FileOp::CreateTemporary, pattern)) return failError_;
        int status = host().createTemporary(pattern, path, handle);
        if (status == 0) paths_[handle] = path;
        return status;
    }
    int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                   std::size_t& done) override {
        done = 0;
        if (fails(FileOp::Read, pathOf(handle))) return failError_;
        return host().readHandle(handle, bytes, done);
    }
    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        done = 0;
        if (fails(FileOp::Write, pathOf(handle))) return failError_;
        if (fails(FileOp::ShortWrite, pathOf(handle))) {
            // A full disk: half of the block is stored.
            return host().writeHandle(handle, bytes.first(bytes.size() / 2), done);
        }
        return host().writeHandle(handle, bytes, done);
    }
    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        if (fails(FileOp::Seek, pathOf(handle))) return failError_;
        return host().seekToEnd(handle, size);
    }
    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        if (fails(FileOp::Truncate, pathOf(handle))) return failError_;
        return host().truncateHandle(handle, size);
    }
    int setHandleMode(PlatformHandle handle, std::uint32_t mode) override {
        return host().setHandleMode(handle, mode);
    }
    int syncHandle(PlatformHandle handle) override {
        if (fails(FileOp::Sync, pathOf(handle))) return failError_;
        return host().syncHandle(handle);
    }
    int closeHandle(PlatformHandle handle) override {
        paths_.erase(handle);
        return host().closeHandle(handle);
    }
    int renamePath(const std::string& from, const std::string& to) override {
        if (fails(FileOp::Rename, to)) return failError_;
        return host().renamePath(from, to);
    }
    int removePath(const std::string& path) override { return host().removePath(path); }

    std::string currentDirectory() override {
        return currentDirectoryOverride.empty() ? host().currentDirectory()
                                                : currentDirectoryOverride;
    }
    PathStatus statPath(const std::string& path) override {
        PathStatus status = host().statPath(path);
        if (status.exists && readOnlyPath == path) status.writable = false;
        return status;
    }
    bool isSymbolicLink(const std::string& path) override { return host().isSymbolicLink(path); }
    std::string canonicalPath(const std::string& path) override {
        return host().canonicalPath(path);
    }
    std::vector<std::string> listDirectory(const std::string& path) override {
        return host().listDirectory(path);
    }
    std::uint32_t newFileMode() override { return host().newFileMode(); }

    /// Stands in for the current directory when set ("" is the real one).
    std::string currentDirectoryOverride;
    /// A path that the look-up reports as not writable, whoever runs the test.
    std::string readOnlyPath;

  private:
    static Platform& host() { return hostPlatform(); }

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

    FileOp failOp_ = FileOp::Open;
    int failAt_ = 0;
    int failError_ = EIO;
    int seen_ = 0;
    int counts_[9] = {};
    std::string failedPath_;
    std::map<PlatformHandle, std::string> paths_;  ///< what each open handle was opened on
};

}  // namespace olvx::testing
