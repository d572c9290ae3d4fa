// The usage text, the banner and switch errors, as the console shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

// Asking for usage counts as success, so the exit code is 0, while the same text after a switch
// error comes with 1.
TEST(Usage, RequestedUsageIsBannerEmptyLineAndText) {
    for (const char* request : {"?", "/H", "-h", "?x", "/?"}) {
        RunResult r = runOlvx({request});
        EXPECT_EQ(r.console, banner() + usage() + "\r\n") << request;
        EXPECT_EQ(r.exitCode, 0) << request;
    }
}

// Both switches are unknown but only X is reported: the first error ends the run.
TEST(Usage, UnknownSwitchIsReportedWithBellThenUsage) {
    RunResult r = runOlvx({"/X", "/Y"});
    EXPECT_EQ(r.console, banner() + "\r\nOLVX Error:  Unrecognized command switch 'X'\a\r\n" +
                             usage() + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
}

// The message keeps the slash or dash that was typed but shows the letter in upper case, so "/w"
// is reported as "/W" and "-i" as "-I". A lone slash has no letter, and a space stands in its
// place.
TEST(Usage, NumberSwitchWithoutValueNamesTheSwitchAsWritten) {
    struct Case {
        const char* word;
        const char* message;
    } cases[] = {{"/w", "/W value not specified."},
                 {"-i", "-I value not specified."},
                 {"/E", "/E value not specified."},
                 {"/", "Unrecognized command switch ' '"}};
    for (const Case& c : cases) {
        // The switch stands between two file names to show that the word after it, b.txt, is not
        // taken as its value.
        RunResult r = runOlvx({"a.mac", c.word, "b.txt"});
        EXPECT_EQ(r.console,
                  banner() + "\r\nOLVX Error:  " + c.message + "\a\r\n" + usage() + "\r\n")
            << c.word;
        EXPECT_EQ(r.exitCode, 1);
    }
}

// End of input at a prompt is a quiet cancel: no error message, no usage text and exit code 0.
TEST(Usage, ClosedStandardInputCancelsTheFirstPrompt) {
    RunResult r = runOlvx({});
    EXPECT_EQ(r.console, banner() + "\r\nEnter Olvan 'binary' macro filename: \r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Usage, EveryConsoleLineOfAClassicRunGoesToStandardOutput) {
    if (testingWindowsProgram()) GTEST_SKIP() << "wine writes its own lines to standard error";
    TempDir dir;
    writeFile(dir.file("good.txt"), "f1 CursorDown Bogus\n");
    writeFile(dir.file("bad.txt"), "f1 isCurrChar 'ab'\n");
    writeFile(dir.file("a.mac"), macroFile({record(59, "\x9E")}));  // a jump cut short
    const std::vector<std::vector<std::string>> runs = {
        {"?"},
        {"/X"},
        {dir.file("out.mac"), dir.file("good.txt"), "/B", "/A-"},
        {dir.file("out.mac"), dir.file("bad.txt"), "/B", "/A-"},
        {dir.file("a.mac"), dir.file("out.txt"), "/T", "/A-"},
        {dir.file("missing.mac"), dir.file("out.txt"), "/T", "/A-"},
    };
    // Exit codes are left unchecked because the list mixes different kinds of run; only where the
    // output goes matters here.
    for (const auto& args : runs) {
        RunResult r = runOlvx(args);
        EXPECT_EQ(r.errors, "") << args[0];
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the console output begins with the banner.
        EXPECT_EQ(r.console.rfind(banner(), 0), 0u) << args[0] << r.console;
    }
}

}  // namespace
}  // namespace olvx::e2e
