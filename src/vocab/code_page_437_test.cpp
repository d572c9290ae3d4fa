// Tests of the code page 437 glyph table and of the UTF-8 encoding and decoding.
#include "vocab/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace olvx {
namespace {

// Checks chosen bytes both ways against written-out glyphs, so an error that the encoder and
// decoder share, which a round trip would hide, still shows.
TEST(CodePage437, KnownGlyphsEncodeToTheirUtf8Bytes) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    } cases[] = {
        {0x82, "é"},        {0xB0, "░"}, {0xE1, "ß"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"},
        {0xC9, "╔"},        {0xDB, "█"}, {0xE0, "α"}, {0xEC, "∞"}, {0xFB, "√"}, {0xFE, "■"},
        {0xFF, "\xC2\xA0"}, {0x01, "☺"}, {0x1F, "▼"}, {'A', "A"},  {' ', " "},  {'~', "~"},
    };
    for (const Case& c : cases) {
        // The view points into a temporary Utf8Bytes that lives until the comparison is done. The
        // byte is printed as an int because a uint8_t would be streamed as a character.
        EXPECT_EQ(codePage437ToUtf8(c.byte).view(), c.utf8) << int(c.byte);
        EXPECT_EQ(codePage437Byte(decodeUtf8(c.utf8).codePoint), c.byte) << int(c.byte);
    }
}

TEST(CodePage437, EveryByteRoundTripsThroughUtf8AndGlyphsAreDistinct) {
    std::set<char32_t> seen;
    // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        Utf8Bytes utf8 = codePage437ToUtf8(b);
        Utf8Char back = decodeUtf8(utf8.view());
        ASSERT_TRUE(back.valid) << byte;
        EXPECT_EQ(back.length, utf8.length) << byte;
        EXPECT_EQ(back.codePoint, codePage437Glyph(b)) << byte;
        EXPECT_EQ(codePage437Byte(back.codePoint), b) << byte;
        // insert gives false for a glyph seen before; two bytes sharing a glyph would leave the
        // reverse look-up without a single answer.
        EXPECT_TRUE(seen.insert(codePage437Glyph(b)).second) << byte;
    }
}

TEST(CodePage437, CharactersOutsideTheCodePageHaveNoByte) {
    for (char32_t cp : {0x20ACu, 0x00E3u, 0x4E2Du, 0x1F600u, 0x0080u, 0x00A4u, 0xFFFDu})
        EXPECT_FALSE(codePage437Byte(cp).has_value()) << static_cast<unsigned>(cp);
    // Two look-alikes that texts often hold for the glyphs of 0xE1 and 0xE6.
    EXPECT_EQ(codePage437Byte(0x03B2), 0xE1);
    EXPECT_EQ(codePage437Byte(0x03BC), 0xE6);
    // Both U+007F and U+2302, the glyph of 0x7F, give this byte, so the reverse look-up accepts
    // more code points than the glyph table holds.
    EXPECT_EQ(codePage437Byte(0x7F), 0x7F);
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNoCharacter) {
    EXPECT_EQ(encodeUtf8(0x24).view(), "$");
    EXPECT_EQ(encodeUtf8(0xA2).view(), "\xC2\xA2");
    // The bits of 0x20AC split 4, 6 and 6: 0010, 000010, 101100, which gives E2 82 AC.
    EXPECT_EQ(encodeUtf8(0x20AC).view(), "\xE2\x82\xAC");
    EXPECT_EQ(encodeUtf8(0x10348).view(), "\xF0\x90\x8D\x88");
    EXPECT_EQ(encodeUtf8(0xD800).view(), "\xEF\xBF\xBD");
    EXPECT_EQ(encodeUtf8(0x110000).view(), "\xEF\xBF\xBD");
}

TEST(Utf8, DecodesWellFormedSequences) {
    struct Case {
        // A std::string keeps a zero byte inside the text; the last case passes its length of 2
        // because a plain literal would end at the zero.
        std::string text;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {"a", 'a', 1},
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xBF\xBF"
         "x",
         0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {std::string("\0x", 2), 0, 1},
    };
    for (const Case& c : cases) {
        Utf8Char ch = decodeUtf8(c.text);
        EXPECT_TRUE(ch.valid) << c.text;
        EXPECT_EQ(ch.codePoint, c.codePoint) << c.text;
        EXPECT_EQ(ch.length, c.length) << c.text;
    }
}

// The length stops before the first byte that cannot continue the sequence. E2 82 followed by 'a'
// takes 2, while E0 80 80 takes 1 because E0 must be followed by A0 to BF.
TEST(Utf8, IllFormedSequencesTakeTheirLongestWellFormedStart) {
    struct Case {
        // Literals followed by "a" are split because 'a' is a hex digit and would be read as part
        // of the escape.
        std::string text;
        std::size_t length;
    } cases[] = {
        {"\x80", 1},  // a stray continuation byte
        {"\xBF"
         "a",
         1},
        {"\xC0\xAF", 1},  // overlong '/'
        {"\xC1\xBF", 1},
        {"\xC2", 1},  // cut short at the end of the text
        {"\xC2"
         "a",
         1},
        {"\xE0\x80\x80", 1},  // overlong three-byte form
        {"\xE2\x82", 2},      // cut short after two bytes
        {"\xE2\x82"
         "a",
         2},
        {"\xED\xA0\x80", 1},      // a surrogate
        {"\xF0\x80\x80\x80", 1},  // overlong four-byte form
        {"\xF4\x90\x80\x80", 1},  // above U+10FFFF
        {"\xF0\x90\x80", 3},
        {"\xF5\x80\x80\x80", 1},
        {"\xFF", 1},
        {"\x82", 1},  // a code page 437 byte read as UTF-8
    };
    for (const Case& c : cases) {
        Utf8Char ch = decodeUtf8(c.text);
        EXPECT_FALSE(ch.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(ch.length, c.length) << testing::PrintToString(c.text);
    }
    // Empty text takes no bytes, so a loop that advances by the length must test for the end
    // itself.
    EXPECT_EQ(decodeUtf8("").length, 0u);
}

}  // namespace
}  // namespace olvx
