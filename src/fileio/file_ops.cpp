// File operations, with writes that never destroy old data.
#include "fileio/file_ops.h"

#include <cerrno>
#include <optional>

#include "fileio/host_rules.h"
#include "fileio/io_status.h"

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

/// The most links followed one after the other, as the host allows.
constexpr int kMaxLinkHops = 40;

constexpr std::string_view kTemporarySuffix = ".olvx-XXXXXX";

/// The name pattern of the temporary file beside `target`: a leading '.', the target's name
/// (cut so that the whole fits the host's limit on a name) and a unique suffix.
std::string temporaryPattern(const std::string& target) {
    std::string base = baseNameOf(target);
    std::size_t room = kMaxNameLength - 1 - kTemporarySuffix.size();
    if (base.size() > room) base.resize(room);
    return directoryOf(target) + host::kSeparator + "." + base + std::string(kTemporarySuffix);
}

/// True unless `path` is in a sticky directory that others may write and `owner` is neither the
/// caller nor the directory's owner: what such an owner left there may be a trap.
bool ownerMayBeTrusted(Platform& platform, const std::string& path, std::uint32_t owner) {
    PathStatus directory = platform.statPath(directoryOf(path));
    constexpr std::uint32_t kSticky = 01000;
    constexpr std::uint32_t kOthersWrite = 0002;
    if (!directory.exists || (directory.mode & kSticky) == 0 ||
        (directory.mode & kOthersWrite) == 0)
        return true;
    std::optional<std::uint32_t> caller = platform.callerUser();
    return (caller && owner == *caller) || owner == directory.owner;
}

/// The kernel's rule for opening an existing file or FIFO in such a directory (protected_regular,
/// protected_fifos), applied whatever the host's setting and to every kind of file there.
bool mayWriteExisting(Platform& platform, const std::string& path, const PathStatus& status) {
    if (!status.exists || status.isDirectory) return true;
    return ownerMayBeTrusted(platform, path, status.owner);
}

/// The kernel's rule for following a link (protected_symlinks), applied whatever the host's
/// setting: a link in a sticky directory that others may write is followed only by its owner
/// or when the directory's owner owns it too.
bool mayFollow(Platform& platform, const std::string& link, const LinkStatus& status) {
    return ownerMayBeTrusted(platform, link, status.owner);
}

/// What a name to be replaced comes to once its links are followed.
struct ReplaceTarget {
    int status = 0;       ///< 0, or why the name may not be written
    std::string path;     ///< the file to replace; may not exist yet
    bool oldWay = false;  ///< the host cannot look at links: open `name` directly
};

ReplaceTarget resolveTarget(Platform& platform, const std::string& name) {
    ReplaceTarget result;
    result.path = name;
    LinkStatus link;
    if (!platform.linkStatus(name, link)) {
        // A host that cannot tell more than whether a name is a link.
        if (platform.isSymbolicLink(name)) {
            result.path = platform.canonicalPath(name);
            if (result.path.empty()) result.oldWay = true;
        }
        return result;
    }
    for (int hops = 0; link.isLink; ++hops) {
        if (hops == kMaxLinkHops) {
            result.status = ELOOP;
            return result;
        }
        if (!mayFollow(platform, result.path, link)) {
            result.status = IoLinkNotFollowed;
            return result;
        }
        result.path = !link.target.empty() && link.target[0] == '/'
                          ? link.target
                          : directoryOf(result.path) + host::kSeparator + link.target;
        if (!platform.linkStatus(result.path, link)) {
            result.status = EACCES;
            return result;
        }
    }
    if (result.path != name && link.exists) {
        // The file a link names, by its own name, so that it is the one replaced.
        std::string canonical = platform.canonicalPath(result.path);
        if (!canonical.empty()) result.path = canonical;
    }
    return result;
}

/// Opens the existing file `target` to be rewritten in place on close.
int openInPlace(Platform& platform, const std::string& target, FileHandle& file) {
    int status = platform.openHandle(target, OpenKind::WriteExisting, file.handle);
    if (status != 0) {
        file.handle = kNoHandle;
        return status;
    }
    file.targetPath = target;
    file.inPlace = true;
    file.keepsContents = true;
    return 0;
}

