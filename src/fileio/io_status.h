// The result codes of file operations, kept in the run's `ioStatus`.
#pragma once

#include <cstdint>

namespace olvx {

/// 0 is success, a positive value a host error number, and these the buffered stream's own.
inline constexpr std::int16_t IoReadFailed = -3;
inline constexpr std::int16_t IoEndOfFile = -4;  ///< the end of the input: no failure
inline constexpr std::int16_t IoWriteFailed = -5;
inline constexpr std::int16_t IoShortWrite = -6;

/// Keeps a host error number as a positive 16-bit status.
inline std::int16_t hostStatus(int error) {
    return error <= 0 ? std::int16_t{0}
                      : static_cast<std::int16_t>(error > 0x7fff ? 0x7fff : error);
}

}  // namespace olvx
