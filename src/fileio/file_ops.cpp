// File operations by mode letter, with writes that never destroy old data.
#include "fileio/file_ops.h"

#include <cerrno>

#include "fileio/host_rules.h"

namespace olvx {
namespace {

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of(host::kSeparators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of(host::kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// What openTemporary returns when the file must be written in place instead.
constexpr int kWriteInPlace = -1;

/// Opens a temporary file beside the file that `name` stands for, when that is a regular file
/// or nothing yet. Returns 0, kWriteInPlace, or the host error that made the temporary file
/// fail: only a directory that may not be written sends the file to be written in place, since
/// on any other failure (a full disk) writing in place would destroy what the file held.
int openTemporary(Platform& platform, const std::string& name, FileHandle& file) {
    std::string target = name;
    if (platform.isSymbolicLink(name)) {
        // Replace the file the link names, so that the link stays a link.
        target = platform.canonicalPath(name);
        if (target.empty()) return kWriteInPlace;
    }
    PathStatus status = platform.statPath(target);
    if (status.exists && !status.isRegular) return kWriteInPlace;

    std::string pattern =
        directoryOf(target) + host::kSeparator + "." + baseNameOf(target) + ".olvx-XXXXXX";
    std::string temporary;
    PlatformHandle handle = kNoHandle;
    int created = platform.createTemporary(pattern, temporary, handle);
    if (created == EACCES || created == EPERM || created == EROFS) return kWriteInPlace;
    if (created != 0) return created;
    std::uint32_t mode = status.exists ? status.mode : platform.newFileMode();
    platform.setHandleMode(handle, mode);
    file.handle = handle;
    file.targetPath = target;
    file.temporaryPath = temporary;
    return 0;
}

}  // namespace

int openFile(Platform& platform, const std::string& name, char mode, FileHandle& file) {
    file = FileHandle{};
    switch (mode) {
        case 'r':
        case 'R':
            return platform.openHandle(name, OpenKind::ReadOnly, file.handle);
        case 'w':
        case 'W': {
            int status = openTemporary(platform, name, file);
            if (status != kWriteInPlace) return status;
            return platform.openHandle(name, OpenKind::Truncate, file.handle);
        }
        case 'a':
        case 'A': {
            int status = platform.openHandle(name, OpenKind::ReadWrite, file.handle);
            if (status != 0) return status;
            status = platform.seekToEnd(file.handle, file.originalSize);
            if (status != 0) {
                platform.closeHandle(file.handle);
                file.handle = kNoHandle;
                return status;
            }
            file.appending = true;
            return 0;
        }
        default:
            return platform.openHandle(name, OpenKind::ReadWrite, file.handle);
    }
}

int readFileBlock(Platform& platform, FileHandle& file, std::span<std::uint8_t> bytes,
                  std::size_t& done) {
    done = 0;
    if (!file.isOpen()) return EBADF;
    return platform.readHandle(file.handle, bytes, done);
}

int writeFileBlock(Platform& platform, FileHandle& file, std::span<const std::uint8_t> bytes,
                   std::size_t& done) {
    done = 0;
    if (!file.isOpen()) return EBADF;
    int status = platform.writeHandle(file.handle, bytes, done);
    if (status != 0 || done < bytes.size()) file.writeFailed = true;
    return status;
}

int closeFile(Platform& platform, FileHandle& file) {
    if (!file.isOpen()) return 0;
    int result = 0;
    if (!file.temporaryPath.empty()) {
        if (!file.writeFailed) result = platform.syncHandle(file.handle);
        int closed = platform.closeHandle(file.handle);
        if (result == 0) result = closed;
        if (!file.writeFailed && result == 0)
            result = platform.renamePath(file.temporaryPath, file.targetPath);
        if (file.writeFailed || result != 0) platform.removePath(file.temporaryPath);
    } else {
        if (file.appending && file.writeFailed)
            result = platform.truncateHandle(file.handle, file.originalSize);
        platform.closeHandle(file.handle);
    }
    file = FileHandle{};
    return result;
}

}  // namespace olvx
