// The console form of messages, the warning limit and the file-failure check.
#include "diag/reporter.h"

#include <gtest/gtest.h>

#include "fileio/io_status.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

struct ReporterTest : ::testing::Test {
    testing::TestPlatform platform;
    RunContext ctx{platform};
    ReporterTest() { ctx.settings.messagePrefix = "OLVX"; }
    std::string console() {
        ctx.console.flush();
        return platform.console;
    }
    void warnTimes(int n) {
        for (int i = 0; i < n; ++i) reportMessage(ctx, MessageKind::Warning, "w", 0, 0);
    }
};

TEST_F(ReporterTest, PositionIsShownUnlessBothAreZero) {
    reportMessage(ctx, MessageKind::Warning, "Unknown key <zz> skipped.", 12, 5);
    reportMessage(ctx, MessageKind::Warning, "at line 0", 0, 1);
    reportMessage(ctx, MessageKind::Error, "Macro too long!", 0, 0);
    reportMessage(ctx, MessageKind::Warning, "big", 65535, 1000);
    EXPECT_EQ(console(),
              "\r\nOLVX Warning (12,5):  Unknown key <zz> skipped."
              "\r\nOLVX Warning (0,1):  at line 0"
              "\r\nOLVX Error:  Macro too long!\a"
              "\r\nOLVX Warning (65535,1000):  big");
    EXPECT_EQ(ctx.settings.exitCode, 1);
    EXPECT_FALSE(ctx.settings.runIsGood);
}

TEST_F(ReporterTest, WarningsAloneKeepTheRunGood) {
    warnTimes(3);
    EXPECT_EQ(ctx.settings.exitCode, 0);
    EXPECT_TRUE(ctx.settings.runIsGood);
    EXPECT_EQ(ctx.settings.warningCount, 3);
}

TEST_F(ReporterTest, LimitZeroCancelsAtTheFirstWarning) {
    ctx.settings.warningLimit = 0;
    warnTimes(3);
    EXPECT_EQ(console(), "\r\nOLVX Warning:  w\r\nOLVX Error:  Too many errors.  Cancelling!\a");
    EXPECT_EQ(ctx.settings.exitCode, 1);
    EXPECT_FALSE(ctx.settings.runIsGood);
}

TEST_F(ReporterTest, NegativeLimitDropsEveryWarning) {
    ctx.settings.warningLimit = -1;
    warnTimes(100);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(ctx.settings.warningCount, 0);
    EXPECT_TRUE(ctx.settings.runIsGood);
    EXPECT_EQ(ctx.settings.exitCode, 0);
}

TEST_F(ReporterTest, DefaultLimitWritesTwentyOneThenCancelsAndErrorsStillShow) {
    warnTimes(25);
    reportMessage(ctx, MessageKind::Error, "late", 3, 4);
    std::string expected;
    for (int i = 0; i < 21; ++i) expected += "\r\nOLVX Warning:  w";
    expected += "\r\nOLVX Error:  Too many errors.  Cancelling!\a";
    expected += "\r\nOLVX Error (3,4):  late\a";
    EXPECT_EQ(console(), expected);
    EXPECT_EQ(ctx.settings.exitCode, 1);
}

TEST_F(ReporterTest, HighestLimitNeverWrapsTheCount) {
    ctx.settings.warningLimit = 32767;
    ctx.settings.warningCount = 32766;
    warnTimes(3);
    EXPECT_EQ(ctx.settings.warningCount, 32767);
    EXPECT_TRUE(ctx.settings.runIsGood);
}

TEST_F(ReporterTest, CheckIoReportsOneFailureOnceAndIgnoresEndOfFile) {
    ctx.ioStatus = IoEndOfFile;
    checkIo(ctx, false);
    EXPECT_TRUE(ctx.settings.runIsGood);
    EXPECT_EQ(console(), "");

    ctx.ioStatus = IoShortWrite;
    checkIo(ctx, true);
    checkIo(ctx, false);
    EXPECT_EQ(console(), "\r\nOLVX Error:  Error writing output file\a");
    EXPECT_FALSE(ctx.settings.runIsGood);
    EXPECT_EQ(ctx.ioStatus, IoShortWrite);
}

TEST_F(ReporterTest, CheckIoForReadingNamesTheInput) {
    ctx.ioStatus = 5;
    checkIo(ctx, false);
    EXPECT_EQ(console(), "\r\nOLVX Error:  Error reading input file\a");
}

TEST(MessagePrefix, LongNameIsNotTaken) {
    Settings s;
    setMessagePrefix(s, "OLVX");
    setMessagePrefix(s, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(s.messagePrefix, "OLVX");
    setMessagePrefix(s, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(s.messagePrefix, "ABCDEFGHIJKLMNOP");
}

}  // namespace
}  // namespace olvx
