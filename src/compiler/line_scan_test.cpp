// Tests of the line scans against the character classes, byte by byte: the same tests check the
// vector forms in a native build and the plain forms in a build without SSE2.
#include "compiler/line_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#if defined(OLVX_SCALAR) && defined(__SSE2__)
#error "a build without SSE2 must not define __SSE2__"
#endif

namespace olvx {
namespace {

using line_scan::kCharClasses;

/// A line buffer as the reader keeps it: the line, its blank, and room for the scans.
struct Line {
    explicit Line(const std::string& text) {
        // The filler is neither zero nor ASCII, so a scan that counts a byte from beyond the blank
        // gives a wrong result here: 0xAA has its high bit set, which hasHighByte would report.
        bytes.fill(0xAA);
        // At most 1001 characters are kept, which leaves one byte for the blank and
        // kTokenReadAhead bytes of filler; a longer text is cut without notice.
        size = std::min(text.size(), bytes.size() - 1 - kTokenReadAhead);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size), bytes.begin());
        // This blank ends a run that reaches the end of the text, as in the nonBlanks line below,
        // which has no closing character of its own.
        bytes[size] = ' ';
    }
    std::array<std::uint8_t, 1001 + 1 + kTokenReadAhead> bytes{};
    std::size_t size = 0;
};

// Expected results come from the class table, one byte at a time, so they do not depend on the
// scans under test.
bool isWord(std::uint8_t b) {
    return kCharClasses[b] == CharClass::Word;
}

TEST(LineScan, WordsAndBlanksEndWhereTheClassesSay) {
    // Every byte at every place of a run of 40, so that each 16-byte step meets it.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        for (std::size_t place = 0; place < 40; ++place) {
            std::string words(40, 'a');
            std::string blanks(40, ' ');
            words[place] = static_cast<char>(byte);
            blanks[place] = static_cast<char>(byte);
            Line w(words + ";");
            // The x is needed because the blank that Line adds would lengthen a full run of 40
            // blanks to 41.
            Line s(blanks + "x");
            // A byte of the run's own class leaves the end at 40, any other stops it at its place:
            // ';' at place 17 gives 17 for the word and the blanks, but 40 for the non-blanks.
            const std::size_t wordEnd = isWord(byte) ? 40 : place;
            const std::size_t blankEnd = kCharClasses[byte] == CharClass::Blank ? 40 : place;
            ASSERT_EQ(line_scan::endOfWord(w.bytes.data(), 0), wordEnd) << b << " at " << place;
            ASSERT_EQ(line_scan::endOfBlanks(s.bytes.data(), 0), blankEnd) << b << " at " << place;
            std::string nonBlanks(40, 'x');
            nonBlanks[place] = static_cast<char>(byte);
            Line n(nonBlanks);
            const std::size_t nonBlankEnd = kCharClasses[byte] == CharClass::Blank ? place : 40;
            ASSERT_EQ(line_scan::endOfNonBlanks(n.bytes.data(), 0), nonBlankEnd)
                << b << " at " << place;
        }
    }
}

TEST(LineScan, AWordIsCutAndFoldedInOnePass) {
    struct Case {
        std::string text;
        std::size_t length;
        bool tooLong;
        bool underscore;
        std::string folded;
    };
    // An underscore in first place does not set the flag: "_abc" expects false, "_Cursor_Down"
    // true. 31 characters still fit and 32 are too long. The literal after \xC3 is split because
    // the hex escape would otherwise take in the c.
    const Case cases[] = {
        {"CursorDown x", 10, false, false, "cursordown"},
        {"_Cursor_Down;", 12, false, true, "_cursor_down"},
        {"_abc", 4, false, false, "_abc"},
        {"A", 1, false, false, "a"},
        {"#65:", 4, false, false, "#65:"},
        {std::string(31, 'Z'), 31, false, false, std::string(31, 'z')},
        {std::string(32, 'Z'), 32, true, false, ""},
        {std::string(16, 'b') + "\xC3"
                                "c",
         16, false, false, std::string(16, 'b')},
    };
    for (const Case& c : cases) {
        Line line(c.text);
        CommandKey key;
        // Stale bytes in the key show that foldWord itself writes the zeros checked below.
        key.bytes.fill(0x55);
        const line_scan::FoldedWord word = line_scan::foldWord(line.bytes.data(), 0, key);
        EXPECT_EQ(word.length, c.length) << c.text;
        EXPECT_EQ(word.tooLong, c.tooLong) << c.text;
        // For a word that is too long only the length and the flag are promised, so the key is not
        // looked at.
        if (c.tooLong) continue;
        EXPECT_EQ(word.underscore, c.underscore) << c.text;
        EXPECT_EQ(std::string(key.bytes.begin(), key.bytes.begin() + word.length), c.folded);
        for (std::size_t i = word.length; i < CommandKey::kSize; ++i)
            EXPECT_EQ(key.bytes[i], 0) << c.text << " byte " << i;
    }
    // Every byte after letters, in the first 16 bytes and in the second: folded as lowerAscii
    // folds it, or the end of the word.
    for (const std::size_t place : {1u, 17u}) {
        for (int b = 0; b < 256; ++b) {
            Line line(std::string(place, 'Q') + static_cast<char>(b) + "q");
            CommandKey key;
            const line_scan::FoldedWord word = line_scan::foldWord(line.bytes.data(), 0, key);
            const auto byte = static_cast<std::uint8_t>(b);
            // A word byte joins the letters before it and the q after it: place 17 gives 19.
            ASSERT_EQ(word.length, isWord(byte) ? place + 2 : place) << b << " at " << place;
            EXPECT_EQ(key.bytes[place - 1], 'q') << b << " at " << place;
            if (isWord(byte)) {
                // Only A to Z move, as Q (81) becomes q (113); word characters beside that range,
                // such as @ (64) and ^ (94), stay as they are.
                EXPECT_EQ(key.bytes[place], b >= 'A' && b <= 'Z' ? b + 32 : b) << b;
                EXPECT_EQ(word.underscore, b == '_') << b << " at " << place;
            } else {
                EXPECT_EQ(key.bytes[place], 0) << b << " at " << place;
            }
        }
    }
}

