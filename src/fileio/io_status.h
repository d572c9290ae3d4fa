// The result codes of file operations, kept in the run's `ioStatus`.
#pragma once

#include <cstdint>

namespace olvx {

/// 0 is success, a positive value a host error number, and these the buffered stream's own.
inline constexpr std::int16_t IoReadFailed = -3;
inline constexpr std::int16_t IoEndOfFile = -4;  ///< the end of the input: no failure
inline constexpr std::int16_t IoWriteFailed = -5;
inline constexpr std::int16_t IoShortWrite = -6;
/// The output name is a directory or a pattern (its last part holds '*' or '?'): no file of
/// that name is ever created.
inline constexpr std::int16_t IoNotAFileName = -7;
/// The output name is a symbolic link in a sticky directory that others may write, owned by
/// neither the caller nor the directory's owner: the kernel would not follow it, nor do we.
inline constexpr std::int16_t IoLinkNotFollowed = -8;
/// From here down: a file rewritten in place was stopped part of the way by the host error
/// IoDamagedBase - status, so it may hold part of the new contents.
inline constexpr std::int16_t IoDamagedBase = -1000;
inline constexpr int kMaxDamagedReason = 0x7000;

/// The status of a rewrite in place that host error `error` stopped part of the way.
constexpr std::int16_t damagedStatus(int error) {
    int reason = error <= 0 ? 0 : (error > kMaxDamagedReason ? kMaxDamagedReason : error);
    return static_cast<std::int16_t>(IoDamagedBase - reason);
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
inline std::int16_t hostStatus(int error) {
    if (error < 0) {
        return error >= IoDamagedBase - kMaxDamagedReason ? static_cast<std::int16_t>(error)
                                                          : IoWriteFailed;
    }
    return static_cast<std::int16_t>(error > 0x7fff ? 0x7fff : error);
}

}  // namespace olvx
