// The definition compiler: key specs, every kind of body item with its bytes
// and messages, the ends of a definition, and the room of the body.
#include "compiler/definition_compiler.h"

#include <gtest/gtest.h>

#include "compiler/compiler_test_support.h"
#include "vocab/command_table.h"

namespace olvx {
namespace {

using testing::bytes;
using testing::error;
using testing::warning;

/// One definition "f1 <items>": its body, its messages and whether the run stayed good.
struct BodyCase {
    // The defaults let a case with two values expect a silent, good run. A warning leaves the run
    // good, so just the cases that expect an error pass false.
    BodyCase(const char* items, std::string body, std::string messages = "", bool good = true)
        : items(items), body(std::move(body)), messages(std::move(messages)), good(good) {}

    // Held as a bare pointer, not a copy: a case built from a std::string with c_str() needs that
    // string to live until expectBodies returns.
    const char* items;
    std::string body;
    // The console text after the "." that is printed for the definition itself, in the order the
    // messages appear.
    std::string messages;
    bool good;
};

class DefinitionTest : public testing::SourceTest {};

// Each case gets a harness of its own, so no console text, line number or warning count carries
// over from the case before. One definition is compiled per case.
void expectBodies(std::initializer_list<BodyCase> cases) {
    for (const BodyCase& c : cases) {
        testing::SourceHarness h;
        // "f1 " takes columns 1 to 3, so the first item stands in column 4. The columns in the
        // expected messages all count from there: after "CursorUp ", the next item is in column
        // 13.
        h.load(std::string("f1 ") + c.items + "\n");
        testing::Compiled compiled = h.compileNext();
        EXPECT_EQ(compiled.body, c.body) << c.items;
        // The whole console is compared, so an extra message fails a case just as a missing one
        // does.
        EXPECT_EQ(h.console(), "." + c.messages) << c.items;
        EXPECT_EQ(compiled.good, c.good) << c.items;
        // 59 is the key f1. Whatever the items are, even unknown ones, they must not change the
        // key spec.
        EXPECT_EQ(compiled.keys, std::vector<std::uint16_t>{59}) << c.items;
    }
}

// Case is ignored, and so are underscores inside or after a name, but a leading one makes the name
// unknown. Messages show the token in lower case. '-' is no part of a name, so Cursor-Down falls
// into three tokens at columns 4, 10 and 11, each with its own warning.
TEST(DefinitionCompiler, CommandsInEverySpelling) {
    expectBodies({
        {"CursorDown 3", bytes({3, 159, 40, '2', 44})},
        {"Cursor_Down CURSORDOWN cursor__down CursorDown_", bytes({3, 3, 3, 3})},
        {"BegFile ToggleSortCaseInsensitive ToggleCenterFinds", bytes({0, 197, 201})},
        {"_cursordown", "", warning(1, 4, "Unknown command <_cursordown> skipped.")},
        {"; CursorUp", bytes({6}), warning(1, 4, "Unknown command <;> skipped.")},
        {"Cursor-Down", bytes({}),
         warning(1, 4, "Unknown command <cursor> skipped.") +
             warning(1, 10, "Unknown command <-> skipped.") +
             warning(1, 11, "Unknown command <down> skipped.")},
    });
}

// Punctuation next to other items, with no blank between: each byte a token of its own.
TEST(DefinitionCompiler, PunctuationWithoutBlanks) {
    // CursorUp fills columns 4 to 11, so the two semicolons are reported at 12 and 13. '&' writes
    // no byte and gives no message. A jump whose label is not found keeps the displacement 2, 0:
    // counted from its own first byte, that leads just past the operand to the next item.
    expectBodies({
        {"CursorUp;;CursorDown", bytes({6, 3}),
         warning(1, 12, "Unknown command <;> skipped.") +
             warning(1, 13, "Unknown command <;> skipped.")},
        {"CursorUp&CursorDown&&#65", bytes({6, 3, 40, 65})},
        {"\"x\"!'y'", bytes({40, 'x', 40, 'y'}), warning(1, 7, "Unknown command <!> skipped.")},
        {"(3)CursorUp", bytes({159, 40, '2', 44, 6}),
         warning(1, 4, "Unknown command <(> skipped.") +
             warning(1, 6, "Unknown command <)> skipped.")},
        // After a jump the next token names its label, whatever it is; '&' is none.
        {"Jump&!CursorUp", bytes({158, 2, 0, 6}),
         warning(1, 9, "Label <!> not found--jump ignored.")},
    });
}

// A code is '#' or '\' with a decimal number and is written as 40 and the code byte. Letters
// straight after the digits are dropped, as in #12ab. Above 255 the result depends on the place:
// first in a body it leaves a lone 40, later it is ignored with a warning. Messages show the token
// with a 0 in place of its '#', so #256 appears as <0256>.
TEST(DefinitionCompiler, CharacterCodes) {
    // Zero is accepted when the digits are missing or all zeros, but #65536, which wraps to zero,
    // is reported as unknown.
    expectBodies({
        {"#65 \\65 #12ab", bytes({40, 65, 40, 65, 40, 12})},
        {"# #0 #000 #255", bytes({40, 0, 40, 0, 40, 0, 40, 255})},
        {"#65601", bytes({40, 65})},  // numbers wrap modulo 65536
        {"#300", bytes({40})},        // no room for the code: InputCh alone
        {"CursorUp #256", bytes({6}), warning(1, 13, "<0256> ignored inside macro.")},
        {"#abc", "", warning(1, 4, "Unknown command <0abc> skipped.")},
        {"#x #0x", "",
         warning(1, 4, "Unknown command <0x> skipped.") +
             warning(1, 7, "Unknown command <00x> skipped.")},
        {"#65536", "", warning(1, 4, "Unknown command <065536> skipped.")},
        // A code that wraps to a negative number passes the signed range test and gives its
        // low byte: 40000 is -25536, 0x9C40; 65535 is -1.
        {"#40000", bytes({40, 0x40})},
        {"CursorUp #65535 \\40000", bytes({6, 40, 255, 40, 0x40})},
    });
}

// "First" means that the body is still empty, not that the token is the first one. MacroBegin
// writes nothing, so a second MacroBegin straight after it is still accepted and dropped, while
// after CursorUp the same word gets a warning. The name in the message has lost its underscores:
// Macro_Record is shown as <macrorecord>.
TEST(DefinitionCompiler, CommandsOnlyAllowedFirst) {
    expectBodies({
        {"InputCh", bytes({40})},
        {"MacroRecord", bytes({94})},
        {"Literal", bytes({43})},
        {"Unknown_Command", bytes({128})},
        {"MacroBegin MacroBegin CursorUp", bytes({6})},
        {"MacroBegin", ""},
        {"CursorUp InputCh", bytes({6}), warning(1, 13, "<inputch> ignored inside macro.")},
        {"CursorUp Macro_Record Literal UnknownCommand MacroBegin", bytes({6}),
         warning(1, 13, "<macrorecord> ignored inside macro.") +
             warning(1, 26, "<literal> ignored inside macro.") +
             warning(1, 34, "<unknowncommand> ignored inside macro.") +
             warning(1, 49, "<macrobegin> ignored inside macro.")},
    });
}

// A count n is written as 159, then the digits of n - 1 with a 40 before each, then 44. So 12
// becomes 11 and gives 40 '1' 40 '1'. The accepted range is 2 to 10000 after wrapping modulo
// 65536: 65538 counts as 2. RepeatCmd and 32767 write 159 with no digits at all.
TEST(DefinitionCompiler, RepeatCounts) {
    const std::string outOfRange = warning(1, 4, "RepeatCmd count out of range.");
    // An out-of-range count still writes a complete item, with the single digit 0, so what follows
    // it in the body keeps its meaning. The message is a warning and the run stays good.
    const std::string zero = bytes({159, 40, '0', 44});
    expectBodies({
        {"RepeatCmd", bytes({159})},
        {"32767", bytes({159})},
        {"2", bytes({159, 40, '1', 44})},
        {"12", bytes({159, 40, '1', 40, '1', 44})},
        {"12ab", bytes({159, 40, '1', 40, '1', 44})},
        {"65538", bytes({159, 40, '1', 44})},
        {"10000", bytes({159, 40, '9', 40, '9', 40, '9', 40, '9', 44})},
        {"0", zero, outOfRange},
        {"1", zero, outOfRange},
        {"10001", zero, outOfRange},
        {"40000", zero, outOfRange},
        {"65535", zero, outOfRange},
    });
}

// Each character becomes 40 and its byte. The quote that opened the string stands for itself when
// doubled, and the other kind needs no doubling. Inside a string '*', '&' and ';' are plain
// characters. An unclosed string keeps what was read and gives a warning, not an error.
TEST(DefinitionCompiler, QuotedStrings) {
    // Reported one column past the last character: "abc without its end fills columns 4 to 7, so
    // the warning names 8. In the case that ends in two quotes, those count as one quote character
    // and the string stays open.
    const std::string notClosed = "Quoted string not closed at end of line.";
    expectBodies({
        {"\"a\"\"b\"", bytes({40, 'a', 40, '"', 40, 'b'})},
        {"\"\" ''", ""},
        {"'it''s'", bytes({40, 'i', 40, 't', 40, '\'', 40, 's'})},
        {"'say \"hi\"'",
         bytes({40, 's', 40, 'a', 40, 'y', 40, ' ', 40, '"', 40, 'h', 40, 'i', 40, '"'})},
        {"\"x*&;\" CursorUp", bytes({40, 'x', 40, '*', 40, '&', 40, ';', 6})},
        {"\"a\"b", bytes({40, 'a'}), warning(1, 7, "Unknown command <b> skipped.")},
        {"\"abc", bytes({40, 'a', 40, 'b', 40, 'c'}), warning(1, 8, notClosed)},
        {"CursorUp \"", bytes({6}), warning(1, 14, notClosed)},
        {"\"ab\"\"", bytes({40, 'a', 40, 'b', 40, '"'}), warning(1, 9, notClosed)},
        {"\"\xff\x1a\t\"", bytes({40, 0xFF, 40, 0x1A, 40, '\t'})},
    });
}

// After isCurrChar the next character is written without its 40. A command in between does not use
// this up: in 200, 6, 'x' the string after CursorUp still goes in bare. Just one character is
// treated so, and a following "y" is written as 40, 'y' again.
TEST(DefinitionCompiler, IsCurrCharTakesOneCharacter) {
    // This one is an error and ends the run, so the CursorUp after "ab" is not compiled. The first
    // character read is still in the body. Three quotes in a row are accepted as a single quote
    // character.
    const std::string single = "Quoted string after isCurrChar can only be a single letter.";
    expectBodies({
        {"isCurrChar 'x'", bytes({200, 'x'})},
        {"is_Curr_Char \"'\"", bytes({200, '\''})},
        {"isCurrChar \"\"\"", bytes({200, '"'})},
        {"isCurrChar #13", bytes({200, 13})},
        {"isCurrChar CursorUp \"x\"", bytes({200, 6, 'x'})},
        {"isCurrChar 'x' \"y\"", bytes({200, 'x', 40, 'y'})},
        {"isCurrChar #300 'y'", bytes({200, 'y'}), warning(1, 15, "<0300> ignored inside macro.")},
        {"isCurrChar \"ab\" CursorUp", bytes({200, 'a'}), error(1, 17, single), false},
        {"isCurrChar \"\"", bytes({200, '"'}), error(1, 17, single), false},
        {"isCurrChar \"", bytes({200}), error(1, 16, single), false},
        {"isCurrChar \"x", bytes({200, 'x'}), error(1, 17, single), false},
    });
}

// Every byte that finds no room gives an error at the token it belongs to, and the item is carried
// through to its end before the run stops. "abc" needs 6 bytes: with room for 3 it gives 3 errors,
// and CursorUp after it adds none.
TEST(DefinitionCompiler, BodyStopsAtTheRoomWithAnErrorPerByte) {
    struct Case {
        const char* items;
        // The number of body bytes the compiler may write for this case.
        std::size_t room;
        std::string body;
        std::string messages;
    };
    const Case cases[] = {
        {"\"abc\" CursorUp", 3, bytes({40, 'a', 40}),
         error(1, 4, "Macro too long!") + error(1, 4, "Macro too long!") +
             error(1, 4, "Macro too long!")},
        {"CursorUp", 0, "", error(1, 4, "Macro too long!")},
        // A long string goes in at once as far as it fits, then byte by byte with an error each.
        {"\"abcdefghijklmnopqrstuvwxyz0123456789ABCD\"", 51,
         [] {
             // The string has 40 characters and needs 80 bytes. A room of 51 holds 25 pairs, a to
             // y, and the 40 (0x28) that belongs to z.
             std::string body;
             for (char c : std::string("abcdefghijklmnopqrstuvwxy")) body += {'\x28', c};
             return body + '\x28';
         }(),
         [] {
             std::string all;
             // 80 bytes needed less the 51 that fit leaves 29 errors.
             for (int i = 0; i < 29; ++i) all += error(1, 4, "Macro too long!");
             return all;
         }()},
        {"CursorUp CursorDown Escape", 1, bytes({6}), error(1, 13, "Macro too long!")},
        // A code on a later line with room for its InputCh alone.
        {"CursorUp CursorDown\n  Escape #13", 4, bytes({6, 3, 118, 40}),
         error(2, 10, "Macro too long!")},
        {"5", 4, bytes({159, 40, '4', 44}), ""},
        {"10000", 10, bytes({159, 40, '9', 40, '9', 40, '9', 40, '9', 44}), ""},
        {"10000", 9, bytes({159, 40, '9', 40, '9', 40, '9', 40, '9'}),
         error(1, 4, "Macro too long!")},
        {"a: CursorUp Jump a", 4, bytes({6, 158, 0xFE, 0xFF}), ""},
        {"CursorUp isCurrChar", 2, bytes({6, 200}), ""},
        {"CursorUp isCurrChar", 1, bytes({6}), error(1, 13, "Macro too long!")},
        {"11", 4, bytes({159, 40, '1', 40}),
         error(1, 4, "Macro too long!") + error(1, 4, "Macro too long!")},
        // The jump was never followed by its label token: no label warning after the error.
        {"CursorUp Jump x", 3, bytes({6, 158, 2}), error(1, 13, "Macro too long!")},
        // Jumps recorded before the error are still fixed up.
        {"a: CursorUp Jump a \"abc\"", 6, bytes({6, 158, 0xFE, 0xFF, 40, 'a'}),
         error(1, 23, "Macro too long!") + error(1, 23, "Macro too long!") +
             error(1, 23, "Macro too long!") + error(1, 23, "Macro too long!")},
    };
    for (const Case& c : cases) {
        testing::SourceHarness h;
        h.load(std::string("f1 ") + c.items + "\n");
        // The room is handed over here, so the same text can be tried with a body that just fits
        // and one that is a byte short, as with 10000 at 10 and 9.
        testing::Compiled compiled = h.compileNext(c.room);
        EXPECT_EQ(compiled.body, c.body) << c.items;
        EXPECT_EQ(h.console(), "." + c.messages) << c.items;
        // The messages in this table are all errors, so a run is good exactly when none is
        // expected.
        EXPECT_EQ(compiled.good, c.messages.empty()) << c.items;
    }
}

TEST(DefinitionCompiler, TheUtf8NoteNamesTheFirstCharacterInAString) {
    // Notes reach the sink by a call of their own, apart from messages. Recording just their
    // places keeps the test free of the wording and of the warnings that the odd bytes outside
    // strings cause.
    struct NoteSink : DiagnosticSink {
        std::vector<Position> notes;
        void report(const Message&) override {}
        void note(std::string_view, Position at) override { notes.push_back(at); }
    };
    struct Case {
        const char* text;
        // Empty or one entry: the note is given once for a source, at the first byte of the
        // character. In the third case the lone 0xFF in column 5 does not count, and the note
        // names column 6.
        std::vector<Position> notes;
    };
    const Case cases[] = {
        {"f1 \"abc\" \"x\xC3\xA9\"\n", {{1, 12}}},
        {"f1 \"abc\" 'd'\n   \"\xC3\xA9\"\n", {{2, 5}}},
        {"f1 \"\xFF\xC3\xA9\" \"\xC3\xA9\"\n", {{1, 6}}},
        // Bytes above 127 outside strings, or no character of more than one byte.
        {"f1 \"abc\" * \xC3\xA9\n", {}},
        {"f1 \"ab\" \xC3\xA9 \"cd\"\n", {}},
        {"f1 \"\xC3\" \"\xA9\" \"\xFF\"\n", {}},
        {"f1 \"a\"\"\xC3\xA9\"\n", {{1, 8}}},
    };
    for (const Case& c : cases) {
        NoteSink sink;
        // The parts are put together by hand here, so that the reporter writes to this test's own
        // sink.
        Reporter reporter(sink);
        MemorySource source{std::string_view(c.text)};
        CompilerState state(source, reporter);
        // The reader has to be started before the first definition is compiled, in the same order
        // as compileImage does it.
        state.reader.startSource();
        // Reused for each definition of the text, because the bodies are not looked at here.
        std::array<std::uint8_t, 100> body{};
        CompiledDefinition result;
        while (reporter.runIsGood() && !state.reader.textUsedUp())
            compileDefinition(state, body, result);
        // An assertion that ends the test, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(sink.notes.size(), c.notes.size()) << c.text;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(sink.notes[i].line, c.notes[i].line) << c.text;
            EXPECT_EQ(sink.notes[i].column, c.notes[i].column) << c.text;
        }
    }
}

// '_' separates keys and one at the end is ignored, but two in a row make an empty key, reported
// as <>. A bad key is skipped and the rest still count. A bare letter is a key only after another
// key was accepted, with the number of its '^' form: d after f1 gives 259, as ^d does, while the x
// that begins x_f1 is unknown. A third key gives a warning, and the first two stay.
TEST(DefinitionCompiler, KeySpecs) {
    struct Case {
        const char* text;
        // Unsigned, so a key given as the number 40000 stays 40000. A leading zero does not mean
        // octal: 067 is 67.
        std::vector<std::uint16_t> keys;
        std::string messages;
    };
    const Case cases[] = {
        {"f9", {67}, ""},
        {"F9", {67}, ""},
        {"067", {67}, ""},
        {"40000", {40000}, ""},
        {"@GreyCursorRight", {157}, ""},
        {"f1_", {59}, ""},
        {"f1_x", {59, 279}, ""},
        {"F1_D", {59, 259}, ""},
        {"^k_^d", {266, 259}, ""},
        {"^k_d_e", {266, 259}, warning(1, 6, "Too many keys in definition.")},
        {"zz_f1", {59}, warning(1, 1, "Unknown key <zz> skipped.")},
        {"f1__x", {59, 279}, warning(1, 4, "Unknown key <> skipped.")},
        {"x_f1", {59}, warning(1, 1, "Unknown key <x> skipped.")},
        {"main_f2", {60}, warning(1, 1, "<Main> not valid in external macros, skipped.")},
        {"MaIn_F2", {60}, warning(1, 1, "<Main> not valid in external macros, skipped.")},
        {"mains_f2", {60}, warning(1, 1, "Unknown key <mains> skipped.")},
        {"ZZ_F1", {59}, warning(1, 1, "Unknown key <zz> skipped.")},
        {"F1_X", {59, 279}, ""},
        {"F1_[", {59}, warning(1, 4, "Unknown key <[> skipped.")},
        {"F1_@", {59}, warning(1, 4, "Unknown key <@> skipped.")},
        {"^HOME_Escape", {119, 292}, ""},
        // Names of 8 and 9 bytes, either side of the '_', and a '^' after one.
        {"@GreyEnd_@greyhome", {159, 151}, ""},
        {"@greyhome_@GREYEND", {151, 159}, ""},
        {"@greyend_^k", {159, 266}, ""},
        {"@greyen_^k", {266}, warning(1, 1, "Unknown key <@greyen> skipped.")},
        {"F1_@GREYCURSORRIGHT", {59, 157}, ""},
        {"F1_GREYCURSORRIGHTX", {59}, warning(1, 4, "Unknown key <greycursorrightx> skipped.")},
        {"F1_ABCDEFGHIJKLMNOPQ", {59}, warning(1, 4, "Unknown key <abcdefghijklmnopq> skipped.")},
    };
    for (const Case& c : cases) {
        testing::SourceHarness h;
        // The same short body follows every spec, which shows that a skipped key does not disturb
        // where the body begins.
        h.load(std::string(c.text) + " CursorUp\n");
        testing::Compiled compiled = h.compileNext();
        EXPECT_EQ(compiled.keys, c.keys) << c.text;
        EXPECT_EQ(compiled.body, bytes({6})) << c.text;
        EXPECT_EQ(h.console(), "." + c.messages) << c.text;
        EXPECT_EQ(compiled.keyLine, 1) << c.text;
        // The place is where the spec starts, not the first accepted key: zz_f1 still reports
        // column 1 though f1 stands in column 4.
        EXPECT_EQ(compiled.keyColumn, 1) << c.text;
    }
}

// A spec that yields no key takes its indented lines with it, and their items are neither compiled
// nor reported. In main_x the x is unknown because main was skipped and left no key before it.
TEST_F(DefinitionTest, DefinitionWithoutKeyIsPassedOverInTheSameCall) {
    auto all = compileAll(
        "main CursorUp\n"
        "   CursorDown\n"
        "* comment\n"
        "zz Escape\n"
        "main_x\n"
        "f2 Escape\n");
    // Four specs in the text, but one result: the three without a key do not end the call.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].keys, std::vector<std::uint16_t>{60});
    EXPECT_EQ(all[0].body, bytes({118}));
    // The line of the definition that was returned, not of the first spec that was tried.
    EXPECT_EQ(all[0].keyLine, 6);
    // A single dot, printed before the warnings, because all of the passed-over specs belong to
    // one call.
    EXPECT_EQ(console(), "." + warning(1, 1, "<Main> not valid in external macros, skipped.") +
                             warning(4, 1, "Unknown key <zz> skipped.") +
                             warning(5, 1, "<Main> not valid in external macros, skipped.") +
                             warning(5, 6, "Unknown key <x> skipped."));
}

/// The definitions of a text: keys and body of each, in order.
struct Boundaries {
    const char* name;
    std::string text;
    // An entry with no keys and an empty body stands for a last call that reached the end of the
    // text without finding a definition.
    std::vector<std::pair<std::vector<std::uint16_t>, std::string>> definitions;
};

// A token in column 1 ends a definition unless the line before went on with '&', which blanks and
// a CR may follow. An empty line ends it when the last token began in column 1, but not after an
// indented one. After a comment the first empty line is passed over and the second counts.
// Indented lines left over between definitions are skipped without a message.
TEST(DefinitionCompiler, WhereDefinitionsEnd) {
    using Keys = std::vector<std::uint16_t>;
    const Boundaries cases[] = {
        {"a token in column 1",
         "f1 CursorUp\nf2 CursorDown\n",
         {{Keys{59}, bytes({6})}, {Keys{60}, bytes({3})}}},
        {"indented lines go on",
         "f1 CursorUp\n  CursorDown\n\tEscape\n",
         {{Keys{59}, bytes({6, 3, 118})}}},
        {"the empty line after a lone key ends it",
         "f1\n\n   CursorUp\nf2 CursorDown\n",
         {{Keys{59}, ""}, {Keys{60}, bytes({3})}}},
        {"an empty line after an indented token does not",
         "f1 CursorUp\n\n   CursorDown\n",
         {{Keys{59}, bytes({6, 3})}}},
        {"one empty line after a comment is passed over",
         "f1\n* c\n\n   CursorUp\n",
         {{Keys{59}, bytes({6})}}},
        {"the second empty line after a comment ends it",
         "f1\n* c\n\n\n   CursorUp\n",
         {{Keys{59}, ""}, {Keys{}, ""}}},
        {"a comment in column 1 inside a body",
         "f1 CursorUp\n* c\n  CursorDown\n",
         {{Keys{59}, bytes({6, 3})}}},
        {"comments after items",
         "f1 CursorUp * Escape \"x\n  * CursorLeft\n  CursorDown\n",
         {{Keys{59}, bytes({6, 3})}}},
        {"a continuation line",
         "f1 CursorUp &\nCursorDown &  \r\nEscape\nf2 Exit\n",
         {{Keys{59}, bytes({6, 3, 118})}, {Keys{60}, bytes({68})}}},
        {"the empty line after a column-1 token of a continuation line",
         "f1 CursorUp &\nCursorDown\n\n  Escape\n",
         {{Keys{59}, bytes({6, 3})}, {Keys{}, ""}}},
        {"byte 255 separates like a blank",
         "f1\xff"
         "CursorUp\xff"
         "CursorDown\xff\n",
         {{Keys{59}, bytes({6, 3})}}},
        {"the last line without LF", "f1 CursorUp", {{Keys{59}, bytes({6})}}},
        {"only comments", "* a\n  b\n\n", {{Keys{}, ""}}},
        {"a key spec and nothing but comments", "f1\n* a\n* b\n\n", {{Keys{59}, ""}}},
    };
    for (const Boundaries& c : cases) {
        testing::SourceHarness h;
        auto all = h.compileAll(c.text);
        ASSERT_EQ(all.size(), c.definitions.size()) << c.name;
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].keys, c.definitions[i].first) << c.name << " #" << i;
            EXPECT_EQ(all[i].body, c.definitions[i].second) << c.name << " #" << i;
        }
        // One dot for each call, including one that found no key, and nothing else: none of these
        // endings gives a warning.
        EXPECT_EQ(h.console(), std::string(all.size(), '.')) << c.name;
    }
}

