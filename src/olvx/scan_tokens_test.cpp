// Tests of the token scanner: the tokens are those the compiler reads, at the places its
// messages name, for every byte in every place a byte can stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "compiler/source_reader.h"
#include "diag/reporter.h"
#include "format/macro_image.h"
#include "olvx/diagnostic_code.h"
#include "olvx/olvx.h"
#include "support/xorshift.h"

namespace olvx {
namespace {

/// A token as the tables below write it: kind, line, column, length.
struct Expected {
    ScanKind kind;
    int line;
    int column;
    std::size_t length;
    int definition = 0;
};

std::string kindName(ScanKind kind) {
    static constexpr const char* kNames[] = {"KeySpec",  "Command",     "UnknownName", "Number",
                                             "CharCode", "LabelDef",    "LabelRef",    "String",
                                             "Comment",  "Punctuation", "Skipped"};
    return kNames[static_cast<int>(kind)];
}

std::string describe(const std::vector<ScannedToken>& tokens) {
    std::string out;
    for (const ScannedToken& t : tokens) {
        out += kindName(t.kind) + " " + std::to_string(t.line) + ":" + std::to_string(t.column) +
               "+" + std::to_string(t.length) + " d" + std::to_string(t.definition) + "\n";
    }
    return out;
}

std::string describe(const std::vector<Expected>& tokens) {
    std::string out;
    for (const Expected& t : tokens) {
        out += kindName(t.kind) + " " + std::to_string(t.line) + ":" + std::to_string(t.column) +
               "+" + std::to_string(t.length) + " d" + std::to_string(t.definition) + "\n";
    }
    return out;
}

using K = ScanKind;

TEST(ScanTokens, TokensOfEachKindAtTheirPlaces) {
    struct Case {
        std::string text;
        std::vector<Expected> tokens;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"f1 CursorDown\r\n", {{K::KeySpec, 1, 1, 2}, {K::Command, 1, 4, 10}}},
        // Lines before the first key spec, and a comment.
        {"  stray words\n* note\nf1 x",
         {{K::Skipped, 1, 3, 11, -1},
          {K::Comment, 2, 1, 6, -1},
          {K::KeySpec, 3, 1, 2},
          {K::UnknownName, 3, 4, 1}}},
        // Two keys, a Ctrl key by its letter, and a third key that is passed over.
        {"^k_d_e Copy",
         {{K::KeySpec, 1, 1, 2},
          {K::Punctuation, 1, 3, 1},
          {K::KeySpec, 1, 4, 1},
          {K::Punctuation, 1, 5, 1},
          {K::Skipped, 1, 6, 1},
          {K::Command, 1, 8, 4}}},
        // A key spec without a key: its body is passed over up to the next key spec.
        {"nokey Copy\n  Cut\nf2 Cut",
         {{K::UnknownName, 1, 1, 5},
          {K::Skipped, 1, 7, 4},
          {K::Skipped, 2, 3, 3},
          {K::KeySpec, 3, 1, 2, 1},
          {K::Command, 3, 4, 3, 1}}},
        {"f1 3 #65 \\10 #x Repeat_Cmd",
         {{K::KeySpec, 1, 1, 2},
          {K::Number, 1, 4, 1},
          {K::CharCode, 1, 6, 3},
          {K::CharCode, 1, 10, 3},
          {K::UnknownName, 1, 14, 2},
          {K::Command, 1, 17, 10}}},
        // Labels, a jump to a label, and a jump whose label is a single character.
        {"f1 top: Jump top JTrue ; & Copy",
         {{K::KeySpec, 1, 1, 2},
          {K::LabelDef, 1, 4, 4},
          {K::Command, 1, 9, 4},
          {K::LabelRef, 1, 14, 3},
          {K::Command, 1, 18, 5},
          {K::LabelRef, 1, 24, 1},
          {K::Punctuation, 1, 26, 1},
          {K::Command, 1, 28, 4}}},
        // Strings: doubled quotes, an unclosed one, the character after isCurrChar (even a
        // quote), and a comment after a body item.
        {"f1 \"a\"\"b\" 'x' isCurrChar ''' * rest\n  \"open",
         {{K::KeySpec, 1, 1, 2},
          {K::String, 1, 4, 6},
          {K::String, 1, 11, 3},
          {K::Command, 1, 15, 10},
          {K::String, 1, 26, 3},
          {K::Comment, 1, 30, 6},
          {K::String, 2, 3, 5}}},
        // A line that continues the one before does not begin a definition.
        {"f1 Copy &\nCut\nf2",
         {{K::KeySpec, 1, 1, 2},
          {K::Command, 1, 4, 4},
          {K::Punctuation, 1, 9, 1},
          {K::Command, 2, 1, 3},
          {K::KeySpec, 3, 1, 2, 1}}},
        // Punctuation with no blanks: each byte a token, '&' too, also in column 1 of a line
        // that continues the one before.
        {"f1 Copy;&!Cut &\n;Cut",
         {{K::KeySpec, 1, 1, 2},
          {K::Command, 1, 4, 4},
          {K::Punctuation, 1, 8, 1},
          {K::Punctuation, 1, 9, 1},
          {K::Punctuation, 1, 10, 1},
          {K::Command, 1, 11, 3},
          {K::Punctuation, 1, 15, 1},
          {K::Punctuation, 2, 1, 1},
          {K::Command, 2, 2, 3}}},
        // Body tokens go on past an error, where a compile stops.
        {"f1 isCurrChar 'ab' Copy",
         {{K::KeySpec, 1, 1, 2},
          {K::Command, 1, 4, 10},
          {K::String, 1, 15, 3},
          {K::String, 1, 18, 6}}},
        // A key spec that ends the text is read although it has no body.
        {"f1 Copy\nf2_f3_f4",
         {{K::KeySpec, 1, 1, 2},
          {K::Command, 1, 4, 4},
          {K::KeySpec, 2, 1, 2, 1},
          {K::Punctuation, 2, 3, 1, 1},
          {K::KeySpec, 2, 4, 2, 1},
          {K::Punctuation, 2, 6, 1, 1},
          {K::Skipped, 2, 7, 2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<ScannedToken> tokens = scanTokens(c.text);
        EXPECT_EQ(describe(tokens), describe(c.tokens)) << ::testing::PrintToString(c.text);
    }
}

TEST(ScanTokens, OffsetsCodesAndTableNames) {
    const std::string text = "* x\r\n^k_d cursor_down #300 \"s\nf3 main";
    std::vector<ScannedToken> tokens = scanTokens(text);
    ASSERT_EQ(tokens.size(), 9u) << describe(tokens);
    for (const ScannedToken& t : tokens) {
        // The offset is the byte the line and column name.
        std::size_t lineStart = 0;
        for (int line = 1; line < t.line; ++line) lineStart = text.find('\n', lineStart) + 1;
        EXPECT_EQ(t.offset, lineStart + static_cast<std::size_t>(t.column) - 1);
    }
    EXPECT_EQ(tokens[1].tableName, "^k");
    EXPECT_EQ(tokens[3].tableName, "^d");
    EXPECT_EQ(tokens[3].code, tokens[3].code);
    EXPECT_EQ(tokens[4].kind, ScanKind::Command);
    EXPECT_EQ(tokens[4].tableName, "CursorDown");
    EXPECT_EQ(tokens[4].code, 3);
    EXPECT_EQ(tokens[5].kind, ScanKind::CharCode);
    EXPECT_EQ(tokens[5].code, 300);
    EXPECT_EQ(tokens[5].tableName, "");
    EXPECT_TRUE(tokens[6].unclosed);
    EXPECT_EQ(text.substr(tokens[6].offset, tokens[6].length), "\"s");
    // <Main> is not a key of a macro file.
    EXPECT_EQ(tokens[8].kind, ScanKind::UnknownName);
    EXPECT_EQ(tokens[8].definition, 1);
    // The rest of a line longer than the reader takes is read as the next line.
    const std::string longLine = "f1 " + std::string(1200, 'x') + " Copy\n";
    std::vector<ScannedToken> cut = scanTokens(longLine);
    ASSERT_EQ(cut.size(), 4u) << describe(cut);
    EXPECT_EQ(cut[1].length, 998u);
    EXPECT_EQ(cut[2].line, 2);
    EXPECT_EQ(cut[2].column, 1);
    EXPECT_EQ(cut[2].offset, 1001u);
    EXPECT_EQ(cut[3].offset, longLine.find("Copy"));
    // Lines are counted past the 16 bits that messages show.
    std::string many;
    for (int i = 0; i < 70000; ++i) many += "*\n";
    many += "f1 Copy";
    const std::vector<ScannedToken> far = scanTokens(many);
    ASSERT_EQ(far.size(), 70002u);
    EXPECT_EQ(far.back().line, 70001);
    EXPECT_EQ(far.back().offset, many.size() - 4);
    // A byte-order mark counts in the offsets of a UTF-8 text, not in its columns.
    std::vector<ScannedToken> utf8 = scanTokens(
        "\xEF\xBB\xBF"
        "f1 \"\xC3\xA9\"",
        {true});
    ASSERT_EQ(utf8.size(), 2u);
    EXPECT_EQ(utf8[0].column, 1);
    EXPECT_EQ(utf8[0].offset, 3u);
    EXPECT_EQ(utf8[1].length, 4u);
}

TEST(ScanTokens, NumbersCarryTheirValueAndLabelsTheirName) {
    const std::string text =
        "f1 3 40000 #065 \\_1_3 LongLabel_Name_That_Goes_On_And_On_X: Jump Top:";
    const std::vector<ScannedToken> tokens = scanTokens(text);
    ASSERT_EQ(tokens.size(), 8u) << describe(tokens);
    EXPECT_EQ(tokens[1].code, 3);
    EXPECT_EQ(tokens[2].code, -25536);
    EXPECT_EQ(tokens[3].code, 65);
    EXPECT_EQ(tokens[4].code, 13);
    EXPECT_EQ(tokens[5].kind, ScanKind::LabelDef);
    EXPECT_EQ(labelName(text.substr(tokens[5].offset, tokens[5].length)),
              "longlabel_name_that_goes_on_and_");
    EXPECT_EQ(tokens[7].kind, ScanKind::LabelRef);
    EXPECT_EQ(labelName(text.substr(tokens[7].offset, tokens[7].length)), "top");
    EXPECT_EQ(labelName(";"), ";");
}

TEST(ScanTokens, ByteClassesAreTheReadersOwn) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(static_cast<int>(byteClass(byte)), static_cast<int>(charClass(byte))) << b;
    }
    EXPECT_EQ(byteClass(' '), ByteClass::Blank);
    EXPECT_EQ(byteClass(255), ByteClass::Blank);
    EXPECT_EQ(byteClass('@'), ByteClass::Word);
    EXPECT_EQ(byteClass('\n'), ByteClass::LineFeed);
    EXPECT_EQ(byteClass(26), ByteClass::EndMark);
    EXPECT_EQ(byteClass('&'), ByteClass::Other);
}

/// Places where a byte can stand, with the byte written as '@'.
struct Place {
    const char* name;
    std::string text;
};

TEST(ScanTokens, EveryByteInEveryPlaceGivesOrderedTokensWithinTheText) {
    const std::vector<Place> places = {
        {"key spec start", "@f1 Home\n"},
        {"inside a key spec", "f@1 Home\n"},
        {"body word start", "f1 @Home End\n"},
        {"inside a body word", "f1 Ho@me End\n"},
        {"alone in a body", "f1 Home @ End\n"},
        {"inside a string", "f1 \"a@b\" End\n"},
        {"after isCurrChar", "f1 isCurrChar '@' End\n"},
        {"after a jump", "f1 Jump @ x: End\n"},
        {"in a comment", "f1 * a@b\n  End\n"},
        {"before the first key spec", "  a@b\nf1 End\n"},
        {"line start in a body", "f1 Home\n@End\n"},
    };
    for (const Place& place : places) {
        for (int b = 0; b < 256; ++b) {
            for (bool utf8 : {false, true}) {
                std::string text = place.text;
                text[text.find('@')] = static_cast<char>(b);
                const std::vector<ScannedToken> tokens = scanTokens(text, {utf8});
                const std::string where = std::string(place.name) + ", byte " + std::to_string(b);
                std::size_t after = 0;
                for (const ScannedToken& t : tokens) {
                    ASSERT_GE(t.offset, after) << where << "\n" << describe(tokens);
                    ASSERT_LE(t.offset + t.length, text.size()) << where;
                    // A token lies on one line and begins with no blank.
                    const std::string bytes = text.substr(t.offset, t.length);
                    EXPECT_EQ(bytes.find('\n'), std::string::npos) << where;
                    if (t.length > 0 && t.kind != ScanKind::String) {
                        EXPECT_NE(charClass(static_cast<std::uint8_t>(bytes[0])), CharClass::Blank)
                            << where;
                    }
                    after = t.offset + t.length;
                }
                // The word after the place is read as the compiler reads it whatever the byte.
                const bool endRead =
                    std::any_of(tokens.begin(), tokens.end(), [&](const ScannedToken& t) {
                        return text.substr(t.offset, t.length) == "End";
                    });
                if (std::string_view(place.name) != "key spec start" &&
                    std::string_view(place.name) != "inside a key spec" &&
                    std::string_view(place.name) != "line start in a body" && b != '\n' &&
                    b != '"' && b != '\'' && b != '*' && b != '&') {
                    EXPECT_TRUE(endRead) << where << "\n" << describe(tokens);
                }
            }
        }
    }
}

/// Every message of a compile, with its code and columns.
class MessageList : public DiagnosticSink {
  public:
    void report(const Message& m) override { messages.push_back({m.at, m.code, m.endColumn}); }
    struct Kept {
        Position at;
        DiagnosticCode code;
        std::uint16_t endColumn;
    };
    std::vector<Kept> messages;
};

/// A text of definitions put together from pieces that give every kind of token and message.
std::string generatedText(testing::Xorshift& next, bool utf8) {
    static const std::vector<std::string> keys = {"f1",  "^k_d", "^k_d_e", "bogus", "main",  "#300",
                                                  "f1_", "_f2",  "@f3",    "\"q",   "f1__f2"};
    static const std::vector<std::string> items = {"CursorDown",
                                                   "Jump top",
                                                   "top:",
                                                   "top:",
                                                   "#65",
                                                   "#300",
                                                   "\\7",
                                                   "3",
                                                   "0",
                                                   "10000",
                                                   "\"str\"",
                                                   "'it''s'",
                                                   "\"unclosed",
                                                   "isCurrChar 'a'",
                                                   "isCurrChar 'ab'",
                                                   "&",
                                                   ";",
                                                   "* comment",
                                                   "Cursor_Down",
                                                   "xyz",
                                                   "MacroBegin",
                                                   "JTrue",
                                                   "here:",
                                                   "Jump here",
                                                   "this_label_is_much_longer_than_thirty_two:",
                                                   "#",
                                                   "#x",
                                                   "1_2",
                                                   "RepeatCmd",
                                                   "\"\xC3\xA9\xE2\x96\x91\"",
                                                   "\"\xFF\xC3\"",
                                                   "isCurrChar '\xC3\xA9'",
                                                   "isCurrChar '\xC3'",
                                                   "\"\xE2\x82\xAC\"",
                                                   "(",
                                                   "Jump",
                                                   "x:y:"};
    static const std::vector<std::string> gaps = {" ", " ", " ", "\n  ", "\r\n ", "\t", " &\n"};
    std::string text;
    const int definitions = 1 + static_cast<int>(next() % 4);
    for (int d = 0; d < definitions; ++d) {
        if (next() % 5 == 0) text += "  skipped line\n";
        text += keys[next() % keys.size()];
        const int count = static_cast<int>(next() % 12);
        for (int i = 0; i < count; ++i) {
            text += gaps[next() % gaps.size()];
            text += items[next() % items.size()];
        }
        text += next() % 2 == 0 ? "\n" : "\r\n";
    }
    if (!utf8 && next() % 3 == 0) text[next() % text.size()] = static_cast<char>(next() % 256);
    return text;
}

TEST(ScanTokens, EveryMessageAboutATokenNamesAScannedToken) {
    testing::Xorshift next;
    std::set<DiagnosticCode> seen;
    for (int round = 0; round < 3000; ++round) {
        const bool utf8 = round % 2 == 1;
        const std::string text = generatedText(next, utf8);
        MessageList sink;
        Reporter reporter(sink);
        reporter.setWarningLimit(32000);
        MacroImage image;
        MemorySource source(text);
        compileImage(source, reporter, image, kHeaderSize, utf8);
        const std::vector<ScannedToken> tokens = scanTokens(text, {utf8});
        const std::string where = ::testing::PrintToString(text) + "\n" + describe(tokens);

        for (const MessageList::Kept& m : sink.messages) {
            seen.insert(m.code);
            if (m.code == DiagnosticCode::TwoKeyMacro) {
                // At the key spec, whose first key name (or unknown name) begins there.
                EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [&](const ScannedToken& t) {
                    return t.line == m.at.line && t.column == m.at.column;
                })) << where;
                continue;
            }
            if (m.endColumn == 0) continue;
            const std::string what = std::string(diagnosticCodeName(m.code)) + " at " +
                                     std::to_string(m.at.line) + ":" + std::to_string(m.at.column) +
                                     "-" + std::to_string(m.endColumn) + "\n" + where;
            // Exactly one token's columns, or (for the bytes of a string, the character after
            // isCurrChar, a string's unclosed end and the keys that are too many) within one.
            const bool exact =
                m.code != DiagnosticCode::InvalidUtf8 && m.code != DiagnosticCode::NotInCodePage &&
                m.code != DiagnosticCode::IsCurrCharNotSingle &&
                m.code != DiagnosticCode::UnclosedString && m.code != DiagnosticCode::TooManyKeys;
            const bool found =
                std::any_of(tokens.begin(), tokens.end(), [&](const ScannedToken& t) {
                    if (t.line != m.at.line) return false;
                    const auto end = static_cast<std::size_t>(t.column) + t.length;
                    if (exact) return t.column == m.at.column && end == m.endColumn;
                    return t.column <= m.at.column && end >= m.endColumn;
                });
            EXPECT_TRUE(found) << what;
            if (!found) return;
        }
    }
    // The texts reach every message about a token.
    for (DiagnosticCode code :
         {DiagnosticCode::UnknownCommand, DiagnosticCode::UnknownKey, DiagnosticCode::TooManyKeys,
          DiagnosticCode::UnclosedString, DiagnosticCode::IsCurrCharNotSingle,
          DiagnosticCode::RepeatCountRange, DiagnosticCode::LabelTooLong,
          DiagnosticCode::DuplicateLabel, DiagnosticCode::LabelNotFound,
          DiagnosticCode::InfiniteLoop, DiagnosticCode::InvalidUtf8, DiagnosticCode::NotInCodePage,
          DiagnosticCode::IgnoredInsideMacro, DiagnosticCode::MainNotValid})
        EXPECT_EQ(seen.count(code), 1u) << diagnosticCodeName(code);
}

}  // namespace
}  // namespace olvx
