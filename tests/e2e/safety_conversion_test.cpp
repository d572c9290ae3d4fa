// What a run may write, and where: hostile names kept out of the text and the terminal, no
// file of the other kind replaced, appends that begin a line, a binary file that grew since
// it was looked at, the records a failed compile leaves, and binary appends at the same time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/safety_shell.h"
#include "olvx/olvx.h"

namespace olvx::e2e::safety {
namespace {

const std::string kHeader = kMacroFileHeader;
/// f1 CursorDown, f2 CursorUp.
const std::string kTwoMacros = kHeader + bytes({1, 0, 59, 0, 0, 0, 3, 1, 0, 60, 0, 0, 0, 6});
const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string lineWith(const std::string& text, const std::string& part) {
    std::size_t at = text.find(part);
    if (at == std::string::npos) return {};
    std::size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, text.find('\r', at) - start);
}

TEST(HostileNames, ControlCharactersAreShownAsQuestionMarks) {
    TempDir dir;
    // A line feed would start a live definition in the header comment; ESC and BEL would reach
    // the terminal.
    const std::string evil = "evil\nf1 DelLine\n\x1b[2J\a\x7f.mac";
    const std::string shown = "evil?f1 DelLine??[2J??.mac";
    writeFile(dir.file(evil), kTwoMacros);

    RunResult run = runOlvx({evil, "out.txt", "/T", "/A-"}, {"", dir.path(), {}});
    EXPECT_EQ(run.exitCode, 0) << run.console;
    std::string text = readFile(dir.file("out.txt"));
    EXPECT_EQ(text.substr(0, text.find("\r\n*\r\n") + 5),
              "*\r\n* Converted by OLVX from: " + dir.file(shown) + "\r\n*\r\n");
    // Compiled again, the text gives the two macros and nothing from the name.
    EXPECT_EQ(runOlvx({"again.mac", "out.txt", "/B", "/A-"}, {"", dir.path(), {}}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("again.mac")), kTwoMacros);

    // The library names the file in the same way.
    TextOptions options;
    options.sourceName = dir.file(evil);
    EXPECT_EQ(
        writeText(std::vector<std::uint8_t>(kTwoMacros.begin(), kTwoMacros.end()), options).text,
        text);

    // Messages show the name the same way: a missing input, a file that fails the checks.
    writeFile(dir.file("bad\x1b]0;x\a.mac"), "not a macro file");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"gone\n\x1b[31m.mac", "out.txt", "/T", "/A-"},
         "Input file " + dir.file("gone??[31m.mac") + " does not exist.\a"},
        {{"bad\x1b]0;x\a.mac", "out.txt", "/T", "/A-"},
         dir.file("bad?]0;x?.mac") + " is not a valid Olvan binary macro file.\a"},
    };
    for (const Case& c : cases) {
        run = runOlvx(c.args, {"", dir.path(), {}});
        EXPECT_EQ(run.exitCode, 1) << run.console;
        EXPECT_TRUE(contains(run.console, "OLVX Error:  " + c.message)) << run.console;
        EXPECT_FALSE(contains(run.console, "\x1b")) << run.console;
    }
}

TEST(OtherKindOfFile, IsNeverReplaced) {
    TempDir dir;
    writeFile(dir.file("in.mac"), kTwoMacros);
    writeFile(dir.file("in.txt"), "f3 CursorLeft\n");
    const std::string kNotText = " is not a text macro file; not replaced.\a";
    const std::string kNotBinary = " is not a binary macro file; not replaced.\a";
    struct Case {
        std::string old;  ///< the output file before the run
        std::vector<std::string> args;
        std::string message;  ///< empty: the run replaces or appends to the file
    } cases[] = {
        // The shell made `olvx *.mac all.txt /T` of `olvx a.mac b.mac all.txt /T`.
        {kTwoMacros, {"in.mac", "out", "/T", "/A-"}, kNotText},
        {kTwoMacros, {"in.mac", "out", "/T", "/A"}, kNotText},
        {bytes({0xFF, 0xFF, 'T', 'A', 'K'}), {"in.mac", "out", "/T", "/A-"}, kNotText},
        // `olvx src.txt src.mac /B`: the text source would be replaced by a header.
        {kOldText, {"out", "in.txt", "/B", "/A-"}, kNotBinary},
        {"1234567", {"out", "in.txt", "/B", "/A-"}, kNotBinary},
        // Shorter than a header: no file of either kind to lose.
        {"123456", {"out", "in.txt", "/B", "/A-"}, ""},
        {"", {"out", "in.txt", "/B", "/A-"}, ""},
        {kTwoMacros, {"out", "in.txt", "/B", "/A-"}, ""},
        {kOldText, {"in.mac", "out", "/T", "/A-"}, ""},
        {"", {"in.mac", "out", "/T", "/A"}, ""},
    };
    for (const Case& c : cases) {
        std::string what = c.args[2] + " " + c.args[3] + " over " + c.old;
        writeFile(dir.file("out"), c.old);
        RunResult run = runOlvx(c.args, {"", dir.path(), {}});
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << what << run.console;
            EXPECT_NE(readFile(dir.file("out")), c.old) << what;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(contains(run.console, "OLVX Error:  Output file ")) << what << run.console;
        EXPECT_TRUE(contains(run.console, "out" + c.message)) << what << run.console;
        EXPECT_EQ(readFile(dir.file("out")), c.old) << what;
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << what;
    }
}

