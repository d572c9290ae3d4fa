// The usage text, the banner and switch errors, as the console shows them.
#include <gtest/gtest.h>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

TEST(Usage, RequestedUsageIsBannerEmptyLineAndText) {
    for (const char* request : {"?", "/H", "-h", "?x", "/?"}) {
        RunResult r = runOlvx({request});
        EXPECT_EQ(r.console, banner() + usage() + "\r\n") << request;
        EXPECT_EQ(r.exitCode, 0) << request;
    }
}

TEST(Usage, UnknownSwitchIsReportedWithBellThenUsage) {
    RunResult r = runOlvx({"/X", "/Y"});
    EXPECT_EQ(r.console, banner() + "\r\nOLVX Error:  Unrecognized command switch 'X'\a\r\n" +
                             usage() + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST(Usage, NumberSwitchWithoutValueNamesTheSwitchAsWritten) {
    struct Case {
        const char* word;
        const char* message;
    } cases[] = {{"/w", "/W value not specified."},
                 {"-i", "-I value not specified."},
                 {"/E", "/E value not specified."},
                 {"/", "Unrecognized command switch ' '"}};
    for (const Case& c : cases) {
        RunResult r = runOlvx({"a.mac", c.word, "b.txt"});
        EXPECT_EQ(r.console,
                  banner() + "\r\nOLVX Error:  " + c.message + "\a\r\n" + usage() + "\r\n")
            << c.word;
        EXPECT_EQ(r.exitCode, 1);
    }
}

TEST(Usage, ClosedStandardInputCancelsTheFirstPrompt) {
    RunResult r = runOlvx({});
    EXPECT_EQ(r.console, banner() + "\r\nEnter Olvan 'binary' macro filename: \r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace olvx::e2e