/// Creates the missing file `target` itself, where no temporary file could be made beside it; it
/// is given its contents on close, and removed again when they fail.
int createInPlace(Platform& platform, const std::string& target, FileHandle& file) {
    platform.holdSignals(true);
    int status = platform.openHandle(target, OpenKind::Truncate, file.handle);
    if (status == 0) {
        file.targetPath = target;
        file.inPlace = true;
        file.keepsContents = true;
        file.createdHere = true;
        platform.guardTemporary(&file.targetPath);
    } else {
        file.handle = kNoHandle;
    }
    platform.holdSignals(false);
    return status;
}

/// Gives a new file the owner, group and mode of the one it replaces, as far as the caller may.
void takeOverOwnerAndMode(Platform& platform, PlatformHandle handle, const PathStatus& old) {
    std::optional<std::uint32_t> caller = platform.callerUser();
    // Changing the owner clears the set-user and set-group bits, so the mode comes after.
    // A host without users gives every file its own owner.
    if (caller && *caller == 0)
        platform.setHandleOwner(handle, old.owner, old.group);
    else if (caller && *caller == old.owner)
        platform.setHandleOwner(handle, kKeepOwner, old.group);
    platform.setHandleMode(handle, old.mode);
}

int openForReplacing(Platform& platform, const std::string& name, FileHandle& file) {
    if (!isCreatableName(name)) return IoNotAFileName;
    ReplaceTarget target = resolveTarget(platform, name);
    if (target.status != 0) return target.status;
    if (target.oldWay) return platform.openHandle(name, OpenKind::Truncate, file.handle);

    PathStatus status = platform.statPath(target.path);
    if (!mayWriteExisting(platform, target.path, status)) return IoNotOwned;
    // A device or a pipe is written as it is; it cannot be replaced.
    if (status.exists && !status.isRegular)
        return platform.openHandle(name, OpenKind::Truncate, file.handle);
    // Replacing a file with more names would part it from the others.
    if (status.exists && status.links > 1) return openInPlace(platform, target.path, file);

    // Every name is in place before the temporary file is made: nothing that could fail (such as
    // memory running out) comes between making it and recording it for removal.
    std::string pattern = temporaryPattern(target.path);
    file.targetPath = target.path;
    file.temporaryPath.reserve(pattern.size() + 1);
    PlatformHandle handle = kNoHandle;
    platform.holdSignals(true);
    int created = platform.createTemporary(pattern, file.temporaryPath, handle);
    if (created == 0) {
        file.handle = handle;
        platform.guardTemporary(&file.temporaryPath);
    } else {
        file.temporaryPath.clear();
        file.targetPath.clear();
    }
    platform.holdSignals(false);
    if (created != 0) {
        // A directory that may not be written, while the file in it may: rewritten in place.
        // Any other failure (a full disk) is reported, since nothing of the file is lost then.
        bool directoryRefused = created == EACCES || created == EPERM || created == EROFS;
        if (!directoryRefused) return created;
        if (status.exists) return openInPlace(platform, target.path, file);
        return createInPlace(platform, target.path, file);
    }
    if (status.exists)
        takeOverOwnerAndMode(platform, handle, status);
    else
        platform.setHandleMode(handle, platform.newFileMode());
    // Kept for a rename that the host refuses, which then becomes a rewrite in place.
    file.keepsContents = true;
    return 0;
}

/// Takes the exclusive lock of an open file: at once when it is free, else after telling `wait`
/// and waiting for as long as it allows. A host or file system without locks writes the file
/// all the same, as it was written before there were locks.
int takeLock(FileSystem& platform, PlatformHandle handle, const std::string& name,
             const LockWait& wait, bool& told) {
    int status = platform.lockHandleWithin(handle, 0);
    if (status == EWOULDBLOCK) {
        // No wait at all: nothing to tell.
        if (wait.milliseconds == 0) return IoLockTimedOut;
        if (!told && wait.waiting) wait.waiting(name);
        told = true;
        status = platform.lockHandleWithin(handle, wait.milliseconds);
        if (status == EWOULDBLOCK) return IoLockTimedOut;
    }
    return status == ENOTSUP ? 0 : status;
}

/// The rules for links and for files of other users in shared directories, for a file that is
/// opened by its name to be written; 0 when it may be.
int checkExistingTarget(Platform& platform, const std::string& name) {
    ReplaceTarget target = resolveTarget(platform, name);
    if (target.status == IoLinkNotFollowed || target.status == ELOOP) return target.status;
    if (target.status != 0 || target.oldWay) return 0;
    if (!mayWriteExisting(platform, target.path, platform.statPath(target.path))) return IoNotOwned;
    return 0;
}