TEST(AppendedText, AfterALastLineWithoutALineFeedBeginsALineOfItsOwn) {
    TempDir dir;
    writeFile(dir.file("in.mac"), kTwoMacros);
    writeFile(dir.file("empty.mac"), kHeader);
    const std::string kAppended = "f1      CursorDown\r\n\r\nf2      CursorUp\r\n\r\n";
    struct Case {
        std::string old;
        std::string binary;
        std::string expected;
    } cases[] = {
        {"f6 CursorDown", "in.mac", "f6 CursorDown\r\n" + kAppended},
        {"f6 CursorDown\r", "in.mac", "f6 CursorDown\r\r\n" + kAppended},
        {"f6 CursorDown\r\n", "in.mac", "f6 CursorDown\r\n" + kAppended},
        {"f6 CursorDown\n", "in.mac", "f6 CursorDown\n" + kAppended},
        {"", "in.mac", kAppended},
        // Nothing appended: nothing added.
        {"f6 CursorDown", "empty.mac", "f6 CursorDown"},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("out.txt"), c.old);
        RunResult run = runOlvx({c.binary, "out.txt", "/T", "/A"}, {"", dir.path(), {}});
        EXPECT_EQ(run.exitCode, 0) << c.old << run.console;
        EXPECT_EQ(readFile(dir.file("out.txt")), c.expected) << c.old;
    }

    // The line break is no line of the output: places in messages count from the first line
    // appended, as they do after a file that ends with a line feed. (A jump whose offset
    // leaves the body is told at its place.)
    const std::string jumpOut = kHeader + bytes({3, 0, 59, 0, 0, 0, 0x9D, 0x40, 0});
    writeFile(dir.file("jump.mac"), jumpOut);
    std::string places[2];
    for (int i = 0; i < 2; ++i) {
        writeFile(dir.file("out.txt"), i == 0 ? "f6 CursorDown\r\n" : "f6 CursorDown");
        places[i] = runOlvx({"jump.mac", "out.txt", "/T", "/A"}, {"", dir.path(), {}}).console;
    }
    EXPECT_EQ(places[1], places[0]);
}

TEST(GrowingBinaryFile, MoreThanAFileMayHoldIsRefusedNotCut) {
    // The file is looked at when the names are checked, and grows while the append question
    // waits: 4096 bytes of records, a CR LF where the next record would begin (the end of the
    // data), and more past it. Cut at 4096 bytes it would pass the checks.
    TempDir dir;
    // One record whose body fills the rest of the 4096 bytes.
    constexpr int kBody = 4096 - 7 - 6;
    std::string filled = kHeader + bytes({kBody & 0xFF, kBody >> 8, 59, 0, 0, 0});
    filled += std::string(kBody, '\x03');
    ASSERT_EQ(filled.size(), 4096u);
    writeFile(dir.file("grown.mac"), filled + "\r\n" + std::string(100, 'x'));
    writeFile(dir.file("in.mac"), kTwoMacros);
    writeFile(dir.file("out.txt"), kOldText);

    std::string script =
        "{ while ! grep -q Append console; do sleep 0.02; done; "
        "cp grown.mac in.mac; echo N; } | " +
        olvxCommand() + " in.mac out.txt /T > console";
    Ended ended = runShell(script, dir.path());
    std::string shown = readFile(dir.file("console"));
    EXPECT_EQ(ended.code, 1) << shown;
    EXPECT_TRUE(contains(
        shown, "OLVX Error:  " + dir.file("in.mac") + " is not a valid Olvan binary macro file.\a"))
        << shown;
    EXPECT_TRUE(readFile(dir.file("out.txt")) == kOldText);
}

