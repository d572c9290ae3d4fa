// The source reader: line cutting and trimming, continuation marks, the two
// token modes, the column of empty tokens, rewinding and read failures.
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include "compiler/compiler_test_support.h"
#include "support/console_form_sink.h"

namespace olvx {
namespace {

using testing::warning;

// What the reader shows after one readSourceLine(). The text is a copy, so a list of these stays
// valid while the reader moves on to further lines.
struct LineSeen {
    std::uint16_t number;
    std::string text;
    bool continues;
    bool endOfInput;

    bool operator==(const LineSeen&) const = default;
};

// GoogleTest prints failed comparisons through this. The text is cut to 20 characters because the
// cases hold lines of 1,001 bytes; the byte count still tells two long lines of equal beginning
// apart.
std::ostream& operator<<(std::ostream& os, const LineSeen& line) {
    return os << "{" << line.number << ", " << line.text.size() << " bytes \""
              << line.text.substr(0, 20) << "\", " << line.continues << ", " << line.endOfInput
              << "}";
}

// One token with its place in the text, both counted from 1. It owns its text, whereas Token::text
// is a view into the reader's current line.
struct SeenToken {
    std::string text;
    std::uint16_t line;
    std::uint16_t column;

    bool operator==(const SeenToken&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SeenToken& token) {
    return os << "{\"" << token.text << "\", " << token.line << ", " << token.column << "}";
}

class SourceReaderTest : public testing::SourceTest {
  protected:
    SourceReader& reader = state.reader;

    /// Every line up to the one that meets the end of the file.
    std::vector<LineSeen> readLines(const std::string& text) {
        load(text);
        std::vector<LineSeen> lines;
        // The body runs before the test, so an empty file still gives one line, {1, "", false,
        // true}. The limit of 20 stops the loop if the reader never meets the end.
        do {
            reader.readSourceLine();
            lines.push_back({reader.position().line, std::string(reader.line()), reader.continues(),
                             reader.onLastLine()});
        } while (!reader.onLastLine() && lines.size() < 20);
        return lines;
    }

    // Cuts one token and copies it, so that it can be compared after the reader has gone on. In
    // word mode it gives runs of word characters, otherwise runs of non-blanks.
    SeenToken next(bool wordMode) {
        Token t = reader.nextToken(wordMode);
        return {std::string(t.text), t.at.line, t.at.column};
    }