TEST_F(DefinitionTest, CutLineGoesOnAsANewLineInColumn1) {
    // The 1,001st character cuts the line; the rest begins the next definition.
    std::string text = "f1 \"" + std::string(996, 'a') + "\"" + "Exit\n";
    // "f1 " and the opening quote are 4 characters and the 996 letters bring the line to 1,000, so
    // the closing quote is the character that cuts it. The messages below hold no complaint about
    // an unclosed string.
    auto all = compileAll(text);
    ASSERT_EQ(all.size(), 2u);
    // Two bytes for each letter, 40 and 'a': nothing of the string is lost at the cut.
    EXPECT_EQ(all[0].body.size(), 2u * 996);
    EXPECT_EQ(all[1].keys, std::vector<std::uint16_t>{});
    EXPECT_EQ(console(), "." + warning(1, 1000, "Possible truncation of line.") + "." +
                             warning(2, 1, "Unknown key <exit> skipped."));
}

TEST_F(DefinitionTest, LineNumbersWrapWithoutLosingALine) {
    // Line 65,536 is numbered 0; the definition that begins there is still read whole.
    std::string text;
    for (int i = 1; i < 65535; ++i) text += "*\n";
    text += "f1 CursorUp\nf2 CursorDown zz\n";
    auto all = compileAll(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].body, bytes({6}));
    EXPECT_EQ(all[1].keys, std::vector<std::uint16_t>{60});
    EXPECT_EQ(all[1].body, bytes({3}));
    EXPECT_EQ(console(), ".." + warning(0, 15, "Unknown command <zz> skipped."));
}

