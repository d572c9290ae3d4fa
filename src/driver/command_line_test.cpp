// Command lines and what they leave in the options.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"
#include "support/test_run.h"

namespace olvx {
namespace {

// Checks what a command line leaves behind. parse runs readCommandLine on a new platform, run and
// Invocation for each case and copies the outcome into a Parsed, so no case sees another's
// settings. The tests walk tables of cases and compare run mode, names, flags, numbers, console
// text and exit code. Many expected values also rest on the defaults of Options, since a command
// line changes only the fields it names.
struct Parsed {
    std::string console;
    Options settings;
    std::uint16_t exitCode;
    std::string binaryName;
    std::string textName;
};

// The reader's return value is dropped, as it only says whether runMode is ShowUsage, which the
// tests read from the settings. Everything is copied out because the run and the invocation end
// with this function.
Parsed parse(std::vector<std::string> args) {
    testing::TestPlatform platform;
    testing::TestRun run(platform);
    Invocation invocation;
    readCommandLine(args, run.reporter, invocation);
    return {run.shown(), invocation.options, run.reporter.exitCode(), invocation.binaryFile.name,
            invocation.textFile.name};
}

// Several cases turn on order. With "/B" first and "x" as the third positional word the mode ends
// as AskMode, so the mode letter overrides the switch. "/B" then "/B-" stays BinaryOutput, because
// clearing a mode does not undo it. The cases with absolute paths, and "/B/A", need the host's
// slash path rule; without it "/B/A" would be the switch B.
TEST(CommandLine, RunModeAndNames) {
    struct Case {
        std::vector<std::string> args;
        RunMode mode;
        std::string binary, text;
    } cases[] = {
        {{}, RunMode::AskMode, "", ""},
        {{"?x", "/B"}, RunMode::ShowUsage, "", ""},
        {{"a.mac", "?"}, RunMode::AskMode, "a.mac", "?"},
        {{"a.mac/B"}, RunMode::AskMode, "a.mac/B", ""},
        {{"/Ba.mac"}, RunMode::BinaryOutput, "", ""},
        {{"-B/A"}, RunMode::BinaryOutput, "", ""},
        {{"/home/me/a.mac", "/tmp/b.txt"}, RunMode::AskMode, "/home/me/a.mac", "/tmp/b.txt"},
        {{"/B/A"}, RunMode::AskMode, "/B/A", ""},
        {{"a.mac", "a.txt", "t"}, RunMode::TextOutput, "a.mac", "a.txt"},
        {{"/B", "a.mac", "a.txt", "x"}, RunMode::AskMode, "a.mac", "a.txt"},
        {{"/T", "a.mac", "a.txt", "b"}, RunMode::BinaryOutput, "a.mac", "a.txt"},
        {{"/B", "/B-"}, RunMode::BinaryOutput, "", ""},
        {{"/T", "/B"}, RunMode::BinaryOutput, "", ""},
        {{"/Bx"}, RunMode::BinaryOutput, "", ""},
        {{"/b"}, RunMode::BinaryOutput, "", ""},
        {{"/B-"}, RunMode::AskMode, "", ""},
        {{"--", "/B", "-T", "t"}, RunMode::TextOutput, "/B", "-T"},
        {{"a b.mac", "c\td.txt"}, RunMode::AskMode, "a b.mac", "c\td.txt"},
        {{"a", "b", "t", "y", "B"}, RunMode::TextOutput, "a", "b"},
        {{"/H", "/X"}, RunMode::ShowUsage, "", ""},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        // The loop gives every case the same source position, so the printed arguments are what
        // tells a failing case apart.
        std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(p.settings.runMode, c.mode) << label;
        EXPECT_EQ(p.binaryName, c.binary) << label;
        EXPECT_EQ(p.textName, c.text) << label;
    }
}

// The flipping values show the defaults as well: "/Q0" and "/Mz" end false because those flags
// start true, and "/Ux" ends true because underscores starts false.
TEST(CommandLine, FlagRule) {
    struct Case {
        const char* word;
        // A member pointer lets one table cover different fields.
        bool Options::*field;
        bool expected;
    } cases[] = {
        {"/Q", &Options::doubleQuotes, true},   {"/Q-", &Options::doubleQuotes, false},
        {"/Q0", &Options::doubleQuotes, false}, {"/Q+", &Options::doubleQuotes, true},
        {"/U", &Options::underscores, true},    {"/Ux", &Options::underscores, true},
        {"-m-", &Options::mixedCase, false},    {"/Mz", &Options::mixedCase, false},
        {"/C", &Options::continuation, true},   {"/C-", &Options::continuation, false},
    };
    for (const Case& c : cases) {
        Parsed p = parse({c.word});
        EXPECT_EQ(p.settings.*c.field, c.expected) << c.word;
    }
}

// Values wrap to signed 16 bits: 65538 - 65536 is 2, and 40000 - 65536 is -25536. The twenty-digit
// case takes its expected value from readSwitchNumber, so it checks that the switch stores that
// same number.
TEST(CommandLine, NumberRule) {
    struct Case {
        const char* word;
        std::int16_t Options::*field;
        std::int16_t expected;
    } cases[] = {
        {"/W120x", &Options::lineWidth, 120},
        {"/W-5", &Options::lineWidth, -5},
        {"/Wx", &Options::lineWidth, 0},
        {"/W+", &Options::lineWidth, 0},
        {"/W+7", &Options::lineWidth, 7},
        {"/W 12", &Options::lineWidth, 12},
        {"/W65538", &Options::lineWidth, 2},
        {"/W40000", &Options::lineWidth, -25536},
        {"-i3", &Options::indent, 3},
        {"/E0", &Options::warningLimit, 0},
        {"/E-1", &Options::warningLimit, -1},
        {"/W99999999999999999999", &Options::lineWidth,
         static_cast<std::int16_t>(readSwitchNumber("99999999999999999999"))},
    };
    for (const Case& c : cases) {
        Parsed p = parse({c.word});
        EXPECT_EQ(p.settings.*c.field, c.expected) << c.word;
        // A value without digits, such as "/Wx", counts as 0 and is no error; only a switch with
        // nothing after its letter is reported.
        EXPECT_EQ(p.console, "") << c.word;
    }
}

// Two bad switches give one message, since the first sets ShowUsage and the loop ends before the
// second is read.
TEST(CommandLine, SwitchErrorsStopAtTheFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string console;
    } cases[] = {
        {{"/w"}, "\r\nOLVX Error:  /W value not specified.\a"},
        {{"-i"}, "\r\nOLVX Error:  -I value not specified.\a"},
        {{"/X", "/Y"}, "\r\nOLVX Error:  Unrecognized command switch 'X'\a"},
        {{"/"}, "\r\nOLVX Error:  Unrecognized command switch ' '\a"},
        {{"/W", "/E"}, "\r\nOLVX Error:  /W value not specified.\a"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.console, c.console);
        EXPECT_EQ(p.settings.runMode, RunMode::ShowUsage);
        EXPECT_EQ(p.exitCode, 1);
    }
    // The failed switch must leave the default width in place.
    EXPECT_EQ(parse({"/w"}).settings.lineWidth, 80);
}

// The fourth positional word has the last say. After "/A", the letter "q" keeps append on but
// leaves appendGiven false, whereas "y" and "N" both count as an answer. "/Ax" ends true because
// append starts false.
TEST(CommandLine, AppendChoice) {
    struct Case {
        std::vector<std::string> args;
        bool append, given;
    } cases[] = {
        {{"a", "b", "b", "y"}, true, true},
        {{"a", "b", "b", "N"}, false, true},
        {{"/A", "a", "b", "b", "q"}, true, false},
        {{"/A-"}, false, true},
        {{"/A"}, true, true},
        {{"/Ax"}, true, true},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.settings.append, c.append) << ::testing::PrintToString(c.args);
        EXPECT_EQ(p.settings.appendGiven, c.given) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace olvx