    /// Every token up to the end of the input, in one mode.
    std::vector<SeenToken> tokens(const std::string& text, bool wordMode) {
        load(text);
        std::vector<SeenToken> all;
        while (all.size() < 50) {
            SeenToken t = next(wordMode);
            // Both conditions are needed. The last word of a text without a final line feed also
            // leaves the text used up, and an empty line in the middle gives an empty token that
            // belongs in the list.
            if (reader.textUsedUp() && t.text.empty()) break;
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
        // A std::string and not a char pointer, because one case holds a zero byte; that case
        // passes its length, 12, so that the bytes after the zero are not lost.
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
        sink.text.clear();
        // Each case starts with a new Reporter, so nothing reported by the case before counts
        // here. The prefix belongs to the Reporter and has to be set again.
        reporter = Reporter(sink);
        reporter.setPrefix("OLVX");
        EXPECT_EQ(readLines(c.text), c.lines) << c.name;
        EXPECT_EQ(console(), c.console) << c.name;
        // A truncation is only a warning: the run stays good even in the cases that report one.
        EXPECT_TRUE(reporter.runIsGood()) << c.name;
    }
}

// continued() repeats what continues() said of the line before. The fourth line is the empty one
// after the final line feed, and it too counts as continued, by "c &".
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

// '#', '_' and ':' belong to words, so "#13" and "a_b:" stay whole, while '(' or byte C8 is a
// token by itself. Byte FF is skipped like a blank. The end mark at column 21 is a token because
// more text follows it; at the end of the line it would be trimmed.
TEST_F(SourceReaderTest, WordModeCutsWordRunsAndSingleOtherCharacters) {
    EXPECT_EQ(tokens("CursorDown(5)  ;#13 \x1a\xff"
                     "a_b:\xc8",
                     true),
              (std::vector<SeenToken>{{"CursorDown", 1, 1},
                                      {"(", 1, 11},
                                      {"5", 1, 12},
                                      {")", 1, 13},
                                      {";", 1, 16},
                                      {"#13", 1, 17},
                                      {"\x1a", 1, 21},
                                      {"a_b:", 1, 23},
                                      {"\xc8", 1, 27}}));
}

// Only blanks end a token here, so '*', '^' and the quote stay inside it. A tab takes one column:
// "@greyhome" after it begins at column 2 and ends at 10, FF is column 11, and "x" stands at 12.
TEST_F(SourceReaderTest, KeySpecModeCutsNonBlankRuns) {
    EXPECT_EQ(tokens("f1*x  ^k_d\"\n\t@greyhome\xff"
                     "x",
                     false),
              (std::vector<SeenToken>{
                  {"f1*x", 1, 1}, {"^k_d\"", 1, 7}, {"@greyhome", 2, 2}, {"x", 2, 12}}));
}

TEST_F(SourceReaderTest, TheKeySpecShortcutCutsAsNextTokenDoes) {
    // Each line's first token and the one after it, with the reader's state after each.
    const std::string text = "f1_x Quit\n  f2\n\n*c\n\"q\n'\nx\t\xff y\n" + chars(1000) +
                             "\n&\n\xff\n\x1a\n" + chars(3) + "\x01" + chars(20) + "\nlast";
    // Runs the whole text with either the shortcut or nextToken(false) for the first token of a
    // line. Each entry holds kind, line, column, scan index and text, so a difference in the state
    // left behind shows as well as one in the token.
    auto cut = [&](bool shortcut) {
        load(text);
        std::vector<std::string> seen;
        auto see = [&](const Token& t) {
            seen.push_back(std::to_string(static_cast<int>(t.kind)) + "@" +
                           std::to_string(t.at.line) + ":" + std::to_string(t.at.column) + "/" +
                           std::to_string(reader.scanIndex()) + "=" + std::string(t.text));
        };
        while (!reader.textUsedUp() && seen.size() < 60) {
            see(shortcut ? reader.nextKeySpecToken() : reader.nextToken(false));
            // The second token is cut by nextToken in both runs, which proves that the shortcut
            // leaves the reader fit for it. It is asked for only when the line has text left,
            // since at a line's end nextToken goes on to the next line.
            if (reader.scanIndex() < reader.lineSize()) see(reader.nextToken(false));
            reader.readSourceLine();
        }
        return seen;
    };
    const std::vector<std::string> expected = cut(false);
    ASSERT_EQ(expected.size(), 13u);
    EXPECT_EQ(expected[0], "1@1:1/4=f1_x");
    EXPECT_EQ(expected[1], "1@1:6/9=Quit");
    EXPECT_EQ(expected[2], "1@2:3/4=f2");
    EXPECT_EQ(expected[7], "1@7:5/5=y");
    EXPECT_EQ(cut(true), expected);
}

TEST_F(SourceReaderTest, QuoteTokenIsFollowedByItsString) {
    struct Case {
        const char* text;
        std::string chars;
        bool closed;
        // The token that must follow the string; an empty text means that the line holds nothing
        // more and the check is left out.
        SeenToken after;
    } cases[] = {
        {"  \"Hi\" x", "Hi", true, {"x", 1, 8}},
        {"\"a\"\"b\"", "a\"b", true, {"", 1, 1}},
        {"'it''s' x", "it's", true, {"x", 1, 9}},
        {"\"open x", "open x", false, {"", 1, 1}},
    };
    for (const Case& c : cases) {
        load(c.text);
        Token quote = reader.nextToken(true);
        EXPECT_EQ(quote.kind, TokenKind::Quote) << c.text;
        std::string chars;
        // readString goes on from where the Quote token ended, so it has to be the next call. The
        // token's own character says which quote closes the string: in 'it''s' the doubled quote
        // gives one apostrophe and the last one closes. Without a closing quote the string takes
        // the rest of the line and the result is false.
        bool closed = reader.readString(
            static_cast<std::uint8_t>(quote.text[0]),
            [&](std::span<const std::uint8_t> run) { chars.append(run.begin(), run.end()); });
        EXPECT_EQ(chars, c.chars) << c.text;
        EXPECT_EQ(closed, c.closed) << c.text;
        if (!c.after.text.empty()) {
            EXPECT_EQ(next(true), c.after) << c.text;
        }
    }
}

TEST_F(SourceReaderTest, EveryByteEndsOrContinuesAWordAsItsClassSays) {
    // The scans take the line 16 bytes at a time: each byte is tried at every place in a block,
    // after a word long enough to cross into the next block, and after runs of blanks.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        // A line feed would end the line instead of standing in it, so it can't be tried here.
        if (byte == kLineFeed) continue;
        const CharClass cls = charClass(byte);
        // The byte lands at index `before`: 15 is the last place of the first 16-byte block, 16
        // the first of the second, and 40 lies in the third.
        for (std::size_t before : {std::size_t{1}, std::size_t{7}, std::size_t{15}, std::size_t{16},
                                   std::size_t{17}, std::size_t{40}}) {
            const std::string word(before, 'w');
            const std::string text = word + static_cast<char>(byte) + "x\n";
            load(text);
            Token t = reader.nextToken(true);
            // The "x" behind the byte shows whether the word went on. With one 'w' before it, '5'
            // gives "w5x" and '(' gives "w". It also keeps the byte from the end of the line,
            // where blanks and end marks are trimmed.
            std::string expected =
                cls == CharClass::Word ? word + static_cast<char>(byte) + "x" : word;
            EXPECT_EQ(std::string(t.text), expected) << "byte " << b << " after " << before;

            load(std::string(before, ' ') + static_cast<char>(byte) + "x\n");
            t = reader.nextToken(false);
            if (cls == CharClass::Blank || cls == CharClass::EndMark) {
                // A blank is skipped; an end mark before "x" stays in the token.
                EXPECT_EQ(t.at.column, cls == CharClass::Blank ? before + 2 : before + 1)
                    << "byte " << b;
            } else {
                EXPECT_EQ(t.at.column, before + 1) << "byte " << b << " after " << before;
                EXPECT_EQ(std::string(t.text), std::string(1, static_cast<char>(byte)) + "x");
            }
        }
    }
}

// The callback gets each stretch between quotes as one run and each doubled quote as a run of one
// character. The third of the three quotes in a row closes the string, at column 10, so "x" is
// found at 12.
TEST_F(SourceReaderTest, StringsComeInRunsBetweenQuotes) {
    load("\"ab\"\"cd\"\"\" x\n");
    ASSERT_EQ(reader.nextToken(true).kind, TokenKind::Quote);
    std::vector<std::string> runs;
    bool closed = reader.readString(
        '"', [&](std::span<const std::uint8_t> run) { runs.emplace_back(run.begin(), run.end()); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(runs, (std::vector<std::string>{"ab", "\"", "cd", "\""}));
    EXPECT_EQ(next(true), (SeenToken{"x", 1, 12}));
}

TEST_F(SourceReaderTest, TokensAreViewsOfTheLine) {
    load("f1 CursorDown\n");
    Token key = reader.nextToken(false);
    Token command = reader.nextToken(true);
    // Pointers are compared, not texts: a token that had been copied would have the same
    // characters but fail here. "CursorDown" begins 3 bytes into the line.
    EXPECT_EQ(key.text.data(), reader.line().data());
    EXPECT_EQ(command.text.data(), reader.line().data() + 3);
}

TEST_F(SourceReaderTest, TokensAreTypedByTheirFirstCharacter) {
    load("f1 CursorDown \"x\" * note\n( & #13");
    EXPECT_EQ(reader.nextToken(false).kind, TokenKind::Word);
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Word);
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Quote);
    // The string has to be read, even if its characters are dropped; otherwise the next token
    // would be cut from inside it.
    reader.readString('"', [](std::span<const std::uint8_t>) {});
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Comment);
    // Leaves the comment's line, so that " note" is not cut into tokens.
    reader.readSourceLine();
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Other);
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Other);
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::Word);
    EXPECT_EQ(reader.nextToken(true).kind, TokenKind::None);
}

