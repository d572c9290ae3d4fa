// Signals sent to a running olvx, and the ones its own writes bring (a closed console pipe,
// the file size limit): nothing half-written and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "e2e/safety_shell.h"

namespace olvx::e2e::safety {
namespace {

const std::string kOldBinary = macroFile({record(61, "\x06\x06")});
const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";

/// Starts `olvx out.mac fifo /B /A-`, feeds one definition through the FIFO and keeps it open,
/// so that olvx waits for more text with its output file open.
struct WaitingOnFifo {
    explicit WaitingOnFifo(const TempDir& dir)
        : run({OLVX_BINARY, "out.mac", "fifo", "/B", "/A-"}, dir.path()) {
        // Opening the FIFO for writing waits until olvx has opened it for reading.
        writer = ::open(dir.file("fifo").c_str(), O_WRONLY);
        const char line[] = "f1 CursorDown\n";
        if (writer >= 0) ::write(writer, line, sizeof line - 1);
    }
    ~WaitingOnFifo() {
        if (writer >= 0) ::close(writer);
    }
    Background run;
    int writer = -1;
};

TEST(StoppingSignals, RemoveTheTemporaryFileAndEndTheProgramByTheSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        TempDir dir;
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        writeFile(dir.file("out.mac"), kOldBinary);
        WaitingOnFifo olvx(dir);
        ASSERT_GE(olvx.writer, 0);
        // The temporary file exists once the output file is open.
        ASSERT_TRUE(waitFor([&] { return !temporariesIn(dir.path()).empty(); })) << signal;
        ::kill(olvx.run.pid(), signal);
        Ended ended = olvx.run.wait();
        EXPECT_TRUE(ended.signalled) << signal;
        EXPECT_EQ(ended.code, signal);
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << signal;
        EXPECT_EQ(readFile(dir.file("out.mac")), kOldBinary) << signal;
    }
}

TEST(StoppingSignals, LeaveAFileWrittenInPlaceAsItWas) {
    // A file with two names is rewritten in place: stopped before the end, it keeps every byte.
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    writeFile(dir.file("out.mac"), kOldBinary);
    ASSERT_EQ(::link(dir.file("out.mac").c_str(), dir.file("other.mac").c_str()), 0);
    WaitingOnFifo olvx(dir);
    ASSERT_GE(olvx.writer, 0);
    // Give it the time to read the definition; what is checked holds whenever the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(olvx.run.pid(), SIGINT);
    Ended ended = olvx.run.wait();
    EXPECT_TRUE(ended.signalled);
    EXPECT_EQ(ended.code, SIGINT);
    EXPECT_EQ(readFile(dir.file("other.mac")), kOldBinary);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

TEST(StoppingSignals, CutAnAppendBackToTheOldSize) {
    // The signal is sent by strace as olvx makes its second write to the text file: in the
    // middle of the append.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    TempDir dir;
    writeFile(dir.file("in.txt"), manyDefinitions(500));
    ASSERT_EQ(runShell(olvxCommand() + " in.mac in.txt /B /A-", dir.path()).code, 0);
    writeFile(dir.file("out.txt"), kOldText);
    std::string script =
        "exec strace -o /dev/null -e trace=write -e inject=write:signal=SIGINT:when=2 " +
        olvxCommand() + " in.mac out.txt /T /A";
    Ended ended = runShell(script, dir.path(), dir.file("console"));
    // strace ends by the signal that ended olvx.
    EXPECT_TRUE(ended.signalled);
    EXPECT_EQ(ended.code, SIGINT);
    EXPECT_EQ(readFile(dir.file("out.txt")), kOldText);

    // Without the signal the same append succeeds, and writes more than one block.
    ASSERT_EQ(runShell(olvxCommand() + " in.mac out.txt /T /A", dir.path()).code, 0);
    EXPECT_GT(readFile(dir.file("out.txt")).size(), kOldText.size() + 8192);
}

TEST(IgnoredSignals, AClosedConsolePipeDoesNotStopTheRun) {
    // Enough warnings that the console is written while the output file is open.
    TempDir dir;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "f1 Bogus\n";
    text += "f3 CursorUp\n";
    writeFile(dir.file("in.txt"), text);
    ASSERT_EQ(runShell(olvxCommand() + " expected.mac in.txt /B /A- /E32767", dir.path()).code, 0);
    writeFile(dir.file("out.mac"), kOldBinary);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);  // nobody reads the console
    std::string script =
        olvxCommand() + " out.mac in.txt /B /A- /E32767 >&" + std::to_string(pipeEnds[1]);
    Ended ended = runShell(script, dir.path());
    ::close(pipeEnds[1]);
    EXPECT_FALSE(ended.signalled) << "ended by signal " << ended.code;
    EXPECT_EQ(readFile(dir.file("out.mac")), readFile(dir.file("expected.mac")));
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

TEST(IgnoredSignals, TheFileSizeLimitIsAWriteErrorThatKeepsTheOldFile) {
    // sh counts the limit in blocks of 512 bytes: 1024 bytes, while the outputs are larger.
    TempDir dir;
    writeFile(dir.file("in.txt"), manyDefinitions(500));
    ASSERT_EQ(runShell(olvxCommand() + " in.mac in.txt /B /A-", dir.path()).code, 0);
    writeFile(dir.file("out.mac"), kOldBinary);
    writeFile(dir.file("out.txt"), kOldText);
    struct Case {
        const char* args;
        const char* output;
        const std::string& old;
    } cases[] = {{"out.mac in.txt /B /A-", "out.mac", kOldBinary},
                 {"in.mac out.txt /T /A-", "out.txt", kOldText},
                 {"in.mac out.txt /T /A", "out.txt", kOldText}};
    for (const Case& c : cases) {
        std::string script = "ulimit -f 2; exec " + olvxCommand() + " " + c.args;
        Ended ended = runShell(script, dir.path(), dir.file("console"));
        EXPECT_FALSE(ended.signalled) << c.args << ": ended by signal " << ended.code;
        EXPECT_EQ(ended.code, 1) << c.args;
        std::string shown = console(dir.file("console"));
        EXPECT_NE(shown.find("OLVX Error:  Error writing output file (File too large)\a\r\n"),
                  std::string::npos)
            << c.args << ": " << shown;
        EXPECT_EQ(readFile(dir.file(c.output)), c.old) << c.args;
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << c.args;
    }
}

}  // namespace
}  // namespace olvx::e2e::safety
