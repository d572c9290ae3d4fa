// The host services OLVX uses: console streams, files and file names.
//
// Everything the program asks of the operating system goes through one
// `Platform`, made of what the console, the file system and the replacing of
// files need, so that a test can capture the console in memory or make any
// single file operation fail, and so that another host needs only a second
// implementation of these interfaces.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olvx {

/// A host file descriptor; kNoHandle when nothing is open.
using PlatformHandle = int;
inline constexpr PlatformHandle kNoHandle = -1;
/// An owner for `ReplacingPolicy::setHandleOwner` that leaves the owner as it is.
inline constexpr std::uint32_t kKeepOwner = 0xFFFFFFFFu;

/// How `Platform::openHandle` opens a file.
enum class OpenKind {
    ReadOnly,       ///< an existing file, for reading
    ReadWrite,      ///< an existing file, for reading and writing, at its start
    Truncate,       ///< a file created or cut to 0 bytes, for writing
    WriteExisting,  ///< an existing file, for writing at its start, nothing cut
    Append,         ///< an existing file, every write going to its end (O_APPEND)
};

/// What a path names, after following symbolic links.
struct PathStatus {
    bool exists = false;
    bool isRegular = false;
    bool isDirectory = false;
    bool writable = false;  ///< the user may write it
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;  ///< permission bits (with the sticky, set-user and set-group bits)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 1;  ///< how many names the file has
};

/// What a path itself is, without following a symbolic link at its end.
struct LinkStatus {
    bool exists = false;
    bool isLink = false;
    std::uint32_t owner = 0;
    std::string target;  ///< what the link holds, as stored
};

/// What an open handle refers to.
struct HandleStatus {
    bool isRegular = false;
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

/// What the console needs of the host: standard output, standard input and standard error.
class ConsoleStreams {
  public:
    virtual ~ConsoleStreams() = default;

    /// Writes console bytes to standard output; false when they could not be written.
    virtual bool writeConsole(std::span<const char> bytes) = 0;
    /// Reads up to bytes.size() bytes of standard input; 0 at its end, negative on failure.
    virtual long readConsole(std::span<char> bytes) = 0;
    /// Writes bytes to standard error; a host without one writes them to the console.
    virtual bool writeStandardError(std::span<const char> bytes) = 0;
    /// True when standard output and standard error are one file (one terminal, pipe or file).
    virtual bool outputIsErrorStream() = 0;
};

/// What reading and writing files and looking at names need of the host.
///
/// File operations return 0 or a positive host error number. An operation the host cannot do
/// answers ENOTSUP (or as its description says), never with a silent success.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) = 0;
    /// A handle of its own on standard input (`output` clear) or standard output (`output`
    /// set), for a file named "-"; closing it leaves the stream open. ENOTSUP on a host that
    /// has no such streams.
    virtual int openStandardStream(bool output, PlatformHandle& handle) = 0;
    /// Creates a new file beside `pattern` (a path ending in "XXXXXX", which is replaced by a
    /// unique suffix), opened for writing; `path` receives its name.
    virtual int createTemporary(const std::string& pattern, std::string& path,
                                PlatformHandle& handle) = 0;
    virtual int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                           std::size_t& done) = 0;
    /// Reads up to bytes.size() bytes from `offset`, leaving the handle's position alone;
    /// ENOTSUP when the host cannot.
    virtual int readHandleAt(PlatformHandle handle, std::uint64_t offset,
                             std::span<std::uint8_t> bytes, std::size_t& done) = 0;
    virtual int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                            std::size_t& done) = 0;
    /// Moves to the end of the file; `size` receives the offset reached.
    virtual int seekToEnd(PlatformHandle handle, std::uint64_t& size) = 0;
    virtual int truncateHandle(PlatformHandle handle, std::uint64_t size) = 0;
    virtual int setHandleMode(PlatformHandle handle, std::uint32_t mode) = 0;
    /// Forces the file's data to the storage device.
    virtual int syncHandle(PlatformHandle handle) = 0;
    virtual int closeHandle(PlatformHandle handle) = 0;
    /// What the handle refers to; false when the host cannot tell (the end is then found with
    /// `seekToEnd`).
    virtual bool statHandle(PlatformHandle handle, HandleStatus& status) = 0;
    /// A second handle on the same open file (sharing its lock); ENOTSUP when the host has none.
    virtual int duplicateHandle(PlatformHandle handle, PlatformHandle& copy) = 0;
    /// Takes an exclusive advisory lock on the file, waiting for any other holder; it is held
    /// until the handle is closed. ENOTSUP where the host or the file system has no locks.
    virtual int lockHandle(PlatformHandle handle) = 0;
    virtual int renamePath(const std::string& from, const std::string& to) = 0;
    virtual int removePath(const std::string& path) = 0;

    /// The current directory as an absolute path; empty when the host cannot tell it.
    virtual std::string currentDirectory() = 0;
    /// The current directory of a drive letter ("x:\dir"), on hosts that keep one per drive;
    /// empty when there is no such drive or the host has no drives.
    virtual std::string currentDirectoryOfDrive(char drive) = 0;
    /// Looks a path up, following symbolic links.
    virtual PathStatus statPath(const std::string& path) = 0;
    /// True when the path itself is a symbolic link.
    virtual bool isSymbolicLink(const std::string& path) = 0;
    /// The absolute name with every symbolic link resolved; empty when it cannot be resolved.
    virtual std::string canonicalPath(const std::string& path) = 0;
    /// The names in a directory ("." and ".." left out), in no particular order.
    virtual std::vector<std::string> listDirectory(const std::string& path) = 0;
    /// Permission bits that a new file gets (0666 less the host's mask).
    virtual std::uint32_t newFileMode() = 0;
    /// The host's words for an error number ("No space left on device"); empty when it has
    /// none, in which case a message shows no reason.
    virtual std::string describeError(int error) = 0;

    // The services below answer ENOTSUP (or as their description says) unless a host has them.

    /// Takes the lock of `lockHandle`, waiting at most `milliseconds` for another holder to let
    /// go of it (0: not at all). Returns 0, EWOULDBLOCK when it is still held by another at the
    /// end of the wait, or a host error (ENOTSUP where there are no locks).
    virtual int lockHandleWithin(PlatformHandle handle, std::uint32_t milliseconds) {
        (void)milliseconds;
        return lockHandle(handle);
    }
    /// Makes room in the file for `length` bytes from `offset` on, so that writing them cannot
    /// run out of room; the file grows to `offset + length` when it is shorter. ENOTSUP when the
    /// host cannot make room without writing.
    virtual int reserveRoom(PlatformHandle /*handle*/, std::uint64_t /*offset*/,
                            std::uint64_t /*length*/) {
        return ENOTSUP;
    }
    /// Writes the bytes at `offset`, leaving the handle's position alone; ENOTSUP when the host
    /// cannot.
    virtual int writeHandleAt(PlatformHandle /*handle*/, std::uint64_t /*offset*/,
                              std::span<const std::uint8_t> /*bytes*/, std::size_t& done) {
        done = 0;
        return ENOTSUP;
    }
    /// True when `path` names one of the program's own descriptors (such as "/dev/stdout" or
    /// "/proc/self/fd/1"), whose number `number` receives: such a name is the descriptor, never
    /// the file behind it.
    virtual bool namesDescriptor(const std::string& /*path*/, int& number) {
        number = -1;
        return false;
    }
    /// A handle of its own on descriptor `number` (as namesDescriptor gives it); EBADF when the
    /// descriptor was not open when the program started.
    virtual int openDescriptor(int /*number*/, PlatformHandle& handle) {
        handle = kNoHandle;
        return ENOTSUP;
    }
    /// A new handle that reads the file `handle` is open on from its start, for a handle that
    /// may have been opened for writing only; ENOTSUP when the host has no such way.
    virtual int reopenForReading(PlatformHandle /*handle*/, PlatformHandle& reader) {
        reader = kNoHandle;
        return ENOTSUP;
    }
};

