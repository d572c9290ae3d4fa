// Tests of strings read as UTF-8 (--utf8): code page 437 glyphs become their bytes, and no byte
// sequence makes the compiler read past its line or write a malformed body.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "compiler/compiler_test_support.h"
#include "support/xorshift.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

using testing::SourceHarness;

TEST(Utf8Strings, EveryGlyphInAStringBecomesItsByte) {
    for (unsigned byte = 1; byte < 256; ++byte) {
        if (byte == '"' || byte == '\n' || byte == '\r' || byte == 26) continue;
        SourceHarness h;
        h.state.utf8 = true;
        std::string messages;
        std::string utf8(codePage437ToUtf8(static_cast<std::uint8_t>(byte)).view());
        std::string body = h.compileBody("\"x" + utf8 + "y\"", &messages);
        EXPECT_EQ(body, std::string("\x28x\x28") + static_cast<char>(byte) + "\x28y") << byte;
        EXPECT_EQ(messages, "") << byte;
    }
}

TEST(Utf8Strings, WithoutTheOptionBytesStayAsTheyAre) {
    SourceHarness h;
    std::string body = h.compileBody("\"\xC3\xA9\"");
    EXPECT_EQ(body, "\x28\xC3\x28\xA9");
}

TEST(Utf8Strings, AnyBytesGiveWellFormedLiteralPairs) {
    testing::Xorshift next;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = next() % 12;
        for (std::size_t i = 0; i < length; ++i) {
            // Mostly bytes at and above 0x80, where the decoding happens.
            std::uint32_t r = next();
            char c = static_cast<char>(r % 4 == 0 ? 'a' + r % 26 : 0x80 + (r >> 8) % 128);
            text += c;
        }
        SourceHarness h;
        h.state.utf8 = true;
        std::string body = h.compileBody("\"" + text + "\" isCurrChar '" + text.substr(0, 2) + "'");
        ASSERT_FALSE(body.empty());
        std::size_t i = 0;
        while (i < body.size() && static_cast<std::uint8_t>(body[i]) == 0x28) i += 2;
        ASSERT_LE(i, body.size()) << ::testing::PrintToString(text);
        // What follows the string is isCurrChar and at most its one character.
        ASSERT_EQ(static_cast<std::uint8_t>(body[i]), 200) << ::testing::PrintToString(text);
        EXPECT_LE(body.size() - i, 2u);
        for (std::size_t k = 1; k < i; k += 2) {
            // ASCII letters pass through; nothing else below 0x80 can come from these bytes.
            auto b = static_cast<std::uint8_t>(body[k]);
            EXPECT_TRUE(b >= 0x80 || (b >= 'a' && b <= 'z') || b < 32)
                << ::testing::PrintToString(text);
        }
    }
}

}  // namespace
}  // namespace olvx
