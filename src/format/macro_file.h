// The checks a binary macro file must pass before it is read: its size, its
// header and a record walk that fills the data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace olvx {

/// The sizes a binary macro file may have.
inline constexpr std::uint32_t kMinMacroFileSize = 5;

/// What follows the file's name in the message about a file that fails the checks.
inline constexpr std::string_view kNotAMacroFile = " is not a valid Olvan binary macro file.";

/// True when a file of `size` bytes is worth reading at all.
bool macroFileSizeFits(std::uint64_t size);

/// The size the data really has: its size when the records fill it exactly, or the offset of a
/// CR LF that stands where a record would begin (the rest is dropped); -1 when the data is no
/// binary macro file (size, header bytes 0 to 5, or records that do not fit). Byte 6 of the
/// header may hold anything.
int checkMacroFile(std::span<const std::uint8_t> data);

/// The record walk alone, from the end of the header: as checkMacroFile, without the size and
/// header checks.
int walkRecords(std::span<const std::uint8_t> data);

}  // namespace olvx
