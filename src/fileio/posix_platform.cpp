// The POSIX implementation of the host services.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "fileio/platform.h"

namespace olvx {
namespace {

int lastError() {
    return errno > 0 ? errno : EIO;
}

bool writeAll(int fd, std::span<const char> bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

class PosixPlatform final : public Platform {
  public:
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
        return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
    }

    int openStandardStream(bool output, PlatformHandle& handle) override {
        handle = ::fcntl(output ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        return handle < 0 ? lastError() : 0;
    }

    long readConsole(std::span<char> bytes) override {
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    }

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
        }
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            handle = kNoHandle;
            return lastError();
        }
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
                // A full disk after part of the block was stored is a short write, which
                // the caller sees through `done`; nothing stored at all is a failure.
                return done > 0 ? 0 : lastError();
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        off_t end = ::lseek(handle, 0, SEEK_END);
        if (end < 0) return lastError();
        size = static_cast<std::uint64_t>(end);
        return 0;
    }

    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : lastError();
    }

    int setHandleMode(PlatformHandle handle, std::uint32_t mode) override {
        return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : lastError();
    }

    int syncHandle(PlatformHandle handle) override {
        if (::fsync(handle) == 0) return 0;
        // Devices and pipes cannot be synced; that is no failure of the data.
        return (errno == EINVAL || errno == EROFS || errno == ENOTSUP) ? 0 : lastError();
    }

    int closeHandle(PlatformHandle handle) override {
        return ::close(handle) == 0 ? 0 : lastError();
    }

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
            if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
            buffer.resize(buffer.size() * 2);
        }
    }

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
        status.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
        return status;
    }

    bool isSymbolicLink(const std::string& path) override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    std::string canonicalPath(const std::string& path) override {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return {};
        std::string result(resolved);
        std::free(resolved);
        return result;
    }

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
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666u & ~static_cast<std::uint32_t>(mask);
    }
};

}  // namespace

Platform& hostPlatform() {
    static PosixPlatform platform;
    return platform;
}

}  // namespace olvx
