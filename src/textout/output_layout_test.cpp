// Tests of the line model of text output: normalising the options, padding,
// quotes and line breaks, byte for byte.
#include "textout/output_layout.h"

#include <gtest/gtest.h>

#include "textout/textout_test_support.h"

namespace olvx {
namespace {

using textout_test::MemoryRun;

// Each row gives an indent switch value and the pad column it must lead to. 60 is the last value
// taken as it stands (59), while 61 and 0 lie just outside and give 13. With -32768, one less no
// longer fits in 16 bits, and it must still end at the fallback.
TEST(OutputLayout, NormaliseIndent) {
    struct Case {
        std::int16_t indent;
        std::int16_t padColumn;
    } cases[] = {{1, 0},  {2, 1},   {9, 8},      {60, 59},    {61, 13},
                 {0, 13}, {-5, 13}, {32767, 13}, {-32768, 13}};
    for (const Case& c : cases) {
        LayoutOptions options;
        options.indent = c.indent;
        OutputLayout layout = normaliseLayout(options);
        EXPECT_EQ(layout.padColumn, c.padColumn) << c.indent;
    }
}

// The width is capped before the continuation room comes off, so 1500 with marks gives 1000 - 2 =
// 998 and not 1000. The rows for 0, 1 and -7 pin that a small width is passed on as it is, even
// when the usable width turns negative.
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
        LayoutOptions options;
        options.lineWidth = c.width;
        options.continuation = c.continuation;
        options.doubleQuotes = c.doubleQuotes;
        OutputLayout layout = normaliseLayout(options);
        EXPECT_EQ(layout.usableWidth, c.usableWidth) << c.width;
        EXPECT_EQ(layout.continuation, c.continuation);
        EXPECT_EQ(layout.quote, c.quote);
        EXPECT_FALSE(layout.stringOpen);
    }
}

// Fixture over a fresh run whose sink never fills unless a test lowers its room. The references
// are bound to parts of `run`, so `run` must stay declared before them.
struct LayoutTest : ::testing::Test {
    MemoryRun run;
    TextOutput& out = run.out;
    OutputLayout& layout = run.out.layout;
    LayoutOptions options;

    // Moves only the recorded place and writes nothing, so a test can stand near the end of a line
    // without filling it. The text seen later therefore holds just what the calls under test
    // wrote.
    void at(std::uint16_t line, std::uint16_t column) { out.at = {line, column}; }
    // Replaces the whole layout, `stringOpen` included, so a test that needs an open string sets
    // the flag after this call.
    void relayout() { layout = normaliseLayout(options); }
};

TEST_F(LayoutTest, PadToIndentFillsUpToThePadColumn) {
    at(1, 3);
    padToIndent(out);
    // From column 3 to pad column 8 takes five blanks. text() flushes the line into the sink and
    // returns everything so far, so the later check sees these same five blanks again.
    EXPECT_EQ(run.text(), "     ");
    EXPECT_EQ(out.at.column, 8);
    padToIndent(out);  // at the pad column: nothing
    at(1, 20);
    padToIndent(out);  // past it: nothing
    EXPECT_EQ(run.text(), "     ");
    EXPECT_EQ(out.at.column, 20);
}

TEST_F(LayoutTest, PadToIndentWritesNothingOnceTheRunFailed) {
    run.reporter.stopRun();
    at(1, 1);
    padToIndent(out);
    EXPECT_EQ(run.text(), "");
    EXPECT_EQ(out.at.column, 1);
}

// The flag belongs to the string's writer. If writeQuote changed it, the quotes that a line break
// adds to close and reopen a string would lose track of the open string.
TEST_F(LayoutTest, WriteQuoteAdvancesAndLeavesTheStringFlag) {
    at(1, 5);
    writeQuote(out);
    EXPECT_FALSE(layout.stringOpen);
    layout.quote = '\'';
    writeQuote(out);
    EXPECT_EQ(run.text(), "\"'");
    EXPECT_EQ(out.at.column, 7);
}