// Each empty line gives a token of its own instead of being skipped. Its line number is the new
// one, but its column is still that of the last real token, here 4 from "abc".
TEST_F(SourceReaderTest, EmptyLineGivesAnEmptyTokenWithTheColumnBefore) {
    load("   abc\n\n\ndef");
    EXPECT_EQ(next(true), (SeenToken{"abc", 1, 4}));
    EXPECT_EQ(next(true), (SeenToken{"", 2, 4}));
    EXPECT_EQ(next(true), (SeenToken{"", 3, 4}));
    EXPECT_EQ(next(true), (SeenToken{"def", 4, 1}));
    EXPECT_TRUE(reader.textUsedUp());  // the last line had no line feed
}

TEST_F(SourceReaderTest, LongestTokenIsAWholeLine) {
    load(chars(1001));
    EXPECT_EQ(reader.nextToken(false).text, chars(1001));
}

// position().column is where the last token began, so rewinding to it gives the same characters
// again. Word mode stops at '*' and gives "f1"; the key spec mode then takes "f1*x" from the same
// place.
TEST_F(SourceReaderTest, RewindCutsTheLastTokenAgainInEitherMode) {
    load("f1*x CursorUp");
    EXPECT_EQ(next(true), (SeenToken{"f1", 1, 1}));
    reader.rewindTo(reader.position().column);
    EXPECT_EQ(next(false), (SeenToken{"f1*x", 1, 1}));
    EXPECT_EQ(next(true), (SeenToken{"CursorUp", 1, 6}));
    reader.rewindTo(reader.position().column);
    EXPECT_EQ(next(true), (SeenToken{"CursorUp", 1, 6}));
}

