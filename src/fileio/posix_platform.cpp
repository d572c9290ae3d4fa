// The POSIX implementation of the host services.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "fileio/platform.h"

namespace olvx {
namespace {

// Carries out file, console, lock and signal services with POSIX calls, behind one shared object
// that hostPlatform returns. Methods that return int mostly give 0 or an errno number; the
// fallback to EIO here keeps a failure from ever looking like success. Handles are plain
// descriptors, and calls interrupted by a signal are retried where they may block. prepareProcess
// has to run before files are opened, as it fills the standard descriptors and installs the
// stopping handler. That handler shares a few globals with guardTemporary and guardAppend, while
// holdSignals delays it.
int lastError() {
    return errno > 0 ? errno : EIO;
}

// What the handler of the stopping signals cleans up. It may run between any two instructions
// of the program, so it reads only these: the name is complete before `temporarySet` is set,
// and the size before `appendHandle` is.
char temporaryName[PATH_MAX + 1];
// A volatile sig_atomic_t is read and written whole even when a signal interrupts, so the handler
// sees either the old or the new value, never a mixture.
volatile std::sig_atomic_t temporarySet = 0;
volatile std::sig_atomic_t appendHandle = -1;
off_t appendSize = 0;

/// The standard descriptors that were closed when the program started (and were then opened
/// on the null device): what is written to them goes nowhere, so no data may be written there.
bool closedAtStart[3] = {false, false, false};

// Both the handler's installation and the mask that holds signals back are built from this list,
// so a signal added here is covered by both.
constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Removes the guarded temporary file and cuts a guarded append back to its recorded size, then
// lets the signal end the program. It runs in signal context, so anything added here must be
// async-signal-safe: no allocation, no locks, no stdio.
extern "C" void onStoppingSignal(int signal) {
    int savedErrno = errno;
    if (temporarySet != 0) ::unlink(temporaryName);
    int handle = appendHandle;
    if (handle >= 0) ::ftruncate(handle, appendSize);
    // The default action, raised once this handler returns and the signal is unblocked: the
    // caller sees that the program ended by the signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

sigset_t stoppingSignalSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int signal : kStoppingSignals) ::sigaddset(&set, signal);
    return set;
}

// Returns true only when all bytes are written; after false, some of them may already be out. An
// empty span succeeds without touching the descriptor.
bool writeAll(int fd, std::span<const char> bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, since repeating it could loop for ever.
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

class PosixPlatform final : public Platform {
  public:
    // If standard output was closed at the start, the bytes go to the null device that
    // prepareProcess put there and the call still succeeds; openDescriptor is what refuses such a
    // stream.
    bool writeConsole(std::span<const char> bytes) override {
        return writeAll(STDOUT_FILENO, bytes);
    }

    bool writeStandardError(std::span<const char> bytes) override {
        return writeAll(STDERR_FILENO, bytes);
    }

    bool outputIsErrorStream() override {
        struct stat out {
        }, err{};
        if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
        // Device and inode together identify a file, so this holds when both streams were
        // redirected to the same one. An inode number alone may occur on two devices.
        return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
    }

    int openStandardStream(bool output, PlatformHandle& handle) override {
        return openDescriptor(output ? STDOUT_FILENO : STDIN_FILENO, handle);
    }

    // Decides from the spelling alone and does not check that the descriptor is open. "/dev/fd/12"
    // gives 12, built as 1 and then 1 * 10 + 2; "/dev/fd/" and "/dev/fd/1x" give false and leave
    // the number at -1.
    bool namesDescriptor(const std::string& path, int& number) override {
        number = -1;
        std::string_view name(path);
        constexpr std::string_view kStandard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
        for (int fd = 0; fd < 3; ++fd) {
            if (name == kStandard[fd]) {
                number = fd;
                return true;
            }
        }
        const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
        for (std::string_view directory :
             {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
              std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
            if (!name.starts_with(directory)) continue;
            std::string_view digits = name.substr(directory.size());
            // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below
            // cannot overflow.
            if (digits.empty() || digits.size() > 9) return false;
            int value = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') return false;
                value = value * 10 + (c - '0');
            }
            number = value;
            return true;
        }
        return false;
    }

    int openDescriptor(int number, PlatformHandle& handle) override {
        handle = kNoHandle;
        // The descriptor is open by now, but only on the null device; refusing it keeps data from
        // vanishing unnoticed.
        if (number >= 0 && number <= 2 && closedAtStart[number]) return EBADF;
        // Duplicates to the lowest free descriptor from 3 up, so closing the copy leaves the
        // original open and the copy never takes a standard number. Both share one file position.
        handle = ::fcntl(number, F_DUPFD_CLOEXEC, 3);
        return handle < 0 ? lastError() : 0;
    }

    // Opens the descriptor's own name again instead of duplicating it. On Linux this gives an
    // independent position at the start of the file, and read access even if the given handle is
    // write-only, provided the file's permissions allow it.
    int reopenForReading(PlatformHandle handle, PlatformHandle& reader) override {
        reader = kNoHandle;
        for (const char* directory : {"/proc/self/fd/", "/dev/fd/"}) {
            std::string name = directory + std::to_string(handle);
            int fd;
            do {
                fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                reader = fd;
                return 0;
            }
            // Only a missing name moves on to the next directory; another error, such as EACCES,
            // is the real answer. When neither directory has the name, the result is ENOTSUP.
            if (errno != ENOENT) return lastError();
        }
        return ENOTSUP;
    }

    // Tries without blocking until the lock is free or the time is up, as flock has no timeout of
    // its own. The first try comes before the clock is checked, so 0 milliseconds means exactly
    // one attempt unless a signal interrupts it.
    int lockHandleWithin(PlatformHandle handle, std::uint32_t milliseconds) override {
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                // A file system without locks.
                return (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) ? ENOTSUP
                                                                                   : lastError();
            }
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            // The nanosecond part may be negative and corrects the seconds. From 10.9 s to 12.1 s
            // it is 2 * 1000 - 800 = 1200 ms.
            const std::int64_t waited =
                static_cast<std::int64_t>(now.tv_sec - start.tv_sec) * 1000 +
                static_cast<std::int64_t>(now.tv_nsec - start.tv_nsec) / 1000000;
            if (waited >= static_cast<std::int64_t>(milliseconds)) return EWOULDBLOCK;
            // Sleeps 20 ms between tries, so the wait may run past the limit by about one pause.
            timespec pause{0, 20 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }

    int reserveRoom(PlatformHandle handle, std::uint64_t offset, std::uint64_t length) override {
        // posix_fallocate rejects a length of zero with EINVAL, though there is nothing to
        // reserve.
        if (length == 0) return 0;
        int status;
        do {
            status =
                ::posix_fallocate(handle, static_cast<off_t>(offset), static_cast<off_t>(length));
        } while (status == EINTR);
        // posix_fallocate returns its error number and does not set errno, so lastError() would be
        // wrong here.
        return status == EOPNOTSUPP ? ENOTSUP : status;
    }

    // Writes at an offset without moving the handle's position. On Linux a handle opened with
    // O_APPEND ignores the offset and writes at the end, so handles from OpenKind::Append do not
    // suit this call.
    int writeHandleAt(PlatformHandle handle, std::uint64_t offset,
                      std::span<const std::uint8_t> bytes, std::size_t& done) override {
        done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(handle, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            // Stops with status 0 although bytes are left; callers must compare `done` with the
            // size they asked for.
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    // Makes one read, which may return less than the span holds. Zero is the end of input and a
    // negative value is an error.
    long readConsole(std::span<char> bytes) override {
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    }

    // Translates the kind into open flags, opens the file, and turns directories away. Only
    // Truncate creates a missing file, and 0666 is then narrowed by the umask. On each failure the
    // handle is set to kNoHandle.
    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        int flags = O_CLOEXEC;
        switch (kind) {
            case OpenKind::ReadOnly:
                flags |= O_RDONLY;
                break;
            case OpenKind::ReadWrite:
                flags |= O_RDWR;
                break;
            case OpenKind::Truncate:
                flags |= O_WRONLY | O_CREAT | O_TRUNC;
                break;
            case OpenKind::WriteExisting:
                flags |= O_WRONLY;
                break;
            case OpenKind::Append: {
                // Read access as well where the file allows it, so that its end can be looked at;
                // never on a FIFO, whose bytes this program would then hold in place of a reader.
                struct stat st {};
                bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
                // With O_APPEND every write goes to the current end of the file, even if another
                // process has made it longer meanwhile.
                flags |= (fifo ? O_WRONLY : O_RDWR) | O_APPEND;
                break;
            }
        }
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        // A file may grant writing but not reading. The append is then opened again for writing
        // only, and reads through that handle will fail.
        if (fd < 0 && errno == EACCES && kind == OpenKind::Append) {
            flags = (flags & ~O_RDWR) | O_WRONLY;
            do {
                fd = ::open(path.c_str(), flags, 0666);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd < 0) {
            handle = kNoHandle;
            return lastError();
        }
        // Truncate needs no such check, because open itself refuses to open a directory for
        // writing.
        if (kind != OpenKind::Truncate) {
            // Opening a directory for reading succeeds on POSIX; it is no file to read.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                handle = kNoHandle;
                return EISDIR;
            }
        }
        handle = fd;
        return 0;
    }

    int createTemporary(const std::string& pattern, std::string& path,
                        PlatformHandle& handle) override {
        // mkostemp writes the chosen name over the trailing "XXXXXX" in place, so it needs a
        // writable, terminated copy. A pattern without that ending fails with EINVAL, and `path`
        // changes only on success.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            handle = kNoHandle;
            return lastError();
        }
        path.assign(name.data());
        handle = fd;
        return 0;
    }

    // Keeps reading until the span is full or the input ends, so short reads from a pipe are
    // joined. Status 0 with `done` below the size means the end was reached; after an error,
    // `done` still counts the bytes read before it.
    int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                   std::size_t& done) override {
        done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::read(handle, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // A full disk after part of the block was stored: `done` tells how much, and
                // the error why the rest was not.
                return lastError();
            }
            // Leaves with status 0 and a short `done`, so success alone does not prove that the
            // whole block was written.
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    // Moves the handle's position as well as reporting the size. A pipe has no position and gives
    // ESPIPE.
    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        off_t end = ::lseek(handle, 0, SEEK_END);
        if (end < 0) return lastError();
        size = static_cast<std::uint64_t>(end);
        return 0;
    }

    // A size beyond the present end lengthens the file with zero bytes. The handle's position does
    // not move.
    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : lastError();
    }