TEST(LineScan, HighBytesAreFoundOnlyWithinTheRun) {
    // A byte above 127 at every place of runs of every length up to 40, and just after them.
    for (std::size_t n = 0; n <= 40; ++n) {
        // Place n is the first byte after the run, so there the answer must be false; with n at 0
        // it is the only place tried.
        for (std::size_t place = 0; place <= n; ++place) {
            for (const int b : {0x80, 0xC3, 0xFF}) {
                std::string text(n + 1, 'a');
                text[place] = static_cast<char>(b);
                Line line(text);
                EXPECT_EQ(line_scan::hasHighByte(line.bytes.data(), n), place < n)
                    << n << " " << place << " " << b;
            }
        }
        // 0x7F is the highest byte without the high bit.
        Line ascii(std::string(n, '\x7F'));
        EXPECT_FALSE(line_scan::hasHighByte(ascii.bytes.data(), n)) << n;
    }
}

TEST(LineScan, FindByteStopsAtTheFirstOrAtTheEnd) {
    std::string text(50, 'a');
    text[37] = '"';
    text[45] = '"';
    Line line(text);
    // Both quotes, at 37 and 45, lie in the third 16-byte step from 0, so the lower match must
    // win.
    EXPECT_EQ(line_scan::findByte(line.bytes.data(), '"', 0, 50), 37u);
    EXPECT_EQ(line_scan::findByte(line.bytes.data(), '"', 38, 50), 45u);
    // With no quote left the result is the end that was passed in.
    EXPECT_EQ(line_scan::findByte(line.bytes.data(), '"', 46, 50), 50u);
    // A byte past the end of the line is not found.
    EXPECT_EQ(line_scan::findByte(line.bytes.data(), '"', 0, 30), 30u);
}

TEST(LineScan, ShortFoldsAndLiteralPairs) {
    CommandKey key;
    const std::string name = "Cursor_DOWN";
    std::array<unsigned char, 40> from{};
    std::copy(name.begin(), name.end(), from.begin());
    EXPECT_TRUE(line_scan::foldShort(from.data(), name.size(), key));
    EXPECT_EQ(std::string(key.bytes.begin(), key.bytes.begin() + 11), "cursor_down");
    // The same bytes were folded above as part of 11, so it is the length of 6 that is refused; a
    // caller has to test the result before using the key.
    EXPECT_FALSE(line_scan::foldShort(from.data(), 6, key));

    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
        // The values i * 7 + 1 differ across all 128 entries even after wrapping at 256, so a
        // shifted or swapped character is noticed.
        std::array<std::uint8_t, 128> characters{};
        for (std::size_t i = 0; i < characters.size(); ++i)
            characters[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::array<std::uint8_t, 260> out{};
        out.fill(0xEE);
        line_scan::writePairs(40, characters.data(), n, out.data());
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(out[2 * i], 40) << n;
            ASSERT_EQ(out[2 * i + 1], characters[i]) << n;
        }
        // With n at 0 this is the first byte of out, so nothing at all may be written; with 100 it
        // is byte 200.
        EXPECT_EQ(out[2 * n], 0xEE) << "nothing past the pairs, " << n;
    }
}

}  // namespace
}  // namespace olvx
