// The result codes of file operations, and the result of one file step.
#pragma once

#include <cstdint>

namespace olvx {

/// The result of a file operation. 0 is success, a positive value a host error number (any
/// value of the 16 bits is one), and the named negative values the file layer's own.
enum IoStatus : std::int16_t {
    IoOk = 0,
    IoReadFailed = -3,
    IoEndOfFile = -4,  ///< the end of the input: no failure
    IoWriteFailed = -5,
    IoShortWrite = -6,
    /// The output name is a directory or a pattern (its last part holds '*' or '?'): no file of
    /// that name is ever created.
    IoNotAFileName = -7,
    /// The output name is a symbolic link in a sticky directory that others may write, owned
    /// by neither the caller nor the directory's owner: the kernel would not follow it, nor do
    /// we.
    IoLinkNotFollowed = -8,
    /// The file's lock was held by another program for longer than the run waits: nothing was
    /// written.
    IoLockTimedOut = -9,
    /// The output file (or FIFO) is in a sticky directory that others may write and belongs to
    /// neither the caller nor the directory's owner: the kernel's rule for such files, applied
    /// whatever the host's setting, refuses it.
    IoNotOwned = -10,
    /// From here down: a file rewritten in place was stopped part of the way by the host error
    /// IoDamagedBase - status, so it may hold part of the new contents.
    IoDamagedBase = -1000,
};
inline constexpr int kMaxDamagedReason = 0x7000;

/// True when a status is a failure (the end of the input is none).
constexpr bool isIoFailure(int status) {
    return status != IoOk && status != IoEndOfFile;
}

/// The status of a rewrite in place that host error `error` stopped part of the way.
constexpr IoStatus damagedStatus(int error) {
    int reason = error <= 0 ? 0 : (error > kMaxDamagedReason ? kMaxDamagedReason : error);
    return static_cast<IoStatus>(IoDamagedBase - reason);
}
constexpr bool isDamagedStatus(int status) {
    return status <= IoDamagedBase;
}
/// The host error that stopped a rewrite in place (0 when not known).
constexpr int damagedReason(int status) {
    return isDamagedStatus(status) ? IoDamagedBase - status : 0;
}

/// Keeps a host error number as a positive 16-bit status; the file layer's own negative
/// statuses pass unchanged.
inline IoStatus hostStatus(int error) {
    if (error < 0) {
        return error >= IoDamagedBase - kMaxDamagedReason ? static_cast<IoStatus>(error)
                                                          : IoWriteFailed;
    }
    return static_cast<IoStatus>(error > 0x7fff ? 0x7fff : error);
}

/// The result of one file step: its status and the host's error behind it, which the message
/// about a failure shows as its reason (0 when the host told none).
struct IoResult {
    IoStatus status = IoOk;
    int hostError = 0;

    bool failed() const { return isIoFailure(status); }
};

/// The result of a file operation that returns 0, a positive host error number or a status of
/// the file layer's own (openFile, closeFile and the like).
inline IoResult ioResult(int code) {
    if (code > 0) return {hostStatus(code), code};
    if (isDamagedStatus(code)) return {hostStatus(code), damagedReason(code)};
    return {hostStatus(code), 0};
}

}  // namespace olvx
