// The host services OLVX uses: console streams, files and file names.
//
// Everything the program asks of the operating system goes through one
// `Platform`, so that a test can capture the console in memory or make any
// single file operation fail, and so that another host needs only a second
// implementation of this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace olvx {

/// A host file descriptor; kNoHandle when nothing is open.
using PlatformHandle = int;
inline constexpr PlatformHandle kNoHandle = -1;
/// The host error of openStandardStream on a host that has no such streams (ENOSYS).
inline constexpr int kNoStandardStreams = 38;

/// How `Platform::openHandle` opens a file.
enum class OpenKind {
    ReadOnly,   ///< an existing file, for reading
    ReadWrite,  ///< an existing file, for reading and writing, at its start
    Truncate,   ///< a file created or cut to 0 bytes, for writing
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
    std::uint32_t mode = 0;  ///< permission bits
};

class Platform {
  public:
    virtual ~Platform() = default;

    /// Writes console bytes to standard output; false when they could not be written.
    virtual bool writeConsole(std::span<const char> bytes) = 0;
    /// Reads up to bytes.size() bytes of standard input; 0 at its end, negative on failure.
    virtual long readConsole(std::span<char> bytes) = 0;
    /// Writes bytes to standard error; a host without one writes them to the console.
    virtual bool writeStandardError(std::span<const char> bytes) { return writeConsole(bytes); }
    /// True when standard output and standard error are one file (one terminal, pipe or file).
    virtual bool outputIsErrorStream() { return false; }
    /// A handle of its own on standard input (`output` clear) or standard output (`output`
    /// set), for a file named "-"; closing it leaves the stream open. Returns 0 or a positive
    /// host error number.
    virtual int openStandardStream(bool output, PlatformHandle& handle) {
        (void)output;
        handle = kNoHandle;
        return kNoStandardStreams;
    }

    // File operations return 0 or a positive host error number.
    virtual int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) = 0;
    /// Creates a new file beside `pattern` (a path ending in "XXXXXX", which is replaced by a
    /// unique suffix), opened for writing; `path` receives its name.
    virtual int createTemporary(const std::string& pattern, std::string& path,
                                PlatformHandle& handle) = 0;
    virtual int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                           std::size_t& done) = 0;
    virtual int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                            std::size_t& done) = 0;
    /// Moves to the end of the file; `size` receives the offset reached.
    virtual int seekToEnd(PlatformHandle handle, std::uint64_t& size) = 0;
    virtual int truncateHandle(PlatformHandle handle, std::uint64_t size) = 0;
    virtual int setHandleMode(PlatformHandle handle, std::uint32_t mode) = 0;
    /// Forces the file's data to the storage device.
    virtual int syncHandle(PlatformHandle handle) = 0;
    virtual int closeHandle(PlatformHandle handle) = 0;
    virtual int renamePath(const std::string& from, const std::string& to) = 0;
    virtual int removePath(const std::string& path) = 0;

    /// The current directory as an absolute path; empty when the host cannot tell it.
    virtual std::string currentDirectory() = 0;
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
};

/// The host this program was built for.
Platform& hostPlatform();

}  // namespace olvx