int openForAppending(Platform& platform, const std::string& name, FileHandle& file,
                     const LockWait& wait) {
    if (!isCreatableName(name)) return IoNotAFileName;
    // The same rules for links and owners as for replacing; the file itself is opened by its
    // name.
    int status = checkExistingTarget(platform, name);
    if (status != 0) return status;
    status = platform.openHandle(name, OpenKind::Append, file.handle);
    if (status != 0) {
        file.handle = kNoHandle;
        return status;
    }
    // Another run appending to the same file waits until this one has closed it.
    bool told = false;
    status = takeLock(platform, file.handle, name, wait, told);
    HandleStatus opened;
    if (status == 0 && platform.statHandle(file.handle, opened)) {
        // Pipes and devices have no size to go back to.
        file.canCutBack = opened.isRegular;
        file.originalSize = opened.size;
    } else if (status == 0) {
        status = platform.seekToEnd(file.handle, file.originalSize);
        file.canCutBack = true;
    }
    if (status != 0) {
        platform.closeHandle(file.handle);
        file.handle = kNoHandle;
        return status;
    }
    file.appending = true;
    if (file.canCutBack) platform.guardAppend(file.handle, file.originalSize);
    return 0;
}

/// Opens an existing file to be read and written at its start, under an exclusive lock. A run
/// that had to wait for the lock while another replaced the file opens the new file, as often
/// as that happens: what it loads is always what the name holds while it holds the lock.
int openForUpdating(Platform& platform, const std::string& name, FileHandle& file,
                    const LockWait& wait) {
    int status = checkExistingTarget(platform, name);
    if (status != 0) return status;
    bool told = false;
    for (;;) {
        status = platform.openHandle(name, OpenKind::ReadWrite, file.handle);
        if (status != 0) {
            file.handle = kNoHandle;
            return status;
        }
        status = takeLock(platform, file.handle, name, wait, told);
        if (status != 0) {
            platform.closeHandle(file.handle);
            file.handle = kNoHandle;
            return status;
        }
        HandleStatus opened;
        PathStatus now = platform.statPath(name);
        bool replaced = platform.statHandle(file.handle, opened) && now.exists &&
                        (opened.device != now.device || opened.inode != now.inode);
        if (!replaced) break;
        platform.closeHandle(file.handle);
    }
    file.targetPath = name;
    return 0;
}

/// Writes all of `data` at the handle's position; a short write without a reason is a full
/// device.
int writeAll(FileSystem& platform, PlatformHandle handle, std::span<const std::uint8_t> data,
             std::size_t& done) {
    done = 0;
    int status = platform.writeHandle(handle, data, done);
    if (status == 0 && done < data.size()) status = ENOSPC;
    return status;
}

/// Makes room for new contents longer than the file's `oldSize` bytes before any old byte is
/// written over: the file is grown to the new length (or, where the host cannot grow it so, the
/// part past the old end is written first). When that fails the file is cut back to its old
/// length, so that it holds its old bytes alone, and the failure is returned.
int makeRoom(Platform& platform, PlatformHandle handle, std::uint64_t oldSize,
             std::span<const std::uint8_t> contents) {
    std::uint64_t extra = contents.size() - oldSize;
    int status = platform.reserveRoom(handle, oldSize, extra);
    if (status == ENOTSUP) {
        std::size_t done = 0;
        status = platform.writeHandleAt(handle, oldSize, contents.subspan(oldSize), done);
        if (status == 0 && done < extra) status = ENOSPC;
        // A host that can do neither writes from the start, as it always did.
        if (status == ENOTSUP) return 0;
    }
    if (status != 0) platform.truncateHandle(handle, oldSize);
    return status;
}

