// The process around a run: closed standard descriptors, too little memory, and other runs on
// the same file at the same time.
#include <gtest/gtest.h>
#include <sys/file.h>

#include "e2e/safety_shell.h"

namespace olvx::e2e::safety {
namespace {

const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";

TEST(ClosedDescriptors, TheConsoleNeverGoesIntoTheOutputFile) {
    // Enough warnings that the console is written while the output file is open.
    TempDir dir;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "f1 Bogus\n";
    text += "f3 CursorUp\n";
    writeFile(dir.file("in.txt"), text);
    // A binary macro file of 580 records that each end in a cut-short Jump: one warning each.
    std::string binary = kMacroFileHeader;
    for (int i = 0; i < 580; ++i) binary += bytes({1, 0, 59 + i % 10, 0, 0, 0, 158});
    writeFile(dir.file("warn.mac"), binary);
    ASSERT_EQ(runShell(olvxCommand() + " expected.mac in.txt /B /A- /E32767", dir.path()).code, 0);
    ASSERT_EQ(runShell(olvxCommand() + " warn.mac expected.txt /T /A- /E32767", dir.path()).code,
              0);

    for (const char* closing : {"<&- >&-", ">&-", "<&- >&- 2>&-"}) {
        std::string olvx = olvxCommand();
        Ended ended = runShell(olvx + " out.mac in.txt /B /A- /E32767 " + closing, dir.path());
        EXPECT_EQ(ended.code, 0) << closing;
        EXPECT_EQ(readFile(dir.file("out.mac")), readFile(dir.file("expected.mac"))) << closing;
        ended = runShell(olvx + " warn.mac out.txt /T /A- /E32767 " + closing, dir.path());
        EXPECT_EQ(ended.code, 0) << closing;
        EXPECT_EQ(readFile(dir.file("out.txt")), readFile(dir.file("expected.txt"))) << closing;
    }
}

/// True when olvx runs at all under a generous address-space limit: a sanitizer build does not.
bool runsUnderAMemoryLimit(const TempDir& dir) {
    return runShell("ulimit -v 200000; exec " + olvxCommand() + " '?'", dir.path()).code == 0;
}

TEST(LowMemory, NeverAborts) {
    TempDir dir;
    if (!wrapperCommand().empty() || !runsUnderAMemoryLimit(dir))
        GTEST_SKIP() << "olvx does not run under a memory limit in this build";
    writeFile(dir.file("in.txt"), manyDefinitions(20));
    ASSERT_EQ(runShell(olvxCommand() + " expected.mac in.txt /B /A-", dir.path()).code, 0);
    int ran = 0;
    // From too little for the host's loader to more than enough, in steps of 16 KB.
    for (int limit = 2048; limit <= 4096; limit += 16) {
        std::remove(dir.file("out.mac").c_str());
        std::string script = "ulimit -v " + std::to_string(limit) + "; exec " + olvxCommand() +
                             " out.mac in.txt /B /A- 2>/dev/null";
        Ended ended = runShell(script, dir.path(), dir.file("console"));
        std::string shown = console(dir.file("console"));
        std::string where = std::to_string(limit) + " KB: " + shown;
        ASSERT_FALSE(ended.signalled) << where << " signal " << ended.code;
        if (ended.code == 127) {
            EXPECT_EQ(shown, "") << where;  // the host's loader could not start it
            continue;
        }
        ++ran;
        if (ended.code == 3) {
            EXPECT_EQ(shown, "Not enough memory") << where;
            EXPECT_FALSE(fileExists(dir.file("out.mac"))) << where;
        } else if (ended.code == 1) {
            EXPECT_NE(shown.find("OLVX Error:  Not enough memory.\a"), std::string::npos) << where;
            EXPECT_FALSE(fileExists(dir.file("out.mac"))) << where;
        } else {
            EXPECT_EQ(ended.code, 0) << where;
            EXPECT_EQ(readFile(dir.file("out.mac")), readFile(dir.file("expected.mac"))) << where;
        }
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << where;
    }
    EXPECT_GT(ran, 0);
}

TEST(Locks, AnAppendWaitsForTheLockOfAnother) {
    TempDir dir;
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    ASSERT_EQ(runShell(olvxCommand() + " in.mac in.txt /B /A-", dir.path()).code, 0);
    writeFile(dir.file("out.txt"), kOldText);
    // Not handed on to olvx, which would then hold the lock itself.
    int held = ::open(dir.file("out.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Background olvx({OLVX_BINARY, "in.mac", "out.txt", "/T", "/A"}, dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(olvx.running());
    EXPECT_EQ(readFile(dir.file("out.txt")), kOldText);
    ::close(held);
    EXPECT_EQ(olvx.wait().code, 0);
    EXPECT_EQ(readFile(dir.file("out.txt")), kOldText + "f1      CursorDown\r\n\r\n");
}

TEST(Locks, AppendsAtTheSameTimeAreEachWhole) {
    TempDir dir;
    writeFile(dir.file("in.txt"), manyDefinitions(500));
    ASSERT_EQ(runShell(olvxCommand() + " in.mac in.txt /B /A-", dir.path()).code, 0);
    ASSERT_EQ(runShell(olvxCommand() + " in.mac one.txt /T /A-", dir.path()).code, 0);
    writeFile(dir.file("one.txt"), "");
    ASSERT_EQ(runShell(olvxCommand() + " in.mac one.txt /T /A", dir.path()).code, 0);
    std::string block = readFile(dir.file("one.txt"));
    ASSERT_GT(block.size(), 8192u);  // more than one write each

    writeFile(dir.file("out.txt"), kOldText);
    constexpr int kRuns = 12;
    std::vector<std::unique_ptr<Background>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(std::make_unique<Background>(
            std::vector<std::string>{OLVX_BINARY, "in.mac", "out.txt", "/T", "/A"}, dir.path()));
    }
    for (auto& run : runs) EXPECT_EQ(run->wait().code, 0);
    std::string expected = kOldText;
    for (int i = 0; i < kRuns; ++i) expected += block;
    EXPECT_TRUE(readFile(dir.file("out.txt")) == expected);
}

}  // namespace
}  // namespace olvx::e2e::safety
