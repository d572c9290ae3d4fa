// Binary macro files built byte by byte for the tests: the header, 16-bit words, records and
// literal bodies, written out independently of the program's own writer so that a test of the
// writer compares it with something it did not make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace olvx::testing {

/// The 7-byte header with which every binary macro file begins (byte 6 as the program writes
/// it: 0).
inline const std::string kMacroFileHeader = bytes({0xFF, 0xFF, 'T', 'A', 'K', 0x12, 0x00});

/// A 16-bit word as a file holds it: low byte first.
inline std::string word(std::uint16_t value) {
    return bytes({value & 0xFF, value >> 8});
}

/// One macro record: body length, first key, second key, body.
inline std::string record(std::uint16_t firstKey, std::uint16_t secondKey,
                          const std::string& body) {
    return word(static_cast<std::uint16_t>(body.size())) + word(firstKey) + word(secondKey) + body;
}

/// One macro record on a single key (no second key).
inline std::string record(std::uint16_t key, const std::string& body) {
    return record(key, 0, body);
}

/// The header followed by the records.
inline std::string macroFile(const std::vector<std::string>& records) {
    std::string file = kMacroFileHeader;
    for (const std::string& r : records) file += r;
    return file;
}

/// A body that types the text: one InputCh pair (40, the byte) for each byte.
inline std::string literals(std::string_view text) {
    std::string body;
    for (char c : text) {
        body += '\x28';
        body += c;
    }
    return body;
}

/// The same body as a list of bytes.
inline std::vector<std::uint8_t> literalBytes(std::string_view text) {
    const std::string body = literals(text);
    return {body.begin(), body.end()};
}

}  // namespace olvx::testing
