// The console form of messages, the warning limit, and failures told once.
#include "diag/reporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvx {
namespace {

/// Keeps the console form of every message, and counts progress steps.
struct FormSink : DiagnosticSink {
    std::string text;
    int steps = 0;
    void report(const Message& m) override {
        writeMessageForm(m, [this](std::string_view piece) { text.append(piece); });
    }
    void progress() override { ++steps; }
};

struct ReporterTest : ::testing::Test {
    FormSink sink;
    // Declared after the sink, whose address it keeps, so that the sink is built first and
    // destroyed last.
    Reporter reporter{sink};
    ReporterTest() { reporter.setPrefix("OLVX"); }
    void warnTimes(int n) {
        for (int i = 0; i < n; ++i) reporter.warning("w", {});
    }
};

TEST_F(ReporterTest, PositionIsShownUnlessBothAreZero) {
    reporter.warning("Unknown key <zz> skipped.", {12, 5});
    // One coordinate that is not 0 is enough for the place to be shown.
    reporter.warning("at line 0", {0, 1});
    reporter.error("Macro too long!");
    // The error before it has stopped the run, yet warnings are still shown: only the limit
    // silences them. 65535 is the highest line a Position holds.
    reporter.warning("big", {65535, 1000});
    EXPECT_EQ(sink.text,
              "\r\nOLVX Warning (12,5):  Unknown key <zz> skipped."
              "\r\nOLVX Warning (0,1):  at line 0"
              "\r\nOLVX Error:  Macro too long!\a"
              "\r\nOLVX Warning (65535,1000):  big");
    EXPECT_EQ(reporter.exitCode(), 1);
    EXPECT_FALSE(reporter.runIsGood());
}

TEST_F(ReporterTest, WarningsAloneKeepTheRunGood) {
    warnTimes(3);
    EXPECT_EQ(reporter.exitCode(), 0);
    EXPECT_TRUE(reporter.runIsGood());
    EXPECT_EQ(reporter.warningCount(), 3);
}

TEST_F(ReporterTest, LimitZeroCancelsAtTheFirstWarning) {
    reporter.setWarningLimit(0);
    // The first warning makes the count 1, which is past 0, so the error follows at once; the
    // other two are dropped.
    warnTimes(3);
    EXPECT_EQ(sink.text, "\r\nOLVX Warning:  w\r\nOLVX Error:  Too many errors.  Cancelling!\a");
    EXPECT_EQ(reporter.exitCode(), 1);
    EXPECT_FALSE(reporter.runIsGood());
}

TEST_F(ReporterTest, NegativeLimitDropsEveryWarning) {
    reporter.setWarningLimit(-1);
    // A count of 0 is already past -1, so no warning gets as far as being counted, and the
    // cancelling error, which follows only a counted warning, never comes.
    warnTimes(100);
    EXPECT_EQ(sink.text, "");
    EXPECT_EQ(reporter.warningCount(), 0);
    EXPECT_TRUE(reporter.runIsGood());
    EXPECT_EQ(reporter.exitCode(), 0);
}

TEST_F(ReporterTest, DefaultLimitWritesTwentyOneThenCancelsAndErrorsStillShow) {
    // The default limit has to be 20 for this: the 21st warning is shown while the count is 20,
    // then passes the limit, and the last four are dropped.
    warnTimes(25);
    // Errors are not held back by the limit, even after the cancelling one.
    reporter.error("late", {3, 4});
    std::string expected;
    for (int i = 0; i < 21; ++i) expected += "\r\nOLVX Warning:  w";
    expected += "\r\nOLVX Error:  Too many errors.  Cancelling!\a";
    expected += "\r\nOLVX Error (3,4):  late\a";
    EXPECT_EQ(sink.text, expected);
    EXPECT_EQ(reporter.exitCode(), 1);
}

TEST_F(ReporterTest, HighestLimitNeverWrapsTheCount) {
    reporter.setWarningLimit(32767);
    // Two more than the count can hold: the last two are shown but leave it at 32767, which never
    // exceeds the limit, so nothing cancels the run.
    warnTimes(32769);
    EXPECT_EQ(reporter.warningCount(), 32767);
    EXPECT_TRUE(reporter.runIsGood());
}

TEST_F(ReporterTest, AFailureIsToldOnceAndStopsTheRun) {
    reporter.failure("Error writing output file");
    // The first failure has cleared the run-is-good flag, so this one adds no message.
    reporter.failure("Error reading input file");
    EXPECT_EQ(sink.text, "\r\nOLVX Error:  Error writing output file\a");
    EXPECT_FALSE(reporter.runIsGood());
    EXPECT_EQ(reporter.exitCode(), 1);
}

TEST_F(ReporterTest, StoppingTheRunShowsNothingAndKeepsTheExitCode) {
    reporter.stopRun();
    reporter.progress();
    EXPECT_FALSE(reporter.runIsGood());
    // Only a reported error sets the exit code, so a stopped run can still end with 0.
    EXPECT_EQ(reporter.exitCode(), 0);
    EXPECT_EQ(sink.text, "");
    EXPECT_EQ(sink.steps, 1);
}

TEST(MessagePrefix, LongNameIsNotTaken) {
    FormSink sink;
    Reporter reporter(sink);
    reporter.setPrefix("OLVX");
    // 17 characters, one too many; the 16 below just fit.
    reporter.setPrefix("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(reporter.prefix(), "OLVX");
    reporter.setPrefix("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(reporter.prefix(), "ABCDEFGHIJKLMNOP");
}

}  // namespace
}  // namespace olvx
