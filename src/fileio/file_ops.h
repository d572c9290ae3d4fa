// Opening, reading, writing and closing files, without ever losing what a file
// held before a failed write.
//
// A file opened to be replaced that is a regular file with one name (or does
// not exist yet) is written to a temporary file beside it, which replaces it
// only when it is closed after every write succeeded. Where it cannot be
// replaced (more names than one, a directory that may not be written, a rename
// that the host refuses) it is rewritten in place on close, from contents held
// in memory until then, so that nothing of it is cut before the new contents
// are complete. A file opened to be appended to is written at its end
// (O_APPEND) under an exclusive lock, and cut back to its old size on close
// when a write failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fileio/io_status.h"
#include "fileio/platform.h"

namespace olvx {

/// How `openFile` opens a file.
enum class OpenMode {
    Read,     ///< an existing file, to read
    Replace,  ///< a new file or new contents for one, in place of the old only on close
    Append,   ///< an existing file, written at its end
    Update,   ///< an existing file, read and written at its start, locked
};

/// The most that a file rewritten in place may be given: its new contents wait in memory until
/// the file is closed. A binary macro file is at most 4096 bytes, and the text of one is far
/// below this.
inline constexpr std::size_t kMaxInPlaceSize = std::size_t{8} << 20;

/// The longest name the host keeps in a directory; the temporary file's name is shortened
/// to fit it.
inline constexpr std::size_t kMaxNameLength = 255;

/// How long a run waits for a file's lock that another program holds, unless told otherwise.
inline constexpr std::uint32_t kDefaultLockWaitSeconds = 30;

/// How a lock that is not free at once is waited for.
struct LockWait {
    /// The longest wait; the open fails with IoLockTimedOut after it.
    std::uint32_t milliseconds = kDefaultLockWaitSeconds * 1000;
    /// Told once, with the file's name, when the lock is not free at once and the wait begins.
    std::function<void(const std::string&)> waiting;
};

/// One open file and what closing it must do.
struct FileHandle {
    PlatformHandle handle = kNoHandle;
    std::string targetPath;     ///< the file that is replaced or rewritten on close
    std::string temporaryPath;  ///< non-empty while writing to a temporary file
    bool appending = false;     ///< opened to append: cut back on close after a failure
    bool canCutBack = false;    ///< appending to a regular file, whose old size is known
    std::uint64_t originalSize = 0;
    bool writeFailed = false;    ///< a write failed or stored fewer bytes than asked
    int writeError = 0;          ///< the host error of the failed write (0 when none was told)
    bool inPlace = false;        ///< rewritten in place on close, from `contents`
    bool keepsContents = false;  ///< `contents` holds every byte written so far
    bool createdHere = false;    ///< in place, on a file this handle created: removed on failure
    std::vector<std::uint8_t> contents;
    /// A second handle on a file opened to be updated, whose lock is held until this one is
    /// closed.
    PlatformHandle heldLock = kNoHandle;

    bool isOpen() const { return handle != kNoHandle; }
};

/// Opens `name` in `mode`; a lock ("a", "u") that another program holds is waited for as
/// `wait` says. A name of one of the program's own descriptors (Platform::namesDescriptor) is
/// that descriptor, written where it stands. Returns 0, a positive host error number,
/// IoNotAFileName, IoLinkNotFollowed, IoNotOwned or IoLockTimedOut (io_status.h).
int openFile(Platform& platform, const std::string& name, OpenMode mode, FileHandle& file,
             const LockWait& wait = {});

/// Reads up to bytes.size() bytes; `done` is fewer at the end of the file and 0 past it.
int readFileBlock(FileSystem& platform, FileHandle& file, std::span<std::uint8_t> bytes,
                  std::size_t& done);

/// Writes the bytes; `done` is the number stored. A failure or a short write is remembered,
/// so that closing the file keeps what it held before.
int writeFileBlock(FileSystem& platform, FileHandle& file, std::span<const std::uint8_t> bytes,
                   std::size_t& done);

/// Marks a file being written so that closing it keeps what the file held before: the new
/// contents are thrown away as after a failed write.
inline void abandonWrites(FileHandle& file) {
    file.writeFailed = true;
}

/// Closes the file (nothing when it is not open). A temporary file replaces its target when no
/// write failed and is removed otherwise; a file written in place gets its new contents now;
/// an appended file is cut back after a failed write. Returns 0, or the host error that kept
/// the written data from its place, or a damagedStatus (io_status.h) when a rewrite in place
/// stopped part of the way.
int closeFile(Platform& platform, FileHandle& file);

/// Closes a file opened to be updated and opens the same file to be replaced in the same handle,
/// keeping the lock that the first opening took until the new contents are in place: no other
/// run can load the old contents and replace them meanwhile. Returns what openFile returns.
int reopenForReplacing(Platform& platform, FileHandle& file);

/// True when `name`'s last component holds no wildcard: only such a name is ever created.
bool isCreatableName(const std::string& name);

/// What the host says about a failed file operation, as " (reason)"; empty when it says
/// nothing. `streamError` is the host error behind a status of the file layer's own.
std::string ioFailureReason(FileSystem& platform, int status, int streamError);
/// The same for the result of a file step.
inline std::string ioFailureReason(FileSystem& platform, const IoResult& result) {
    return ioFailureReason(platform, result.status, result.hostError);
}

/// The last byte of the regular file `name`, or -1 when it is empty, missing, or no regular
/// file.
int lastByteOf(FileSystem& platform, const std::string& name);

/// The byte before the appended text of a file opened to append: its old last byte, or -1 when
/// it was empty, is no regular file, or cannot be read through the handle (opened for writing
/// only). Reads one byte where the host can read at an offset, else the whole file by name.
int lastByteBeforeAppend(Platform& platform, const FileHandle& file, const std::string& name);

/// A file opened to be read, closed by close() or by its destructor.
class InputFile {
  public:
    explicit InputFile(FileSystem& platform) : platform_(&platform) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    /// Closes the file (nothing when it is not open): 0 or the host's error.
    int close() noexcept;
    bool isOpen() const { return file_.isOpen(); }
    /// The file itself, opened and read through it.
    FileHandle& handle() { return file_; }

  private:
    FileSystem* platform_;
    FileHandle file_;
};

/// A file being written that is put in place by commit() and thrown away by discard(), or by
/// its destructor when neither was called.
class OutputFile {
  public:
    explicit OutputFile(Platform& platform) : platform_(&platform) {}
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    int write(std::span<const std::uint8_t> bytes, std::size_t& done) {
        return writeFileBlock(*platform_, file_, bytes, done);
    }
    /// Reopens the file this holds, opened to be updated through handle() to be loaded, to be
    /// replaced, keeping its lock; see reopenForReplacing.
    int reopenForReplacing() { return olvx::reopenForReplacing(*platform_, file_); }
    /// Puts the written contents in place; see closeFile.
    int commit() { return closeFile(*platform_, file_); }
    /// Leaves the file as it was before it was opened.
    void discard() noexcept;
    bool isOpen() const { return file_.isOpen(); }
    /// The file itself: opened through it (as openFile does), and written through it by the
    /// buffered stream. It stays in this object, so that it is committed or discarded.
    FileHandle& handle() { return file_; }

  private:
    Platform* platform_;
    FileHandle file_;
};

}  // namespace olvx
