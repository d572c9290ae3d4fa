// The checks a binary macro file must pass before it is read: its size, its
// header and a record walk that fills the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

/// The checks of checkMacroFile, in its order.
enum class MacroFileCheck : std::uint8_t { Size, Header, HeaderSize, RecordHead, RecordBody };

/// Where data fails one check, and why: what stands at `offset` (`value`) and the least and the
/// most the check takes there. For Header, `value` is -1 past the end of the data.
struct MacroFileBreak {
    MacroFileCheck check;
    std::size_t offset;
    std::int64_t value;
    std::int64_t low;
    std::int64_t high;
};

/// Where the record walk from the end of the header stops: at the end of the data, at a CR LF
/// where a record would begin (`crLfTrailer`), or at a record that breaks (`broken`).
struct RecordWalkEnd {
    std::size_t end = 0;
    bool crLfTrailer = false;
    std::optional<MacroFileBreak> broken;
};

/// The size check on a file of `size` bytes.
std::optional<MacroFileBreak> sizeBreak(std::uint64_t size);
/// The header check: the first of bytes 0 to 5 that differs, or the end of the data before them.
std::optional<MacroFileBreak> headerBreak(std::span<const std::uint8_t> data);
/// The record walk, as walkRecords makes it.
RecordWalkEnd walkRecordsToEnd(std::span<const std::uint8_t> data);
/// The first check that checkMacroFile finds `data` failing, or nothing when it passes them.
std::optional<MacroFileBreak> firstBreak(std::span<const std::uint8_t> data);

}  // namespace olvx
