// The Windows implementation of the host services, on the Win32 API.
//
// Names are UTF-8 inside the program and UTF-16 at the API. Error codes are the
// host's errno numbers, so that the rest of the program (and the reasons it
// prints) read the same on every host.
#ifndef _CRT_RAND_S
#define _CRT_RAND_S
#endif
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fileio/platform.h"

namespace olvx {
namespace {

/// The errno number that stands for a Win32 error.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return EBUSY;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_NO_UNICODE_TRANSLATION:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        default:
            return EIO;
    }
}

int lastError() {
    return errnoOf(GetLastError());
}

/// UTF-8 to UTF-16; false for bytes that are no UTF-8 (such a name cannot be opened).
bool toWide(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), n);
    return wide.find(L'\0') == std::wstring::npos;
}

/// UTF-16 to UTF-8; false for a lone surrogate, a name no UTF-8 text can spell.
bool toUtf8(const wchar_t* wide, std::size_t length, std::string& text) {
    text.clear();
    if (length == 0) return true;
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(length),
                                nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    text.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(length), text.data(),
                        n, nullptr, nullptr);
    return true;
}

/// The name as the API takes it: '\' separators, and the "\\?\" form for a long absolute
/// name, which lifts the 260-character limit (that form takes no '/' and no "." or "..",
/// which resolved names never hold).
bool apiName(const std::string& path, std::wstring& wide) {
    if (!toWide(path, wide)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    constexpr std::size_t kShortEnough = MAX_PATH - 14;  // room for a temporary suffix
    if (wide.size() < kShortEnough) return true;
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    if (wide.rfind(L"\\\\?\\", 0) == 0) return true;
    if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') {
        wide.insert(0, L"\\\\?\\");
    } else if (wide.rfind(L"\\\\", 0) == 0) {
        wide.insert(2, L"?\\UNC\\");  // "\\server\share" becomes "\\?\UNC\server\share"
    }
    return true;
}

