// The source reader: line cutting and trimming, continuation marks, the two
// token modes, the column of empty tokens, rewinding and read failures.
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/compiler_test_support.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

using testing::warning;

struct LineSeen {
    std::uint16_t number;
    std::string text;
    bool continues;
    bool endOfInput;

    bool operator==(const LineSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LineSeen& line) {
    return os << "{" << line.number << ", " << line.text.size() << " bytes \""
              << line.text.substr(0, 20) << "\", " << line.continues << ", " << line.endOfInput
              << "}";
}

struct Token {
    std::string text;
    std::uint16_t line;
    std::uint16_t column;

    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& token) {
    return os << "{\"" << token.text << "\", " << token.line << ", " << token.column << "}";
}

class SourceReaderTest : public testing::SourceTest {
  protected:
    SourceReader& reader = state.reader;

    /// Every line up to the one that meets the end of the file.
    std::vector<LineSeen> readLines(const std::string& text) {
        load(text);
        std::vector<LineSeen> lines;
        do {
            reader.readSourceLine();
            lines.push_back({ctx.settings.currentLine, std::string(reader.line()),
                             reader.continues(), reader.endOfInput()});
        } while (!reader.endOfInput() && lines.size() < 20);
        return lines;
    }

    Token next(bool wordMode) {
        reader.nextToken(wordMode);
        return {std::string(reader.token()), ctx.settings.currentLine, ctx.settings.currentColumn};
    }

    /// Every token up to the end of the input, in one mode.
    std::vector<Token> tokens(const std::string& text, bool wordMode) {
        load(text);
        std::vector<Token> all;
        while (all.size() < 50) {
            Token t = next(wordMode);
            if (reader.atEndOfInput() && t.text.empty()) break;
            all.push_back(t);
        }
        return all;
    }
};

std::string chars(std::size_t n) {
    return std::string(n, 'a');
}

TEST_F(SourceReaderTest, LinesAreCutAtTheLimitAndTrimmed) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<LineSeen> lines;
        std::string console;
    };
    const std::string cut = "Possible truncation of line.";
    const Case cases[] = {
        {"empty file", "", {{1, "", false, true}}, ""},
        {"last line without LF",
         "abc\ndef",
         {{1, "abc", false, false}, {2, "def", false, true}},
         ""},
        {"final LF leaves an empty line",
         "abc\r\n",
         {{1, "abc", false, false}, {2, "", false, true}},
         ""},
        {"1,000 characters and LF",
         chars(1000) + "\n",
         {{1, chars(1000), false, false}, {2, "", false, true}},
         ""},
        {"1,001 characters and LF",
         chars(1001) + "\n",
         {{1, chars(1001), false, false}, {2, "", false, false}, {3, "", false, true}},
         warning(1, 1000, cut)},
        {"1,000 characters and CR LF",
         chars(1000) + "\r\n",
         {{1, chars(1000), false, false}, {2, "", false, false}, {3, "", false, true}},
         warning(1, 1000, cut)},
        {"2,500 characters and LF",
         chars(2500) + "\n",
         {{1, chars(1001), false, false},
          {2, chars(1001), false, false},
          {3, chars(498), false, false},
          {4, "", false, true}},
         warning(1, 1000, cut) + warning(2, 1000, cut)},
        {"1,001st byte an end mark",
         chars(1000) + "\x1a\n",
         {{1, chars(1000), false, false}, {2, "", false, false}, {3, "", false, true}},
         ""},
        {"1,001 characters without LF",
         chars(1001),
         {{1, chars(1001), false, false}, {2, "", false, true}},
         warning(1, 1000, cut)},
        {"blanks, end marks and 255 are trimmed",
         std::string("a\xff"
                     "b \t\x0b\x0c\r\x1a\xff\x00\n",
                     12) +
             "   \n",
         {{1,
           "a\xff"
           "b",
           false, false},
          {2, "", false, false},
          {3, "", false, true}},
         ""},
        {"an end mark inside a line stays",
         "a\x1a"
         "b\x1a",
         {{1,
           "a\x1a"
           "b",
           false, true}},
         ""},
        {"& followed by blanks, CR or Ctrl-Z continues",
         "x &  \r\n&\x1a\n&\r\n y&z\n",
         {{1, "x &", true, false},
          {2, "&", true, false},
          {3, "&", true, false},
          {4, " y&z", false, false},
          {5, "", false, true}},
         ""},
    };
    for (const Case& c : cases) {
        platform.console.clear();
        ctx.settings.warningCount = 0;
        EXPECT_EQ(readLines(c.text), c.lines) << c.name;
        EXPECT_EQ(console(), c.console) << c.name;
        EXPECT_TRUE(ctx.settings.runIsGood) << c.name;
    }
}

TEST_F(SourceReaderTest, ContinuedFlagFollowsThePreviousLine) {
    load("a &\nb\nc &\n");
    std::vector<std::pair<bool, bool>> flags;
    for (int i = 0; i < 4; ++i) {
        reader.readSourceLine();
        flags.push_back({reader.continues(), reader.continued()});
    }
    EXPECT_EQ(flags, (std::vector<std::pair<bool, bool>>{
                         {true, false}, {false, true}, {true, false}, {false, true}}));
}

