// The editor's character set, code page 437, and its mapping to and from UTF-8.
//
// A macro's characters are single bytes of code page 437. With --utf8 the text macro file holds
// them as the UTF-8 form of their glyphs; these functions convert one character either way and
// never read past the text they are given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace olvx {

/// The Unicode code point of the glyph of every code page 437 byte. Byte 0 has no glyph and
/// maps to U+0000; bytes 32 to 126 are ASCII.
extern const std::array<char32_t, 256> CodePage437Glyphs;

/// The glyph of one code page 437 byte as a code point.
char32_t codePage437Glyph(std::uint8_t byte);

/// Up to four bytes of UTF-8, as a view of `bytes`.
struct Utf8Bytes {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

/// The UTF-8 form of a code point (U+0000 to U+10FFFF, surrogates excluded; anything else
/// gives U+FFFD).
Utf8Bytes encodeUtf8(char32_t codePoint);

/// The UTF-8 form of the glyph of a code page 437 byte.
Utf8Bytes codePage437ToUtf8(std::uint8_t byte);

/// One character read from the start of a UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0;  ///< meaningful only when `valid`
    std::size_t length = 0;  ///< bytes taken: the sequence, or the longest invalid start of one
    bool valid = false;
};

/// Reads the character at the start of `text` (not empty). An ill-formed sequence (a stray
/// continuation byte, a lead byte without its continuation bytes, an overlong form, a surrogate,
/// a value above U+10FFFF) is not valid; its length is that of its longest well-formed start,
/// at least 1, so a reader that skips it goes on at the next possible character.
Utf8Char decodeUtf8(std::string_view text);

/// The code page 437 byte whose glyph is `codePoint`, or nothing when the code page does not
/// have the character. Code points below 128 are their own byte.
std::optional<std::uint8_t> codePage437Byte(char32_t codePoint);

/// The first byte that a UTF-8 text holds as the UTF-8 form of its glyph (DEL, whose glyph is
/// U+2302); the bytes below it stand for themselves, as ASCII does.
inline constexpr std::uint8_t kFirstGlyphByte = 127;

/// The byte-order mark that a UTF-8 text may begin with.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace olvx