TEST(FailedCompile, TheFailingMacrosRecordIsLeftOut) {
    TempDir dir;
    const std::string kFirst = kHeader + bytes({1, 0, 59, 0, 0, 0, 3});
    struct Case {
        const char* text;
        std::vector<std::string> switches;
        const char* message;
    } cases[] = {
        // An error of the compiler after part of the body was stored.
        {"f1 CursorDown\nf2 CursorUp isCurrChar \"ab\"\nf3 CursorUp\n",
         {},
         "Quoted string after isCurrChar can only be a single letter."},
        // The warning that passes the limit, raised while f2 is compiled.
        {"f1 CursorDown\nf2 CursorUp NoSuchCommand CursorUp\nf3 CursorUp\n",
         {"/E0"},
         "Too many errors.  Cancelling!"},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("in.txt"), c.text);
        for (bool append : {false, true}) {
            std::vector<std::string> args{"out.mac", "in.txt", "/B", append ? "/A" : "/A-"};
            args.insert(args.end(), c.switches.begin(), c.switches.end());
            writeFile(dir.file("out.mac"), kHeader);
            RunResult run = runOlvx(args, {"", dir.path(), {}});
            EXPECT_EQ(run.exitCode, 1) << c.text;
            EXPECT_TRUE(contains(run.console, std::string(c.message) + "\a")) << run.console;
            EXPECT_EQ(readFile(dir.file("out.mac")), kFirst) << c.text << " append " << append;
        }
        // The library gives the same bytes.
        CompileOptions options;
        if (!c.switches.empty()) options.warningLimit = 0;
        EXPECT_EQ(compileText(c.text, options).binary,
                  std::vector<std::uint8_t>(kFirst.begin(), kFirst.end()));
    }
}

TEST(FailedCompile, AWriteFailureAfterACompileErrorIsReportedToo) {
    // The records before the error are more than the file size limit lets through (sh counts
    // it in blocks of 512 bytes); the console goes through a pipe, past the limit.
    TempDir dir;
    writeFile(dir.file("in.txt"), manyDefinitions(300) + "f2 isCurrChar \"ab\"\n");
    writeFile(dir.file("out.mac"), kTwoMacros);
    Ended ended =
        runShell("(ulimit -f 1; " + olvxCommand() + " out.mac in.txt /B /A-; echo $? >rc) | cat",
                 dir.path(), dir.file("console"));
    std::string shown = console(dir.file("console"));
    EXPECT_EQ(ended.code, 0) << shown;
    EXPECT_EQ(readFile(dir.file("rc")), "1\n") << shown;
    EXPECT_TRUE(contains(shown, "Quoted string after isCurrChar can only be a single letter.\a"))
        << shown;
    EXPECT_EQ(lineWith(shown, "Error writing"),
              "OLVX Error:  Error writing output file (File too large)\a")
        << shown;
    EXPECT_EQ(readFile(dir.file("out.mac")), kTwoMacros);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());

    // Without the limit the same run writes the records before the error, and says nothing of
    // a write.
    ended = runShell(olvxCommand() + " out.mac in.txt /B /A-", dir.path(), dir.file("console"));
    EXPECT_EQ(ended.code, 1);
    EXPECT_FALSE(contains(console(dir.file("console")), "Error writing"));
    EXPECT_EQ(readFile(dir.file("out.mac")).size(), 7u + 300 * 7);
}

TEST(Locks, AppendsToABinaryFileAtTheSameTimeAreEachKept) {
    // Each run holds the file from its loading to its replacing, so that no run loads the
    // contents another is about to replace. A long comment makes each compile take a while.
    TempDir dir;
    constexpr int kRuns = 8;
    constexpr int kDefinitions = 50;
    std::string comment;
    for (int i = 0; i < 20000; ++i) comment += "* a comment line that the compiler reads through\n";
    writeFile(dir.file("in.txt"), comment + manyDefinitions(kDefinitions));
    writeFile(dir.file("out.mac"), kHeader);
    std::vector<std::unique_ptr<Background>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(std::make_unique<Background>(
            std::vector<std::string>{OLVX_BINARY, "out.mac", "in.txt", "/B", "/A"}, dir.path()));
    }
    for (auto& run : runs) EXPECT_EQ(run->wait().code, 0);
    EXPECT_EQ(readFile(dir.file("out.mac")).size(), 7u + kRuns * kDefinitions * 7);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

}  // namespace
}  // namespace olvx::e2e::safety