/// What replacing a file safely needs of the host beyond its files: who the caller is, whom a
/// link belongs to, the owner of a new file, and the stopping signals.
class ReplacingPolicy {
  public:
    virtual ~ReplacingPolicy() = default;

    /// Looks at the path itself; false when the host cannot tell (links are then followed by
    /// `canonicalPath` alone).
    virtual bool linkStatus(const std::string& path, LinkStatus& status) = 0;
    /// The user the program runs as; none on a host without users.
    virtual std::optional<std::uint32_t> callerUser() = 0;
    /// Gives the file an owner and a group: 0 or a host error (ENOTSUP on a host without
    /// owners), which callers may ignore.
    virtual int setHandleOwner(PlatformHandle handle, std::uint32_t owner, std::uint32_t group) = 0;

    /// Tells the signal handler which temporary file to remove if the program is stopped by a
    /// signal (nullptr: none any more).
    virtual void guardTemporary(const std::string* path) = 0;
    /// Tells the signal handler which appended file to cut back to `size` (kNoHandle: none).
    virtual void guardAppend(PlatformHandle handle, std::uint64_t size) = 0;
    /// Holds back the stopping signals while a file is being rewritten in place (true), or lets
    /// them through again, acting on any that came meanwhile (false).
    virtual void holdSignals(bool hold) = 0;
};

/// The whole host: its console, its files and what replacing a file needs. A part of the
/// program that needs only one of them takes that one.
class Platform : public ConsoleStreams, public FileSystem, public ReplacingPolicy {};

/// Prepares the process before anything else is done: every one of the standard
/// descriptors 0, 1 and 2 that is closed is opened on the null device, SIGPIPE and SIGXFSZ
/// are ignored (the failing write is reported instead), and the stopping signals clean up
/// what `guardTemporary` and `guardAppend` name before the program ends by them.
void prepareProcess();

/// The host this program was built for.
Platform& hostPlatform();

}  // namespace olvx