TEST_F(SourceReaderTest, WordModeCutsWordRunsAndSingleOtherCharacters) {
    EXPECT_EQ(tokens("CursorDown(5)  ;#13 \x1a\xff"
                     "a_b:\xc8",
                     true),
              (std::vector<Token>{{"CursorDown", 1, 1},
                                  {"(", 1, 11},
                                  {"5", 1, 12},
                                  {")", 1, 13},
                                  {";", 1, 16},
                                  {"#13", 1, 17},
                                  {"\x1a", 1, 21},
                                  {"a_b:", 1, 23},
                                  {"\xc8", 1, 27}}));
}

TEST_F(SourceReaderTest, KeySpecModeCutsNonBlankRuns) {
    EXPECT_EQ(
        tokens("f1*x  ^k_d\"\n\t@greyhome\xff"
               "x",
               false),
        (std::vector<Token>{{"f1*x", 1, 1}, {"^k_d\"", 1, 7}, {"@greyhome", 2, 2}, {"x", 2, 12}}));
}

TEST_F(SourceReaderTest, QuoteTokenLeavesTheFirstCharacterInsideCurrent) {
    load("  \"Hi\"");
    reader.nextToken(true);
    EXPECT_EQ(reader.token(), "\"");
    EXPECT_EQ(reader.currentChar(), 'H');
    EXPECT_EQ(reader.scanIndex(), 3);
}

TEST_F(SourceReaderTest, EmptyLineGivesAnEmptyTokenWithTheColumnBefore) {
    load("   abc\n\n\ndef");
    EXPECT_EQ(next(true), (Token{"abc", 1, 4}));
    EXPECT_EQ(next(true), (Token{"", 2, 4}));
    EXPECT_EQ(next(true), (Token{"", 3, 4}));
    EXPECT_EQ(next(true), (Token{"def", 4, 1}));
    EXPECT_TRUE(reader.atEndOfInput());  // the last line had no line feed
}

TEST_F(SourceReaderTest, LongestTokenIsAWholeLine) {
    load(chars(1001));
    reader.nextToken(false);
    EXPECT_EQ(reader.token(), chars(1001));
}

TEST_F(SourceReaderTest, RewindCutsTheLastTokenAgainInEitherMode) {
    load("f1*x CursorUp");
    EXPECT_EQ(next(true), (Token{"f1", 1, 1}));
    reader.rewindToColumn();
    EXPECT_EQ(next(false), (Token{"f1*x", 1, 1}));
    EXPECT_EQ(next(true), (Token{"CursorUp", 1, 6}));
    reader.rewindToColumn();
    EXPECT_EQ(next(true), (Token{"CursorUp", 1, 6}));
}

TEST_F(SourceReaderTest, RewindStaysInsideAShorterLine) {
    load("a\nb");
    reader.nextToken(true);
    ctx.settings.currentColumn = 900;  // a column of some earlier, longer line
    reader.rewindToColumn();
    EXPECT_EQ(reader.scanIndex(), 1);
    EXPECT_EQ(reader.currentChar(), ' ');
    EXPECT_EQ(next(true), (Token{"b", 2, 1}));
}

TEST_F(SourceReaderTest, NothingIsReadOnceTheRunIsCancelled) {
    load("abc\ndef\n");
    ctx.settings.runIsGood = false;
    reader.readSourceLine();
    EXPECT_EQ(reader.line(), "");
    EXPECT_EQ(ctx.settings.currentLine, 1);
    ctx.settings.runIsGood = true;
    reader.readSourceLine();
    EXPECT_EQ(reader.line(), "abc");
}

TEST(SourceReaderFailure, FailedReadIsReportedAndEndsTheReading) {
    testing::TestPlatform platform;
    RunContext ctx{platform};
    ctx.settings.messagePrefix = "OLVX";
    std::string path =
        (std::filesystem::temp_directory_path() / ("olvx-reader-" + std::to_string(::getpid())))
            .string();
    std::ofstream(path, std::ios::binary) << std::string(5000, 'x') << "\nabc\n";
    ASSERT_EQ(openFile(platform, path, 'r', ctx.textHandle), 0);
    ctx.stream.beginReading(ctx.textHandle);
    SourceReader reader(ctx);
    reader.startSource();
    ctx.settings.currentLine = 0;
    platform.failOn(testing::FileOp::Read, 2);  // the second block of the file

    reader.readSourceLine();  // 1,001 bytes of the first block
    reader.readSourceLine();
    reader.readSourceLine();
    reader.readSourceLine();
    reader.readSourceLine();  // meets the end of the first block: the refill fails
    EXPECT_EQ(reader.lineLength(), 4096 - 4 * 1001);
    reader.readSourceLine();
    EXPECT_EQ(reader.lineLength(), 0);
    ctx.console.flush();
    std::string cut = warning(1, 1000, "Possible truncation of line.");
    EXPECT_EQ(platform.console, cut + warning(2, 1000, "Possible truncation of line.") +
                                    warning(3, 1000, "Possible truncation of line.") +
                                    warning(4, 1000, "Possible truncation of line.") +
                                    "\r\nOLVX Error:  Error reading input file\a");
    EXPECT_FALSE(ctx.settings.runIsGood);
    EXPECT_EQ(platform.count(testing::FileOp::Read), 2);
    closeFile(platform, ctx.textHandle);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace olvx