/// A name from the API without its "\\?\" prefix.
std::string plainName(std::string name) {
    if (name.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + name.substr(8);
    if (name.rfind("\\\\?\\", 0) == 0) return name.substr(4);
    return name;
}

// Kernel handles are 32-bit values sign-extended to a pointer, so they fit PlatformHandle.
HANDLE toHandle(PlatformHandle handle) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

PlatformHandle fromHandle(HANDLE handle) {
    return static_cast<PlatformHandle>(reinterpret_cast<std::intptr_t>(handle));
}

bool isDiskFile(HANDLE handle) {
    return GetFileType(handle) == FILE_TYPE_DISK;
}

/// True for a console (not for other character devices, such as NUL or a serial port).
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

/// Opens a name only to ask about the file it names (links followed); any file may be opened
/// so, whatever share mode another process holds it with.
HANDLE openForQuery(const std::wstring& wide) {
    return CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

/// A stand-in file identity for a file that cannot be opened to ask for its own: distinct
/// for distinct names, so that two such files are never taken for one.
std::uint64_t nameIdentity(const std::wstring& wide) {
    std::uint64_t hash = 1469598103934665603ull;
    for (wchar_t c : wide) {
        wchar_t upper = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        hash = (hash ^ static_cast<std::uint64_t>(upper)) * 1099511628211ull;
    }
    return hash;
}

/// The attribute bits that a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

/// What the console control handler cleans up when the program is stopped (Ctrl+C,
/// Ctrl+Break, the console window closed): the temporary file, or the append to cut back. The
/// handler runs on a thread of its own; the lock keeps it from acting while a file is being
/// put in place (and while these are changed), and is held until the process ends.
struct StopGuard {
    CRITICAL_SECTION lock;
    bool ready = false;
    std::wstring temporary;  ///< empty when there is none
    HANDLE appended = INVALID_HANDLE_VALUE;
    LARGE_INTEGER appendSize{};
};

StopGuard& stopGuard() {
    static StopGuard guard;
    return guard;
}

/// A hold on the guard; nothing when the handler was never installed.
void lockGuard(bool hold) {
    StopGuard& guard = stopGuard();
    if (!guard.ready) return;
    if (hold)
        EnterCriticalSection(&guard.lock);
    else
        LeaveCriticalSection(&guard.lock);
}

BOOL WINAPI onConsoleStop(DWORD event) {
    (void)event;
    StopGuard& guard = stopGuard();
    EnterCriticalSection(&guard.lock);
    if (!guard.temporary.empty()) DeleteFileW(guard.temporary.c_str());
    if (guard.appended != INVALID_HANDLE_VALUE &&
        SetFilePointerEx(guard.appended, guard.appendSize, nullptr, FILE_BEGIN))
        SetEndOfFile(guard.appended);
    // Ends the program here, still holding the lock, as the default handler would end it.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

class WindowsPlatform final : public Platform {
  public:
    void guardTemporary(const std::string* path) override {
        StopGuard& guard = stopGuard();
        lockGuard(true);
        guard.temporary.clear();
        std::wstring wide;
        if (path != nullptr && apiName(*path, wide)) guard.temporary = std::move(wide);
        lockGuard(false);
    }

    void guardAppend(PlatformHandle handle, std::uint64_t size) override {
        StopGuard& guard = stopGuard();
        lockGuard(true);
        guard.appended = handle == kNoHandle ? INVALID_HANDLE_VALUE : toHandle(handle);
        guard.appendSize.QuadPart = static_cast<LONGLONG>(size);
        lockGuard(false);
    }

    void holdSignals(bool hold) override {
        // Holds nest; a release without a hold is ignored.
        if (!hold && holdDepth_ == 0) return;
        holdDepth_ += hold ? 1 : -1;
        lockGuard(hold);
    }

    bool writeConsole(std::span<const char> bytes) override {
        return writeStandard(STD_OUTPUT_HANDLE, bytes);
    }
    bool writeStandardError(std::span<const char> bytes) override {
        return writeStandard(STD_ERROR_HANDLE, bytes);
    }

    /// Writes every byte to one of the standard handles.
    static bool writeStandard(DWORD which, std::span<const char> bytes) {
        HANDLE out = GetStdHandle(which);
        if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
        const char* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            DWORD chunk = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!WriteFile(out, data, chunk, &written, nullptr) || written == 0) return false;
            data += written;
            left -= written;
        }
        return true;
    }

    long readConsole(std::span<char> bytes) override {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        if (in == nullptr || in == INVALID_HANDLE_VALUE) return 0;
        DWORD got = 0;
        DWORD want = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
        if (!ReadFile(in, bytes.data(), want, &got, nullptr)) {
            // The writer of a pipe went away: that is the end of the input.
            DWORD error = GetLastError();
            return (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) ? 0 : -1;
        }
        // Ctrl+Z at the start of a console line is the console's end of input.
        if (got > 0 && bytes[0] == '\x1A' && isConsole(in)) return 0;
        return static_cast<long>(got);
    }

    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        handle = kNoHandle;
        std::wstring wide;
        if (!apiName(path, wide)) return lastError();
        DWORD access = GENERIC_READ;
        // Readers let others read, write and replace the file; a file opened to be written in
        // place lets others only read it, so that no second writer mixes its bytes in.
        DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        DWORD disposition = OPEN_EXISTING;
        if (kind == OpenKind::ReadWrite) {
            access = GENERIC_READ | GENERIC_WRITE;
            share = FILE_SHARE_READ;
        } else if (kind == OpenKind::Truncate) {
            access = GENERIC_WRITE;
            share = FILE_SHARE_READ;
            disposition = OPEN_ALWAYS;  // CREATE_ALWAYS refuses a hidden file
        } else if (kind == OpenKind::WriteExisting || kind == OpenKind::Append) {
            // Written at its start, or at its end (moved there below); read as well, so that
            // the end can be looked at, and cut back after a failed append.
            access = GENERIC_READ | GENERIC_WRITE;
            share = FILE_SHARE_READ;
        }
        HANDLE file = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            DWORD attributes = GetFileAttributesW(wide.c_str());
            if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return EISDIR;
            return errnoOf(error);
        }
        if (kind == OpenKind::Truncate && isDiskFile(file) && !SetEndOfFile(file)) {
            int status = lastError();
            CloseHandle(file);
            return status;
        }
        LARGE_INTEGER zero{};
        if (kind == OpenKind::Append && isDiskFile(file) &&
            !SetFilePointerEx(file, zero, nullptr, FILE_END)) {
            int status = lastError();
            CloseHandle(file);
            return status;
        }
        handle = fromHandle(file);
        return 0;
    }

    int createTemporary(const std::string& pattern, std::string& path,
                        PlatformHandle& handle) override {
        handle = kNoHandle;
        constexpr std::string_view kPlaceholder = "XXXXXX";
        std::string stem = pattern;
        if (stem.size() >= kPlaceholder.size() &&
            stem.compare(stem.size() - kPlaceholder.size(), kPlaceholder.size(), kPlaceholder) == 0)
            stem.resize(stem.size() - kPlaceholder.size());
        static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem;
            for (std::size_t i = 0; i < kPlaceholder.size(); ++i) {
                unsigned int random = 0;
                if (rand_s(&random) != 0) random = GetTickCount() + GetCurrentProcessId() + attempt;
                name += kDigits[random % 36];
            }
            std::wstring wide;
            if (!apiName(name, wide)) return lastError();
            HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                path = std::move(name);
                handle = fromHandle(file);
                return 0;
            }
            DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return errnoOf(error);
        }
        return EEXIST;
    }

    int readHandle(PlatformHandle handle, std::span<std::uint8_t> bytes,
                   std::size_t& done) override {
        done = 0;
        HANDLE file = toHandle(handle);
        // A console is read a line at a time, into a buffer of the size its answers take.
        const bool console = isConsole(file);
        const std::size_t most = console ? 0x4000 : 0x100000;
        while (done < bytes.size()) {
            std::size_t left = bytes.size() - done;
            DWORD chunk = static_cast<DWORD>(left > most ? most : left);
            DWORD got = 0;
            if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) {
                // The writer of a pipe went away: that is the end of the input.
                DWORD error = GetLastError();
                if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
                return errnoOf(error);
            }
            if (got == 0) break;
            // Ctrl+Z at the start of a console line is the console's end of input, as for
            // the answers to prompts.
            if (console && bytes[done] == 0x1A) break;
            done += got;
        }
        return 0;
    }

    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        done = 0;
        while (done < bytes.size()) {
            std::size_t left = bytes.size() - done;
            DWORD chunk = left > 0x100000 ? 0x100000 : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!WriteFile(toHandle(handle), bytes.data() + done, chunk, &written, nullptr)) {
                // As on POSIX: a full disk after part of the block is a short write.
                return done > 0 ? 0 : lastError();
            }
            if (written == 0) break;
            done += written;
        }
        return 0;
    }

    int seekToEnd(PlatformHandle handle, std::uint64_t& size) override {
        LARGE_INTEGER zero{}, end{};
        if (!SetFilePointerEx(toHandle(handle), zero, &end, FILE_END)) return lastError();
        size = static_cast<std::uint64_t>(end.QuadPart);
        return 0;
    }

    int truncateHandle(PlatformHandle handle, std::uint64_t size) override {
        // Cutting a file leaves its position where it was, as ftruncate does.
        HANDLE file = toHandle(handle);
        LARGE_INTEGER zero{}, position{}, target{};
        if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return lastError();
        target.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(file, target, nullptr, FILE_BEGIN)) return lastError();
        int status = SetEndOfFile(file) ? 0 : lastError();
        SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
        return status;
    }

    int setHandleMode(PlatformHandle, std::uint32_t) override {
        // Windows files have no permission bits; the attributes that a replacement keeps are
        // taken over when it is renamed into place.
        return 0;
    }

    int syncHandle(PlatformHandle handle) override {
        HANDLE file = toHandle(handle);
        if (!isDiskFile(file)) return 0;  // a console, a pipe or NUL keeps no data to flush
        if (FlushFileBuffers(file)) return 0;
        DWORD error = GetLastError();
        return (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) ? 0
                                                                                 : errnoOf(error);
    }

    int closeHandle(PlatformHandle handle) override {
        return CloseHandle(toHandle(handle)) ? 0 : lastError();
    }

    int renamePath(const std::string& from, const std::string& to) override {
        std::wstring wideFrom, wideTo;
        if (!apiName(from, wideFrom) || !apiName(to, wideTo)) return lastError();
        DWORD old = GetFileAttributesW(wideTo.c_str());
        if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0) {
            DWORD now = GetFileAttributesW(wideFrom.c_str());
            if (now != INVALID_FILE_ATTRIBUTES) {
                now = (now & ~(kKeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (old & kKeptAttributes);
                SetFileAttributesW(wideFrom.c_str(), now);
            }
        }
        // The replacement is one step of the file system: a reader sees the old file or the
        // new one. Write-through returns only when the new name is on the disk.
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        DWORD error = GetLastError();
        if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
            replaceOpenFile(wideFrom, wideTo))
            return 0;
        return errnoOf(error);
    }

    int removePath(const std::string& path) override {
        std::wstring wide;
        if (!apiName(path, wide)) return lastError();
        return DeleteFileW(wide.c_str()) ? 0 : lastError();
    }

    std::string currentDirectory() override {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (n == 0) return {};
            if (n < buffer.size()) {
                std::string text;
                if (!toUtf8(buffer.data(), n, text)) return {};
                return plainName(std::move(text));
            }
            if (n > 32768) return {};
            buffer.resize(n + 1);
        }
    }

    std::string currentDirectoryOfDrive(char drive) override {
        wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
        if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return {};
        // "x:" alone is the current directory of drive x, which the host keeps per drive.
        wchar_t relative[] = {static_cast<wchar_t>(drive), L':', L'\0'};
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            DWORD n = GetFullPathNameW(relative, static_cast<DWORD>(buffer.size()), buffer.data(),
                                       nullptr);
            if (n == 0) return {};
            if (n < buffer.size()) {
                std::string text;
                if (!toUtf8(buffer.data(), n, text)) return {};
                text = plainName(std::move(text));
                if (text.size() > 3 && text.back() == '\\') text.pop_back();
                return text;
            }
            if (n > 32768) return {};
            buffer.resize(n + 1);
        }
    }

    PathStatus statPath(const std::string& path) override {
        PathStatus status;
        std::wstring wide;
        if (!apiName(path, wide)) return status;
        HANDLE file = openForQuery(wide);
        if (file != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info{};
            bool known = GetFileInformationByHandle(file, &info) != 0;
            DWORD type = GetFileType(file);
            CloseHandle(file);
            if (known) {
                fill(status, info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow,
                     type == FILE_TYPE_DISK);
                status.device = info.dwVolumeSerialNumber;
                status.inode =
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
                return status;
            }
            if (type != FILE_TYPE_DISK) {
                // A device such as NUL: it exists, can be written, and is no regular file.
                status.exists = true;
                status.writable = true;
                status.mode = 0666;
                status.device = ~0ull;
                status.inode = nameIdentity(wide);
                return status;
            }
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return status;
        fill(status, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, true);
        status.device = ~0ull;
        status.inode = nameIdentity(wide);
        return status;
    }

    bool isSymbolicLink(const std::string& path) override {
        std::wstring wide;
        if (!apiName(path, wide)) return false;
        DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return false;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
    }

    std::string canonicalPath(const std::string& path) override {
        std::wstring wide;
        if (!apiName(path, wide)) return {};
        HANDLE file = openForQuery(wide);
        if (file == INVALID_HANDLE_VALUE) return {};
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        DWORD n = 0;
        for (;;) {
            n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n == 0 || n < buffer.size() || n > 32768) break;
            buffer.resize(n + 1);
        }
        CloseHandle(file);
        std::string text;
        if (n == 0 || n >= buffer.size() || !toUtf8(buffer.data(), n, text)) return {};
        text = plainName(std::move(text));
        if (text.size() >= 2 && text[1] == ':' && text[0] >= 'A' && text[0] <= 'Z')
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }

    std::vector<std::string> listDirectory(const std::string& path) override {
        std::vector<std::string> names;
        std::string pattern = path.empty() ? std::string(".") : path;
        if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':')
            pattern += '\\';
        pattern += '*';
        std::wstring wide;
        if (!apiName(pattern, wide)) return names;
        // The basic information leaves out the short 8.3 names, which are never matched.
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            std::wstring_view name(found.cFileName);
            if (name == L"." || name == L"..") continue;
            std::string text;
            if (toUtf8(name.data(), name.size(), text)) names.push_back(std::move(text));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::uint32_t newFileMode() override { return 0666; }

    int openStandardStream(bool output, PlatformHandle& handle) override {
        // A handle of its own on the same file, pipe or console, so that closing it leaves
        // the standard handle open; reads and writes through it share the stream's position.
        handle = kNoHandle;
        HANDLE stream = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
        if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return EBADF;
        HANDLE self = GetCurrentProcess();
        HANDLE copy = nullptr;
        if (!DuplicateHandle(self, stream, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return lastError();
        handle = fromHandle(copy);
        return 0;
    }

    bool statHandle(PlatformHandle handle, HandleStatus& status) override {
        status = HandleStatus{};
        HANDLE file = toHandle(handle);
        DWORD type = GetFileType(file);
        if (type == FILE_TYPE_UNKNOWN) return false;
        // A console, a pipe or a device such as NUL is no regular file and has no size.
        if (type != FILE_TYPE_DISK) return true;
        // The same identity statPath gives the file's name, so that a standard stream and a
        // named file are compared as two names are.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file, &info)) return false;
        status.isRegular =
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status.device = info.dwVolumeSerialNumber;
        status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return true;
    }

    int reopenForReading(PlatformHandle handle, PlatformHandle& reader) override {
        // A handle of its own on the same file, at its start, whatever access the given one has.
        reader = kNoHandle;
        HANDLE file = ReOpenFile(toHandle(handle), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            return (error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
                    error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED)
                       ? ENOTSUP
                       : errnoOf(error);
        }
        reader = fromHandle(file);
        return 0;
    }

    // What this host does without: error descriptions of its own, links, owners, locks, reads
    // at an offset and handle copies.
    std::string describeError(int /*error*/) override { return {}; }
    bool outputIsErrorStream() override { return false; }
    bool linkStatus(const std::string& /*path*/, LinkStatus& /*status*/) override { return false; }
    std::optional<std::uint32_t> callerUser() override { return std::nullopt; }
    int setHandleOwner(PlatformHandle /*handle*/, std::uint32_t /*owner*/,
                       std::uint32_t /*group*/) override {
        return ENOTSUP;
    }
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

  private:
    int holdDepth_ = 0;  ///< how many holds of the stop guard are open

    /// A file that another process holds open (sharing it for deleting) cannot be replaced the
    /// classic way; Windows 10 replaces it with POSIX semantics, where the other process keeps
    /// reading the old file through its handle. False where the host cannot.
    static bool replaceOpenFile(const std::wstring& from, const std::wstring& to) {
        HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        // The first member is the flags word on Windows 10 (a BOOLEAN before, at the same place).
        const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;
        std::memcpy(buffer.data(), &flags, sizeof flags);
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
        std::memcpy(info->FileName, to.data(), to.size() * sizeof(wchar_t));
        bool renamed = SetFileInformationByHandle(file, kFileRenameInfoEx, info,
                                                  static_cast<DWORD>(buffer.size())) != 0;
        if (!renamed && GetLastError() == ERROR_INVALID_PARAMETER) {
            // Before Windows 10 (and under wine) there is only the classic replacing rename,
            // which some hosts allow where MoveFileEx, asking for more, is refused.
            const DWORD replace = kRenameReplaceIfExists;
            std::memcpy(buffer.data(), &replace, sizeof replace);
            renamed = SetFileInformationByHandle(file, FileRenameInfo, info,
                                                 static_cast<DWORD>(buffer.size())) != 0;
        }
        CloseHandle(file);
        return renamed;
    }

    static constexpr DWORD kRenameReplaceIfExists = 0x1;
    static constexpr DWORD kRenamePosixSemantics = 0x2;
    /// FileRenameInfoEx, which headers for Windows before 10 do not name.
    static constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

    static void fill(PathStatus& status, DWORD attributes, DWORD sizeHigh, DWORD sizeLow,
                     bool onDisk) {
        status.exists = true;
        status.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        status.isRegular =
            onDisk && !status.isDirectory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
        status.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
        status.size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
        status.mode = status.writable ? 0666 : 0444;
    }
};

}  // namespace

void prepareProcess() {
    // A program started without a console has no standard handles: give each the null device,
    // so that nothing the program opens later is taken for its console.
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD kind : kinds) {
        HANDLE handle = GetStdHandle(kind);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        HANDLE null =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (null != INVALID_HANDLE_VALUE) SetStdHandle(kind, null);
    }
    // Stopped from the console, the program removes its temporary file first.
    StopGuard& guard = stopGuard();
    InitializeCriticalSection(&guard.lock);
    guard.ready = true;
    SetConsoleCtrlHandler(onConsoleStop, TRUE);
}

Platform& hostPlatform() {
    static WindowsPlatform platform;
    return platform;
}

}  // namespace olvx