/// Writes the new contents over the file from its start, and only then cuts it to their
/// length. Room for longer contents is made first, so that a full disk or a file size limit
/// leaves the file as it was; a failure after the first byte was stored is a damagedStatus.
int rewriteInPlace(Platform& platform, PlatformHandle handle,
                   std::span<const std::uint8_t> contents) {
    platform.holdSignals(true);
    HandleStatus old;
    if (platform.statHandle(handle, old) && old.isRegular && contents.size() > old.size) {
        int room = makeRoom(platform, handle, old.size, contents);
        if (room != 0) {
            platform.holdSignals(false);
            return room;
        }
    }
    std::size_t done = 0;
    int result = writeAll(platform, handle, contents, done);
    if (result != 0 && done > 0) result = damagedStatus(result);
    if (result == 0) {
        result = platform.truncateHandle(handle, contents.size());
        if (result != 0) result = damagedStatus(result);
    }
    if (result == 0) {
        result = platform.syncHandle(handle);
        if (result != 0) result = damagedStatus(result);
    }
    platform.holdSignals(false);
    return result;
}

/// The rename of a temporary file was refused although the target may be written (a file
/// of another user in a sticky directory, a file mounted on its own): the target is rewritten
/// in place instead. Returns `refused` when the target cannot even be opened.
int rewriteAfterRefusedRename(Platform& platform, const FileHandle& file, int refused) {
    PlatformHandle handle = kNoHandle;
    if (platform.openHandle(file.targetPath, OpenKind::WriteExisting, handle) != 0) return refused;
    int result = rewriteInPlace(platform, handle, file.contents);
    platform.closeHandle(handle);
    return result;
}

}  // namespace

bool isCreatableName(const std::string& name) {
    return baseNameOf(name).find_first_of("*?") == std::string::npos;
}

int openFile(Platform& platform, const std::string& name, OpenMode mode, FileHandle& file,
             const LockWait& wait) {
    file = FileHandle{};
    int descriptor = -1;
    // Such a name is read and written where the descriptor stands, as the caller set it up; it
    // is never resolved to the file behind it and replaced. It cannot be loaded and written
    // over from its start.
    if (mode != OpenMode::Update && platform.namesDescriptor(name, descriptor))
        return platform.openDescriptor(descriptor, file.handle);
    switch (mode) {
        case OpenMode::Read:
            return platform.openHandle(name, OpenKind::ReadOnly, file.handle);
        case OpenMode::Replace:
            return openForReplacing(platform, name, file);
        case OpenMode::Append:
            return openForAppending(platform, name, file, wait);
        case OpenMode::Update:
            break;
    }
    return openForUpdating(platform, name, file, wait);
}

int readFileBlock(FileSystem& platform, FileHandle& file, std::span<std::uint8_t> bytes,
                  std::size_t& done) {
    done = 0;
    if (!file.isOpen()) return EBADF;
    return platform.readHandle(file.handle, bytes, done);
}

int writeFileBlock(FileSystem& platform, FileHandle& file, std::span<const std::uint8_t> bytes,
                   std::size_t& done) {
    done = 0;
    if (!file.isOpen()) return EBADF;
    if (file.inPlace) {
        // Held until the file is closed; the file is not touched before then.
        if (file.contents.size() + bytes.size() > kMaxInPlaceSize) {
            file.writeFailed = true;
            file.writeError = EFBIG;
            return EFBIG;
        }
        file.contents.insert(file.contents.end(), bytes.begin(), bytes.end());
        done = bytes.size();
        return 0;
    }
    int status = platform.writeHandle(file.handle, bytes, done);
    if (status != 0 || done < bytes.size()) {
        file.writeFailed = true;
        file.writeError = status;
    }
    if (file.keepsContents) {
        if (file.writeFailed || file.contents.size() + done > kMaxInPlaceSize) {
            file.keepsContents = false;
            file.contents = {};
        } else {
            file.contents.insert(file.contents.end(), bytes.begin(), bytes.begin() + done);
        }
    }
    return status;
}