    // Unlike the mode given to open, this one is not narrowed by the umask.
    int setHandleMode(PlatformHandle handle, std::uint32_t mode) override {
        return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : lastError();
    }

    int syncHandle(PlatformHandle handle) override {
        if (::fsync(handle) == 0) return 0;
        // Devices and pipes cannot be synced; that is no failure of the data.
        return (errno == EINVAL || errno == EROFS || errno == ENOTSUP) ? 0 : lastError();
    }

    // Not retried on EINTR: on Linux the descriptor is already released by then, and a second
    // close could hit a file that has since received the same number.
    int closeHandle(PlatformHandle handle) override {
        return ::close(handle) == 0 ? 0 : lastError();
    }

    // Replaces an existing `to` in one step, so a reader finds either the old file or the new one.
    // Both names must be on the same file system, otherwise the error is EXDEV.
    int renamePath(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
    }

    int removePath(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : lastError();
    }

    std::string currentDirectory() override {
        std::vector<char> buffer(PATH_MAX + 1);
        for (;;) {
            if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
            // ERANGE means the buffer was too small, so it is doubled. With a PATH_MAX of 4096 the
            // sizes run 4097, 8194 and so on up to 1048832, the first above 1 MiB, after which the
            // answer is an empty string.
            if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
            buffer.resize(buffer.size() * 2);
        }
    }