TEST_F(SourceReaderTest, RewindStaysInsideAShorterLine) {
    load("a\nb");
    reader.nextToken(true);
    reader.rewindTo(900);  // a column of some earlier, longer line
    EXPECT_EQ(next(true), (SeenToken{"b", 2, 1}));
}

// A stopped run makes readSourceLine() return without taking a byte or counting a line. After a
// new Reporter has replaced the stopped one, the first line is therefore still there to be read.
TEST_F(SourceReaderTest, NothingIsReadOnceTheRunIsCancelled) {
    load("abc\ndef\n");
    reporter.stopRun();
    reader.readSourceLine();
    EXPECT_EQ(reader.line(), "");
    EXPECT_EQ(reader.position().line, 1);
    reporter = Reporter(sink);
    reader.readSourceLine();
    EXPECT_EQ(reader.line(), "abc");
}

/// Hands the text over in blocks of 4096 bytes; the read of block `failAt` (from 1) fails.
class FailingSource : public BlockSource {
  public:
    FailingSource(std::string text, int failAt) : text_(std::move(text)), failAt_(failAt) {}
    std::span<const std::uint8_t> next() override {
        ++reads;
        // True only for the latest call. A failed read does not move offset_, so one more call
        // would hand out the same block with failed() false again; the test counts the reads to
        // see that none follows.
        failed_ = reads == failAt_;
        // An empty block means both the end of the text and a failure; failed() tells the two
        // apart.
        if (failed_ || offset_ >= text_.size()) return {};
        std::size_t n = std::min<std::size_t>(4096, text_.size() - offset_);
        auto block = std::span(reinterpret_cast<const std::uint8_t*>(text_.data()) + offset_, n);
        offset_ += n;
        return block;
    }
    bool failed() const override { return failed_; }
    // Public so that the test can check how often the reader asked for a block.
    int reads = 0;