// With a limit of 1 the second warning is still shown and then cancels the run. So bb is reported,
// cc is not, and f2 is not begun, which is why there is one dot.
TEST_F(DefinitionTest, StopsWhenWarningsCancelTheRun) {
    reporter.setWarningLimit(1);
    auto all = compileAll("f1 aa bb cc CursorUp\nf2 CursorDown\n");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].body, "");
    // Warnings alone leave a run good, but going over their limit does not.
    EXPECT_FALSE(all[0].good);
    EXPECT_EQ(console(), "." + warning(1, 4, "Unknown command <aa> skipped.") +
                             warning(1, 7, "Unknown command <bb> skipped.") +
                             "\r\nOLVX Error:  Too many errors.  Cancelling!\a");
}

// Runs every named command of the table through the compiler, so a new entry is covered without a
// change here.
TEST(DefinitionCompiler, CommandNamesAtEveryLengthAmongOtherBytes) {
    // The line before leaves its bytes in the reader's buffer after the shorter line: they are
    // no part of the name.
    for (const CommandEntry& entry : CommandTable) {
        if (entry.name.empty()) continue;
        // Two fillers, because they could do different harm: a left-over 'z' would make the name
        // unknown, while an underscore is a byte that names otherwise take in.
        for (const std::string& before : {std::string(60, 'z'), std::string(60, '_')}) {
            testing::SourceHarness h;
            // A jump gets its label; MacroBegin first in a body is dropped.
            const char* label = isJumpOpcode(entry.opcode) ? " x x:" : "";
            // For a jump the first x names the label and "x:" then defines it, so no warning about
            // a missing label spoils the console check. The comment line gives no output of its
            // own.
            h.load("* " + before + "\nf1_x " + std::string(entry.name) + label + "\n");
            testing::Compiled compiled = h.compileNext();
            EXPECT_EQ(h.console(), ".") << entry.name;
            // It writes no byte, so there is no opcode to compare.
            if (entry.opcode == kOpMacroBegin) {
                EXPECT_EQ(compiled.body, "");
                continue;
            }
            // Must come before body[0] is read, and it ends the test if a command wrote nothing.
            ASSERT_FALSE(compiled.body.empty()) << entry.name;
            // The cast matters for opcodes above 127, which would compare as negative where char
            // is signed. Operands after the first byte are not checked.
            EXPECT_EQ(static_cast<std::uint8_t>(compiled.body[0]), entry.opcode) << entry.name;
        }
    }
}