    std::string currentDirectoryOfDrive(char /*drive*/) override { return {}; }

    // Follows symbolic links, so a link whose target is missing is answered like a missing file:
    // with the status as it was constructed.
    PathStatus statPath(const std::string& path) override {
        PathStatus status;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return status;
        status.exists = true;
        status.isRegular = S_ISREG(st.st_mode);
        status.isDirectory = S_ISDIR(st.st_mode);
        status.writable = ::access(path.c_str(), W_OK) == 0;
        status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        status.device = static_cast<std::uint64_t>(st.st_dev);
        status.inode = static_cast<std::uint64_t>(st.st_ino);
        // Keeps the permission, set-id and sticky bits and drops the file type, so 0100644 becomes
        // 0644.
        status.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
        status.owner = static_cast<std::uint32_t>(st.st_uid);
        status.group = static_cast<std::uint32_t>(st.st_gid);
        status.links = static_cast<std::uint64_t>(st.st_nlink);
        return status;
    }

    bool isSymbolicLink(const std::string& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    // Gives an empty string when the path cannot be resolved, which includes a path that does not
    // exist.
    std::string canonicalPath(const std::string& path) override {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return {};
        std::string result(resolved);
        // With a null buffer realpath allocates the result by malloc, so it has to be released
        // with free.
        std::free(resolved);
        return result;
    }

    // An empty path stands for the root directory. A directory that cannot be opened gives the
    // same empty list as one without entries, and the names come in no particular order.
    std::vector<std::string> listDirectory(const std::string& path) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(path.empty() ? "/" : path.c_str());
        if (dir == nullptr) return names;
        while (const dirent* entry = ::readdir(dir)) {
            std::string name(entry->d_name);
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        ::closedir(dir);
        return names;
    }

    std::uint32_t newFileMode() override {
        // umask can only be read by setting it, so the old mask is put back at once. A mask of 022
        // gives 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666u & ~static_cast<std::uint32_t>(mask);
    }

    std::string describeError(int error) override { return std::strerror(error); }

    // True means the question was answered, even if the answer is that nothing is there; false
    // means it could not be found out. After false the status may be partly filled and should not
    // be used.
    bool linkStatus(const std::string& path, LinkStatus& status) override {
        status = LinkStatus{};
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
        status.exists = true;
        status.isLink = S_ISLNK(st.st_mode);
        status.owner = static_cast<std::uint32_t>(st.st_uid);
        if (status.isLink) {
            std::vector<char> buffer(PATH_MAX + 1);
            ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
            // readlink neither terminates the text nor reports that it cut it short, so a
            // completely filled buffer is treated as a failure.
            if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return false;
            status.target.assign(buffer.data(), static_cast<std::size_t>(n));
        }
        return true;
    }

    std::optional<std::uint32_t> callerUser() override {
        return static_cast<std::uint32_t>(::geteuid());
    }

    // Takes device and inode from the same fields as statPath, so an open handle can be matched
    // with a named file. On failure the status is left untouched.
    bool statHandle(PlatformHandle handle, HandleStatus& status) override {
        struct stat st {};
        if (::fstat(handle, &st) != 0) return false;
        status.isRegular = S_ISREG(st.st_mode);
        status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        status.device = static_cast<std::uint64_t>(st.st_dev);
        status.inode = static_cast<std::uint64_t>(st.st_ino);
        return true;
    }

    // Makes a single read that leaves the handle's position alone. Unlike readHandle it does not
    // go on to fill the span, so a short `done` need not mean the end of the file; zero for a
    // non-empty span does.
    int readHandleAt(PlatformHandle handle, std::uint64_t offset, std::span<std::uint8_t> bytes,
                     std::size_t& done) override {
        done = 0;
        for (;;) {
            ssize_t n = ::pread(handle, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            done = static_cast<std::size_t>(n);
            return 0;
        }
    }

    // The copy shares the file position and any flock lock with the original, and the lock lasts
    // until both are closed or one of them unlocks it.
    int duplicateHandle(PlatformHandle handle, PlatformHandle& copy) override {
        copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
        return copy >= 0 ? 0 : lastError();
    }

    int setHandleOwner(PlatformHandle handle, std::uint32_t owner, std::uint32_t group) override {
        // fchown leaves the owner unchanged when it is given the user id -1.
        uid_t user = owner == kKeepOwner ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
        return ::fchown(handle, user, static_cast<gid_t>(group)) == 0 ? 0 : lastError();
    }

    // Waits without a time limit. The lock belongs to the open file, so a second open of the same
    // name has to wait even within this process.
    int lockHandle(PlatformHandle handle) override {
        for (;;) {
            if (::flock(handle, LOCK_EX) == 0) return 0;
            if (errno == EINTR) continue;
            // A file system without locks.
            return (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) ? ENOTSUP
                                                                               : lastError();
        }
    }

    // Names the file that the stopping handler deletes; null ends the guard. The flag is cleared
    // before the name changes and set after it is complete, so a signal in between finds no guard
    // rather than half a name. The fences stop the compiler from reordering these steps.
    void guardTemporary(const std::string* path) override {
        temporarySet = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        // The buffer holds PATH_MAX characters and the terminator; a longer name is left without a
        // guard.
        if (path == nullptr || path->size() > PATH_MAX) return;
        std::memcpy(temporaryName, path->c_str(), path->size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        temporarySet = 1;
    }

    // Records the size to which the handler cuts the file back, in the same order as
    // guardTemporary: disarm, store, arm. Pass kNoHandle once the append is complete, or a later
    // signal would cut off the new data.
    void guardAppend(PlatformHandle handle, std::uint64_t size) override {
        appendHandle = -1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (handle == kNoHandle) return;
        appendSize = static_cast<off_t>(size);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        appendHandle = handle;
    }

    void holdSignals(bool hold) override {
        // Holds nest: the signals come through when the outermost hold ends.
        if (hold ? holdDepth_++ > 0 : (holdDepth_ == 0 || --holdDepth_ > 0)) return;
        sigset_t set = stoppingSignalSet();
        ::sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
    }

  private:
    int holdDepth_ = 0;
};

}  // namespace

// Ignoring SIGPIPE and SIGXFSZ makes a write to a closed pipe or past the size limit fail with
// EPIPE or EFBIG, which the write methods can report, instead of ending the program.
void prepareProcess() {
    // A closed standard descriptor would be handed to the next file opened, which would then
    // receive the console.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart[fd] = true;
        // open returns the lowest free number, usually `fd` itself, and then nothing needs moving.
        // Read and write access lets it serve as input or output.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onStoppingSignal;
    // Blocks all the stopping signals while the handler runs, so a second one cannot interrupt the
    // cleanup.
    action.sa_mask = stoppingSignalSet();
    for (int signal : kStoppingSignals) {
        // A signal the caller chose to ignore stays ignored (as under nohup).
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

// The object is built on the first call and shared by all callers, so the depth of signal holds is
// common to the whole program.
Platform& hostPlatform() {
    static PosixPlatform platform;
    return platform;
}

}  // namespace olvx
