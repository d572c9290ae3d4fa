// The binary macro file as the editor reads it: a 7-byte header and macro
// records, held whole in one 4096-byte image, with its 16-bit little-endian words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace olvx {

inline constexpr std::uint16_t MaxBinaryFileSize = 4096;
inline constexpr std::uint16_t kHeaderSize = 7;
/// Offset of the body in a record: body length, first key code, second key code.
inline constexpr std::uint16_t kRecordHeaderSize = 6;
inline constexpr std::array<std::uint8_t, kHeaderSize> kMacroFileHeader = {0xFF, 0xFF, 'T', 'A',
                                                                           'K',  0x12, 0x00};

/// The one in-memory copy of a binary macro file.
struct MacroImage {
    std::array<std::uint8_t, MaxBinaryFileSize> bytes{};
    std::uint16_t size = 0;  ///< bytes of file data, from offset 0

    std::span<const std::uint8_t> data() const { return {bytes.data(), size}; }
};

/// One macro of the file, as a view into the image.
struct MacroFileRecord {
    std::uint16_t firstKey = 0;
    std::uint16_t secondKey = 0;  ///< 0 when the macro has one key
    std::span<const std::uint8_t> body;
};

/// The little-endian 16-bit word at `offset`; the caller has checked that two bytes are there.
inline std::uint16_t readWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void writeWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace olvx