  private:
    std::string text_;
    int failAt_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

TEST(SourceReaderFailure, FailedReadIsReportedAndEndsTheReading) {
    testing::ConsoleFormSink sink;
    Reporter reporter(sink);
    reporter.setPrefix("OLVX");
    FailingSource source(std::string(5000, 'x') + "\nabc\n", 2);  // the second block fails
    SourceReader reader(source, reporter);
    reader.startSource();

    reader.readSourceLine();  // 1,001 bytes of the first block
    reader.readSourceLine();
    reader.readSourceLine();
    reader.readSourceLine();
    reader.readSourceLine();  // meets the end of the first block: the next read fails
    // The first block holds 4,096 bytes, of which four cut lines take 4,004; the fifth keeps the
    // 92 bytes read before the failure.
    EXPECT_EQ(reader.line().size(), 4096u - 4 * 1001);
    EXPECT_TRUE(reader.readFailed());
    // A failed read does not count as the end of the file, so a caller has to ask readFailed() as
    // well.
    EXPECT_FALSE(reader.onLastLine());
    reader.readSourceLine();
    EXPECT_EQ(reader.line().size(), 0u);
    std::string cut = warning(1, 1000, "Possible truncation of line.");
    // Four warnings for the four cut lines, then one error. The sixth call, after the failure,
    // adds no second message.
    EXPECT_EQ(sink.text, cut + warning(2, 1000, "Possible truncation of line.") +
                             warning(3, 1000, "Possible truncation of line.") +
                             warning(4, 1000, "Possible truncation of line.") +
                             "\r\nOLVX Error:  Error reading input file\a");
    EXPECT_FALSE(reporter.runIsGood());
    EXPECT_EQ(source.reads, 2);
}

/// A text given to the reader in blocks of `size` bytes.
struct Chunks : BlockSource {
    // Only a view is kept, so the caller's text must outlive the reading.
    Chunks(std::string_view text, std::size_t size) : rest(text), size(size) {}
    std::span<const std::uint8_t> next() override {
        // substr shortens the last block to what is left, and once the text is used up gives the
        // empty block that ends the reading.
        std::string_view block = rest.substr(0, size);
        rest.remove_prefix(block.size());
        return {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    }
    std::string_view rest;
    std::size_t size;
};

/// A reader started on a text given in blocks of `size` bytes, and the console it reports to.
struct ChunkedReading {
    ChunkedReading(std::string_view text, std::size_t size) : source(text, size) {
        reader.startSource();
    }
    // The order of the members matters: they are built as declared, the reporter needs the sink,
    // and the reader needs the source and the reporter. The constructor's body starts the reader
    // once all four exist.
    Chunks source;
    testing::ConsoleFormSink sink;
    Reporter reporter{sink};
    SourceReader reader{source, reporter};
};

TEST(SourceReaderBlocks, LinesAcrossBlocksOfAnySizeReadTheSame) {
    // A line feed, a cut line, empty lines of each line end and the end may fall anywhere in a
    // block; a block of one byte reads every line byte by byte.
    std::string text =
        "f1 CursorDown\r\n" + std::string(1500, 'y') + "\n* c\n\nx &\r\n\r\n\r\r\n\n\r\n \r\nlast";
    std::vector<std::string> expected;
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1001},
                                  std::size_t{4096}, text.size()}) {
        ChunkedReading reading(text, blockSize);
        SourceReader& reader = reading.reader;
        const testing::ConsoleFormSink& sink = reading.sink;
        std::vector<std::string> lines;
        do {
            reader.readSourceLine();
            // Where each line begins and whether it continues or is continued.
            lines.push_back(std::to_string(reader.position().line) + "@" +
                            std::to_string(reader.lineOffset()) + (reader.continues() ? "&" : "") +
                            (reader.continued() ? "+" : "") + ":" + std::string(reader.line()));
        } while (!reader.onLastLine() && lines.size() < 30);
        lines.push_back(sink.text);
        // The first round, with blocks of one byte, sets the list that the other sizes have to
        // match. The checks after the loop fix parts of it by hand.
        if (expected.empty()) expected = lines;
        EXPECT_EQ(lines, expected) << blockSize;
    }
    EXPECT_EQ(expected.size(), 13u);
    // The first line takes 15 bytes, the 1,500 'y' and LF 1,501, then 4, 1 and 5 bytes: 1,526. The
    // '+' comes from "x &" on the line before.
    EXPECT_EQ(expected[6], "7@1526+:");
    EXPECT_EQ(expected[11], "12@1537:last");
}

TEST(SourceReaderBlocks, EmptyLinesPassedOverLeaveTheNextLineAsReadingEachWould) {
    // Runs of empty lines of each line end, a CR CR LF that only trimming empties, a run after a
    // line that ends in '&', and enough of them for the line number to go round.
    const std::string text =
        "a\n\n\r\n\n\r\r\n\n\r\n  b &\n\n\n\r\nc\n" + std::string(65540, '\n') + "d\n\n\ne";
    // Where each line that is not empty begins and what it holds, and where the reading ended.
    auto read = [&text](std::size_t blockSize, bool pass) {
        ChunkedReading reading(text, blockSize);
        SourceReader& reader = reading.reader;
        const testing::ConsoleFormSink& sink = reading.sink;
        std::vector<std::string> lines;
        do {
            reader.readSourceLine();
            if (reader.lineSize() == 0) {
                if (pass) reader.passEmptyLines();
                // In a do-while loop this goes to the test at the bottom, so an empty last line
                // still ends the reading.
                continue;
            }
            lines.push_back(std::to_string(reader.position().line) + "/" +
                            std::to_string(reader.lineCount()) + "@" +
                            std::to_string(reader.lineOffset()) + (reader.continued() ? "+" : "") +
                            ":" + std::string(reader.line()));
        } while (!reader.onLastLine());
        lines.push_back(std::to_string(reader.lineCount()) + sink.text);
        return lines;
    };
    // The reference reads each empty line singly and has the whole text in one block; the runs
    // below pass over them with passEmptyLines().
    const std::vector<std::string> expected = read(text.size(), false);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected[2], "12/12@22:c");
    EXPECT_EQ(expected[3], "17/65553@65564:d");
    for (std::size_t blockSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}, text.size()})
        EXPECT_EQ(read(blockSize, true), expected) << blockSize;
}

}  // namespace
}  // namespace olvx