TEST_F(LayoutTest, ItemsThatFitOrStartTheLineAreNotBroken) {
    at(4, 70);
    breakIfNoRoom(out, 10);  // 70 + 10 <= 80
    at(4, 8);
    breakIfNoRoom(out, 500);  // nothing but indent on the line yet
    EXPECT_EQ(run.text(), "");
    EXPECT_EQ(out.at.line, 4);
    EXPECT_EQ(out.at.column, 8);
}

TEST_F(LayoutTest, BreakEndsTheLineAndPads) {
    // One column further than the case that just fits: 71 + 10 = 81 is over 80, and column 71 is
    // past the pad column, so both tests in breakIfNoRoom let the break happen.
    at(4, 71);
    breakIfNoRoom(out, 10);
    EXPECT_EQ(run.text(), "\r\n       ");  // the item's own blank will make it 8
    EXPECT_EQ(out.at.line, 5);
    EXPECT_EQ(out.at.column, 8);
}

// The string is closed before the mark, since " &" would otherwise become part of the string's
// text. Indent 5 gives pad column 4, and the marks bring the usable width from 80 down to 78.
TEST_F(LayoutTest, BreakInAStringWithContinuationMarks) {
    options.continuation = true;
    options.indent = 5;
    relayout();
    layout.stringOpen = true;
    at(2, 76);
    breakIfNoRoom(out, 3);  // 76 + 3 > 78
    EXPECT_EQ(run.text(), "\" &\r\n    \"");
    EXPECT_TRUE(layout.stringOpen);
    EXPECT_EQ(out.at.line, 3);
    EXPECT_EQ(out.at.column, 6);  // 3 indent blanks, the blank and the quote
}

// The test for a line that holds only its indent compares the column with the pad column. Columns
// start at 1, so with pad column 0 it cannot hold back a break, even on an empty line.
TEST_F(LayoutTest, PadColumnZeroNeverPads) {
    options.indent = 1;
    options.lineWidth = 0;
    relayout();
    at(1, 2);
    breakIfNoRoom(out, 1);  // no item fits a width of 0
    EXPECT_EQ(run.text(), "\r\n");
    EXPECT_EQ(out.at.column, 1);
    breakIfNoRoom(out, 1);  // column 1 lies past pad column 0
    EXPECT_EQ(run.text(), "\r\n\r\n");
    EXPECT_EQ(out.at.line, 3);
}

// Only the padding depends on the run being good. The closing quote, line end, blank and opening
// quote are still written, which leaves the column at 1 + 2 = 3.
TEST_F(LayoutTest, BreakAfterTheRunFailedEndsTheLineButPadsNothing) {
    run.reporter.stopRun();
    layout.stringOpen = true;
    at(9, 79);
    breakIfNoRoom(out, 2);
    EXPECT_EQ(run.text(), "\"\r\n \"");
    EXPECT_EQ(out.at.column, 3);
}

TEST_F(LayoutTest, ItemsAndRawText) {
    at(1, 1);
    writeRaw(out, "f1");
    writeItem(out, "CursorUp");
    EXPECT_EQ(run.text(), "f1 CursorUp");
    // 1 + 2 for "f1", then 8 + 1 for the item and its blank, makes 12. The skipped item adds 7 + 1
    // and gives 20.
    EXPECT_EQ(out.at.column, 12);
    run.reporter.stopRun();
    writeItem(out, "Skipped");  // not written, but counted
    EXPECT_EQ(run.text(), "f1 CursorUp");
    EXPECT_EQ(out.at.column, 20);
}

TEST_F(LayoutTest, FailedWriteIsReportedOnce) {
    run.sink.room = 0;
    at(1, 60);
    // The item is longer than the 4096-byte line buffer, so it reaches the full sink during this
    // call. A short item would wait in the buffer and the failure would show only at a later
    // flush.
    writeItem(out, std::string(5000, 'x'));
    EXPECT_FALSE(run.reporter.runIsGood());
    writeQuote(out);
    // The column is far past the width by now, so this breaks the line and sends text to the
    // failing sink again, which must not add a second message.
    breakIfNoRoom(out, 40);
    EXPECT_EQ(run.console(), "\r\nOLVX Error:  Error writing output file\a");
    EXPECT_EQ(run.reporter.exitCode(), 1);
}

}  // namespace
}  // namespace olvx