// Length alone must not change how a token is read. Underscores do not count as letters of a name
// however many there are, while one extra letter makes the longest name here unknown.
TEST(DefinitionCompiler, TokensLongerThanAnyName) {
    const std::string zeros(40, '0');
    // Forty leading zeros leave the values at 13, 7 and 3. The last has no '#', so it is a repeat
    // count and is written as the digit 2.
    const std::string codes = "#" + zeros + "13 \\" + zeros + "7 " + zeros + "3";
    // The message has to show the whole token, with the 0 that replaces '#' in front of the forty
    // zeros.
    const std::string notCode = "#" + zeros + "x";
    expectBodies({
        {"T_o_g_g_l_e_S_o_r_t_C_a_s_e_I_n_s_e_n_s_i_t_i_v_e Toggle_SortCase_Insensitive_",
         bytes({197, 197})},
        {"ToggleSortCaseInsensitiveX", "",
         warning(1, 4, "Unknown command <togglesortcaseinsensitivex> skipped.")},
        {codes.c_str(), bytes({40, 13, 40, 7, 159, 40, '2', 44})},
        {notCode.c_str(), "", warning(1, 4, "Unknown command <0" + zeros + "x> skipped.")},
        {"Cursor__________________________________Down", bytes({3})},
    });
}

TEST(DefinitionCompiler, WarningsThatAreNotShownChangeNothing) {
    // With a negative limit no warning is shown or counted; with the limit reached, the next
    // one cancels the run as before.
    for (int limit : {-1, 0}) {
        testing::SourceHarness h;
        h.reporter.setWarningLimit(static_cast<std::int16_t>(limit));
        // Holds three causes of a warning: an unknown command, a code above 255 and a MacroBegin
        // that is not first. With the limit -1 all three items are still left out of the body.
        auto all = h.compileAll("f1 zz CursorUp #300 MacroBegin\nf2 CursorDown\n");
        if (limit < 0) {
            ASSERT_EQ(all.size(), 2u);
            EXPECT_EQ(all[0].body, bytes({6}));
            EXPECT_EQ(all[1].body, bytes({3}));
            EXPECT_EQ(h.console(), "..");
            // Warnings that are not shown must not be counted either, or they could still cancel
            // the run later.
            EXPECT_EQ(h.reporter.warningCount(), 0);
        } else {
            // With a limit of 0 the first warning is shown and cancels at once, so f2 is not
            // begun.
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(h.console(), "." + warning(1, 4, "Unknown command <zz> skipped.") +
                                       "\r\nOLVX Error:  Too many errors.  Cancelling!\a");
        }
    }
}

TEST(DefinitionCompiler, ItemsOverSeveralLinesKeepTheirPlaces) {
    // Runs of words, strings and codes over indented lines, a comment and the empty line after
    // it: each warning names the line and column of its own token.
    const std::string word32(32, 'w');
    const std::string items =
        "CursorUp CursorDown zz\n   Escape yy\n  * c\n\n  Exit \"ab\" #13 qq\n  " + word32 + " " +
        std::string(31, 'v') + " Copy";
    expectBodies({
        {items.c_str(), bytes({6, 3, 118, 68, 40, 'a', 40, 'b', 40, 13, 48}),
         warning(1, 24, "Unknown command <zz> skipped.") +
             warning(2, 11, "Unknown command <yy> skipped.") +
             warning(5, 17, "Unknown command <qq> skipped.") +
             warning(6, 3, "Unknown command <" + word32 + "> skipped.") +
             warning(6, 36, "Unknown command <" + std::string(31, 'v') + "> skipped.")},
    });
}

}  // namespace
}  // namespace olvx