int closeFile(Platform& platform, FileHandle& file) {
    if (!file.isOpen()) return 0;
    int result = 0;
    if (!file.temporaryPath.empty()) {
        if (!file.writeFailed) result = platform.syncHandle(file.handle);
        int closed = platform.closeHandle(file.handle);
        if (result == 0) result = closed;
        bool gone = false;  // renamed into place, or removed
        // A signal between the rename and forgetting the temporary name would remove nothing
        // of use; held back all the same, so that the handler never acts on a stale name.
        platform.holdSignals(true);
        if (!file.writeFailed && result == 0) {
            result = platform.renamePath(file.temporaryPath, file.targetPath);
            gone = result == 0;
            bool refused = result == EBUSY || result == EPERM || result == EXDEV;
            if (refused && file.keepsContents) {
                // The temporary file's room is given back before the old file needs it.
                platform.removePath(file.temporaryPath);
                gone = true;
                result = rewriteAfterRefusedRename(platform, file, result);
            }
        }
        if (!gone) platform.removePath(file.temporaryPath);
        platform.guardTemporary(nullptr);
        platform.holdSignals(false);
    } else if (file.inPlace) {
        // A file this handle created is what the signal handler removes until it is complete.
        platform.holdSignals(true);
        if (!file.writeFailed) result = rewriteInPlace(platform, file.handle, file.contents);
        platform.closeHandle(file.handle);
        if (file.createdHere) {
            // A file that did not exist before stays absent when its contents failed.
            if (file.writeFailed || result != 0) platform.removePath(file.targetPath);
            platform.guardTemporary(nullptr);
        }
        platform.holdSignals(false);
    } else {
        if (file.appending) {
            if (file.writeFailed && file.canCutBack)
                result = platform.truncateHandle(file.handle, file.originalSize);
            platform.guardAppend(kNoHandle, 0);
        }
        platform.closeHandle(file.handle);
    }
    if (file.heldLock != kNoHandle) platform.closeHandle(file.heldLock);
    file = FileHandle{};
    return result;
}

int reopenForReplacing(Platform& platform, FileHandle& file) {
    if (!file.isOpen()) return EBADF;
    // The lock belongs to the open file, so a second handle keeps it while the first is closed;
    // it is released when the replacing handle is closed.
    std::string name = file.targetPath;
    PlatformHandle lock = kNoHandle;
    if (platform.duplicateHandle(file.handle, lock) != 0) lock = kNoHandle;
    platform.closeHandle(file.handle);
    int status = openFile(platform, name, OpenMode::Replace, file);
    if (status != 0) {
        if (lock != kNoHandle) platform.closeHandle(lock);
        return status;
    }
    file.heldLock = lock;
    return 0;
}

std::string ioFailureReason(FileSystem& platform, int status, int streamError) {
    int error = 0;
    if (status > 0)
        error = status;
    else if (isDamagedStatus(status))
        error = damagedReason(status);
    else if (status == IoReadFailed || status == IoWriteFailed || status == IoShortWrite)
        error = streamError;
    if (error <= 0) return {};
    std::string reason = platform.describeError(error);
    return reason.empty() ? std::string() : " (" + reason + ")";
}

int lastByteOf(FileSystem& platform, const std::string& name) {
    PathStatus status = platform.statPath(name);
    if (!status.exists || !status.isRegular || status.size == 0) return -1;
    PlatformHandle handle = kNoHandle;
    if (platform.openHandle(name, OpenKind::ReadOnly, handle) != 0) return -1;
    // Read in blocks to the end: this is the way of a host that cannot read at an offset.
    std::uint8_t block[4096];
    int last = -1;
    for (;;) {
        std::size_t done = 0;
        if (platform.readHandle(handle, block, done) != 0) {
            last = -1;
            break;
        }
        if (done == 0) break;
        last = block[done - 1];
        if (done < sizeof block) break;
    }
    platform.closeHandle(handle);
    return last;
}

int lastByteBeforeAppend(Platform& platform, const FileHandle& file, const std::string& name) {
    if (!file.isOpen() || !file.appending || !file.canCutBack || file.originalSize == 0) return -1;
    std::uint8_t last = 0;
    std::size_t done = 0;
    int status =
        platform.readHandleAt(file.handle, file.originalSize - 1, std::span(&last, 1), done);
    if (status == 0) return done == 1 ? last : -1;
    if (status != ENOTSUP) return -1;
    return lastByteOf(platform, name);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : platform_(other.platform_), file_(std::move(other.file_)) {
    other.file_ = FileHandle{};
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        platform_ = other.platform_;
        file_ = std::move(other.file_);
        other.file_ = FileHandle{};
    }
    return *this;
}

int InputFile::close() noexcept {
    if (!file_.isOpen()) return 0;
    int result = platform_->closeHandle(file_.handle);
    file_ = FileHandle{};
    return result;
}

void OutputFile::discard() noexcept {
    if (!file_.isOpen()) return;
    abandonWrites(file_);
    closeFile(*platform_, file_);
}

}  // namespace olvx
