// Command lines and what they leave in the settings.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace olvx {
namespace {

struct Parsed {
    std::string console;
    Settings settings;
    std::string binaryName;
    std::string textName;
};

Parsed parse(std::vector<std::string> args) {
    testing::TestPlatform platform;
    RunContext ctx(platform);
    ctx.settings.messagePrefix = "OLVX";
    ctx.arguments = std::move(args);
    readCommandLine(ctx);
    ctx.console.flush();
    return {platform.console, ctx.settings, ctx.binaryFile.name, ctx.textFile.name};
}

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
        std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(p.settings.runMode, c.mode) << label;
        EXPECT_EQ(p.binaryName, c.binary) << label;
        EXPECT_EQ(p.textName, c.text) << label;
    }
}

TEST(CommandLine, FlagRule) {
    struct Case {
        const char* word;
        bool Settings::*field;
        bool expected;
    } cases[] = {
        {"/Q", &Settings::doubleQuotes, true},   {"/Q-", &Settings::doubleQuotes, false},
        {"/Q0", &Settings::doubleQuotes, false}, {"/Q+", &Settings::doubleQuotes, true},
        {"/U", &Settings::underscores, true},    {"/Ux", &Settings::underscores, true},
        {"-m-", &Settings::mixedCase, false},    {"/Mz", &Settings::mixedCase, false},
        {"/C", &Settings::continuation, true},   {"/C-", &Settings::continuation, false},
    };
    for (const Case& c : cases) {
        Parsed p = parse({c.word});
        EXPECT_EQ(p.settings.*c.field, c.expected) << c.word;
    }
}

TEST(CommandLine, NumberRule) {
    struct Case {
        const char* word;
        std::int16_t Settings::*field;
        std::int16_t expected;
    } cases[] = {
        {"/W120x", &Settings::lineWidth, 120},
        {"/W-5", &Settings::lineWidth, -5},
        {"/Wx", &Settings::lineWidth, 0},
        {"/W+", &Settings::lineWidth, 0},
        {"/W+7", &Settings::lineWidth, 7},
        {"/W 12", &Settings::lineWidth, 12},
        {"/W65538", &Settings::lineWidth, 2},
        {"/W40000", &Settings::lineWidth, -25536},
        {"-i3", &Settings::indent, 3},
        {"/E0", &Settings::warningLimit, 0},
        {"/E-1", &Settings::warningLimit, -1},
        {"/W99999999999999999999", &Settings::lineWidth,
         static_cast<std::int16_t>(readSwitchNumber("99999999999999999999"))},
    };
    for (const Case& c : cases) {
        Parsed p = parse({c.word});
        EXPECT_EQ(p.settings.*c.field, c.expected) << c.word;
        EXPECT_EQ(p.console, "") << c.word;
    }
}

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
        EXPECT_EQ(p.settings.exitCode, 1);
    }
    EXPECT_EQ(parse({"/w"}).settings.lineWidth, 80);
}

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
