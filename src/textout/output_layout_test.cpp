// Tests of the line model of text output: normalising the settings, padding,
// quotes and line breaks, byte for byte.
#include "textout/output_layout.h"

#include <gtest/gtest.h>

#include "textout/textout_test_support.h"

namespace olvx {
namespace {

using textout_test::MemoryRun;

TEST(OutputLayout, NormaliseIndent) {
    struct Case {
        std::int16_t indent;
        std::int16_t padColumn;
    } cases[] = {{1, 0},  {2, 1},   {9, 8},      {60, 59},    {61, 13},
                 {0, 13}, {-5, 13}, {32767, 13}, {-32768, 13}};
    for (const Case& c : cases) {
        Settings s;
        s.indent = c.indent;
        OutputLayout layout;
        normaliseLayout(s, layout);
        EXPECT_EQ(layout.padColumn, c.padColumn) << c.indent;
        EXPECT_EQ(s.indent, c.padColumn) << c.indent;
    }
}

TEST(OutputLayout, NormaliseWidthContinuationAndQuote) {
    struct Case {
        std::int16_t width;
        bool continuation;
        bool doubleQuotes;
        std::int16_t lineWidth;
        std::int16_t usableWidth;
        char quote;
    } cases[] = {
        {80, false, true, 80, 80, '"'},         {80, true, true, 80, 78, '"'},
        {1000, false, false, 1000, 1000, '\''}, {1001, false, true, 1000, 1000, '"'},
        {1500, true, true, 1000, 998, '"'},     {0, false, true, 0, 0, '"'},
        {-7, true, false, -7, -9, '\''},        {1, true, true, 1, -1, '"'},
    };
    for (const Case& c : cases) {
        Settings s;
        s.lineWidth = c.width;
        s.continuation = c.continuation;
        s.doubleQuotes = c.doubleQuotes;
        OutputLayout layout;
        layout.stringOpen = true;
        normaliseLayout(s, layout);
        EXPECT_EQ(s.lineWidth, c.lineWidth) << c.width;
        EXPECT_EQ(layout.usableWidth, c.usableWidth) << c.width;
        EXPECT_EQ(layout.continuation, c.continuation);
        EXPECT_EQ(layout.quote, c.quote);
        EXPECT_FALSE(layout.stringOpen);
    }
}

struct LayoutTest : ::testing::Test {
    MemoryRun run;
    Settings& s = run.ctx.settings;
    OutputLayout layout;

    LayoutTest() { normaliseLayout(s, layout); }
    void at(std::uint16_t line, std::uint16_t column) {
        s.currentLine = line;
        s.currentColumn = column;
    }
};

TEST_F(LayoutTest, PadToIndentFillsUpToThePadColumn) {
    at(1, 3);
    padToIndent(run.ctx, layout);
    EXPECT_EQ(run.text(), "     ");
    EXPECT_EQ(s.currentColumn, 8);
    padToIndent(run.ctx, layout);  // at the pad column: nothing
    at(1, 20);
    padToIndent(run.ctx, layout);  // past it: nothing
    EXPECT_EQ(run.text(), "     ");
    EXPECT_EQ(s.currentColumn, 20);
}

TEST_F(LayoutTest, PadToIndentWritesNothingOnceTheRunFailed) {
    s.runIsGood = false;
    at(1, 1);
    padToIndent(run.ctx, layout);
    EXPECT_EQ(run.text(), "");
    EXPECT_EQ(s.currentColumn, 1);
}

TEST_F(LayoutTest, WriteQuoteAdvancesAndLeavesTheStringFlag) {
    at(1, 5);
    writeQuote(run.ctx, layout);
    EXPECT_FALSE(layout.stringOpen);
    layout.quote = '\'';
    writeQuote(run.ctx, layout);
    EXPECT_EQ(run.text(), "\"'");
    EXPECT_EQ(s.currentColumn, 7);
}

TEST_F(LayoutTest, ItemsThatFitOrStartTheLineAreNotBroken) {
    at(4, 70);
    breakIfNoRoom(run.ctx, layout, 10);  // 70 + 10 <= 80
    at(4, 8);
    breakIfNoRoom(run.ctx, layout, 500);  // nothing but indent on the line yet
    EXPECT_EQ(run.text(), "");
    EXPECT_EQ(s.currentLine, 4);
    EXPECT_EQ(s.currentColumn, 8);
}

TEST_F(LayoutTest, BreakEndsTheLineAndPads) {
    at(4, 71);
    breakIfNoRoom(run.ctx, layout, 10);
    EXPECT_EQ(run.text(), "\r\n       ");  // the item's own blank will make it 8
    EXPECT_EQ(s.currentLine, 5);
    EXPECT_EQ(s.currentColumn, 8);
}

TEST_F(LayoutTest, BreakInAStringWithContinuationMarks) {
    s.continuation = true;
    s.indent = 5;
    normaliseLayout(s, layout);
    layout.stringOpen = true;
    at(2, 76);
    breakIfNoRoom(run.ctx, layout, 3);  // 76 + 3 > 78
    EXPECT_EQ(run.text(), "\" &\r\n    \"");
    EXPECT_TRUE(layout.stringOpen);
    EXPECT_EQ(s.currentLine, 3);
    EXPECT_EQ(s.currentColumn, 6);  // 3 indent blanks, the blank and the quote
}

TEST_F(LayoutTest, PadColumnZeroNeverPads) {
    s.indent = 1;
    s.lineWidth = 0;
    normaliseLayout(s, layout);
    at(1, 2);
    breakIfNoRoom(run.ctx, layout, 1);  // no item fits a width of 0
    EXPECT_EQ(run.text(), "\r\n");
    EXPECT_EQ(s.currentColumn, 1);
    breakIfNoRoom(run.ctx, layout, 1);  // column 1 lies past pad column 0
    EXPECT_EQ(run.text(), "\r\n\r\n");
    EXPECT_EQ(s.currentLine, 3);
}

TEST_F(LayoutTest, BreakAfterTheRunFailedEndsTheLineButPadsNothing) {
    s.runIsGood = false;
    layout.stringOpen = true;
    at(9, 79);
    breakIfNoRoom(run.ctx, layout, 2);
    EXPECT_EQ(run.text(), "\"\r\n \"");
    EXPECT_EQ(s.currentColumn, 3);
}

TEST_F(LayoutTest, ItemsAndRawText) {
    at(1, 1);
    writeRaw(run.ctx, "f1");
    writeItem(run.ctx, "CursorUp");
    EXPECT_EQ(run.text(), "f1 CursorUp");
    EXPECT_EQ(s.currentColumn, 12);
    s.runIsGood = false;
    writeItem(run.ctx, "Skipped");  // not written, but counted
    EXPECT_EQ(run.text(), "f1 CursorUp");
    EXPECT_EQ(s.currentColumn, 20);
}

TEST_F(LayoutTest, FailedWriteIsReportedOnce) {
    run.platform.failMemoryWriteAt = 1;
    at(1, 60);
    writeItem(run.ctx, std::string(5000, 'x'));  // longer than the stream buffer
    EXPECT_FALSE(s.runIsGood);
    writeQuote(run.ctx, layout);
    breakIfNoRoom(run.ctx, layout, 40);
    EXPECT_EQ(run.console(), "\r\nOLVX Error:  Error writing output file\a");
    EXPECT_EQ(s.exitCode, 1);
}

}  // namespace
}  // namespace olvx
