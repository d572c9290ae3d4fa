// Positions in UTF-16 and UTF-8 units, clamped to the text, and edits.
#include "document.h"

#include <gtest/gtest.h>

namespace olvx::lsp {
namespace {

// "é" is two bytes and one UTF-16 unit; the emoji is four bytes and two units.
const std::string kText =
    "a\xC3\xA9"
    "b\xF0\x9F\x98\x80"
    "c\r\nline2\n";

TEST(Document, CountsCharactersInTheNegotiatedUnits) {
    const Document utf16(kText);
    const Document utf8(kText, PositionEncoding::Utf8);
    struct Case {
        long long character;
        std::size_t utf16Offset;
        std::size_t utf8Offset;
    } cases[] = {
        // A position inside a character stands before it.
        {0, 0, 0}, {1, 1, 1}, {2, 3, 1}, {3, 4, 3}, {4, 4, 4},  {5, 8, 4},
        {6, 9, 4}, {7, 9, 4}, {8, 9, 8}, {9, 9, 9}, {99, 9, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16.offsetAt({0, c.character}), c.utf16Offset) << c.character;
        EXPECT_EQ(utf8.offsetAt({0, c.character}), c.utf8Offset) << c.character;
    }
    EXPECT_EQ(utf16.positionAt(0, 8), (Position{0, 5}));
    EXPECT_EQ(utf8.positionAt(0, 8), (Position{0, 8}));
}

TEST(Document, ClampsPositionsOutsideTheText) {
    const Document document(kText);
    EXPECT_EQ(document.offsetAt({-5, -5}), 0u);
    EXPECT_EQ(document.offsetAt({1, 2}), 13u);
    EXPECT_EQ(document.offsetAt({1, 1LL << 40}), 16u);
    EXPECT_EQ(document.offsetAt({2, 0}), kText.size());
    EXPECT_EQ(document.offsetAt({1LL << 40, 3}), kText.size());
    EXPECT_EQ(document.positionAt(99, 99), (Position{2, 0}));
    EXPECT_EQ(document.line(0),
              "a\xC3\xA9"
              "b\xF0\x9F\x98\x80"
              "c");
    EXPECT_EQ(document.line(7), "");
}

TEST(Document, ReplacesRangesGivenInEitherOrder) {
    Document document("f1 CursorUp\n   CursorDown\n");
    document.replace({0, 3}, {0, 11}, "BegLine");
    EXPECT_EQ(document.text(), "f1 BegLine\n   CursorDown\n");
    document.replace({1, 13}, {0, 10}, "");
    EXPECT_EQ(document.text(), "f1 BegLine\n");
    document.replace({5, 0}, {9, 9}, "f2 Copy");
    EXPECT_EQ(document.text(), "f1 BegLine\nf2 Copy");
    EXPECT_EQ(document.lineCount(), 2u);
}

}  // namespace
}  // namespace olvx::lsp
