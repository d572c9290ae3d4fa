// Tests of the macro text writer: records in, text and warnings out, byte for byte.
#include "textout/macro_text_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/macro_bytes.h"
#include "support/xorshift.h"
#include "textout/textout_test_support.h"

namespace olvx {
namespace {

using textout_test::byteList;
using textout_test::MemoryRun;

// Layout and warning settings of one test run; writeRecord copies them into LayoutOptions and the
// reporter. With the defaults the pad column is 9 - 1 = 8, and an item brings its own blank, so
// the first command after "f1" starts in column 9.
struct Options {
    std::int16_t width = 80;
    std::int16_t indent = 9;
    bool continuation = false;
    bool doubleQuotes = true;
    bool underscores = false;
    bool mixedCase = true;
    // Number of warnings the run survives: 0 makes the first one end it, and -1 turns the counting
    // off.
    std::int16_t warningLimit = 20;
};

Options singleQuotes() {
    Options o;
    o.doubleQuotes = false;
    return o;
}

Options width(std::int16_t w) {
    Options o;
    o.width = w;
    return o;
}

// What a run left behind, copied out of the MemoryRun, which ends with writeRecord.
struct Written {
    std::string text;
    std::string console;
    bool good = false;
    std::uint16_t line = 0;  ///< the current line afterwards
};

/// Writes one record as the run would, with the first macro on line 4. The body is a vector of
/// its own size, so that a read past it is caught by the sanitizers.
Written writeRecord(const Options& o, std::uint16_t firstKey, std::uint16_t secondKey,
                    const std::vector<std::uint8_t>& body,
                    std::size_t room = std::numeric_limits<std::size_t>::max()) {
    // Only the fields that tests vary are set; the others, such as utf8 and lfLineEnds, keep the
    // defaults of LayoutOptions. The expected texts therefore rely on CR LF line ends.
    LayoutOptions s;
    s.lineWidth = o.width;
    s.indent = o.indent;
    s.continuation = o.continuation;
    s.doubleQuotes = o.doubleQuotes;
    s.underscores = o.underscores;
    s.mixedCase = o.mixedCase;
    MemoryRun run(s);
    run.reporter.setWarningLimit(o.warningLimit);
    // Warnings carry this line number, which is why the expected ones start with (4,...).
    run.out.at.line = 4;
    // A smaller room makes the sink refuse a write part-way through the macro; the default never
    // does.
    run.sink.room = room;
    DisplayNames names;
    buildDisplayNames(s, names);
    Written w;
    w.good = writeMacroText(run.out, names, {firstKey, secondKey, body});
    // The returned value must agree with the reporter's state in every run, so the check sits here
    // and not in the single tests.
    EXPECT_EQ(w.good, run.reporter.runIsGood());
    w.text = run.text();
    w.console = run.console();
    w.line = run.out.at.line;
    return w;
}

using testing::literalBytes;

// The first vector is taken by value, so the bytes are appended to a copy and the caller's vector
// stays as it was. This lets a body be put together from literalBytes and byteList parts.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Key number that is written as "f1"; most cases use it so that their key part is the same two
// characters.
constexpr std::uint16_t kF1 = 59;
// The first line end closes the record's last line, the second makes the empty line that follows a
// record.
const std::string kEnd = "\r\n\r\n";

struct Case {
    const char* what;
    Options options;
    std::uint16_t firstKey;
    std::uint16_t secondKey;
    std::vector<std::uint8_t> body;
    std::string text;
    std::string warnings;  ///< console after the progress dot
};

// Runs each case and compares text and console exactly. The console starts with the progress dot
// even for an empty body. The cases must all end with a good run, so a test that ends the run
// calls writeRecord itself.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Written w = writeRecord(c.options, c.firstKey, c.secondKey, c.body);
        EXPECT_EQ(w.text, c.text) << c.what;
        EXPECT_EQ(w.console, "." + c.warnings) << c.what;
        EXPECT_TRUE(w.good) << c.what;
    }
}

// In the first body the jump is at 6, its offset at 7, and the bytes 249, 255 are -7, so the
// target is 7 - 7 = 0 and the label stands before 'Hi'. In the narrow case the offset at 6 holds
// -6, again giving 0. Its doubled quote belongs to the string, while the string cut by the line
// end is closed, marked with " &" and reopened on the next line.
TEST(MacroTextWriter, ExamplesWithJumpsStringsAndBreaks) {
    Options narrow;
    // The continuation mark takes two columns of the width, so 29 leaves 27 for items.
    narrow.width = 29;
    narrow.indent = 5;
    narrow.continuation = true;
    narrow.underscores = true;
    narrow.mixedCase = false;
    narrow.doubleQuotes = false;
    expectCases({
        {"label at the start", singleQuotes(), kF1, 0,
         byteList({40, 72, 40, 105, 40, 13, 158, 249, 255}),
         "f1      MacroBegin Label0: 'Hi' #13 Jump Label0:" + kEnd, ""},
        {"narrow lines", narrow, kF1, 0,
         byteList({40, 97, 40, 39, 44, 158, 250, 255}) + literalBytes("long text here") +
             byteList({40, 9, 135, 200, 113}),
         "f1  macro_begin label_0: &\r\n"
         "    'a''' return jump &\r\n"
         "    label_0: 'long text h' &\r\n"
         "    'ere' #9 toggle_ega_43 &\r\n"
         "    is_curr_char 'q'" +
             kEnd,
         ""},
    });
}

TEST(MacroTextWriter, LinesAreCounted) {
    Options narrow;
    narrow.width = 29;
    Written w = writeRecord(narrow, kF1, 0, literalBytes("abcdefghijklmnopqrstuvwxyz"));
    // A character goes on the line while it and the closing quote end before column 29.
    EXPECT_EQ(w.text,
              "f1      MacroBegin \"abcdefg\"\r\n        \"hijklmnopqrstuvwxy\"\r\n"
              "        \"z\"" +
                  kEnd);
    // Two breaks inside the string, then the end of the last line and the empty line.
    EXPECT_EQ(w.line, 4 + 2 + 2);
}

// A body of a single byte gets no MacroBegin before it; the one in the third case is opcode 92
// itself. A lone 40 is written as the InputCh command without a warning, unlike a 40 that ends a
// longer body. An empty body leaves the text empty, without even a key part or line end.
TEST(MacroTextWriter, OneByteBodiesAndEmptyBodies) {
    expectCases({
        {"command", {}, kF1, 0, byteList({3}), "f1      CursorDown" + kEnd, ""},
        {"InputCh", {}, kF1, 0, byteList({40}), "f1      InputCh" + kEnd, ""},
        {"MacroBegin", {}, kF1, 0, byteList({92}), "f1      MacroBegin" + kEnd, ""},
        {"empty", {}, kF1, 0, {}, "", ""},
        {"empty, no key", {}, 0, 0, {}, "", ""},
    });
}

// A key without a name is written as a number of at least two digits, so 5 becomes "05". Key parts
// shorter than the pad column are filled up with blanks. "65535_09" has eight characters and
// leaves the column at 9, past the pad column 8, so only the blank of the next item separates
// them. A first key of 0 leaves the whole key part blank, even when a second key is given.
TEST(MacroTextWriter, KeyParts) {
    expectCases({
        {"two keys", {}, 256, 266, byteList({3}), "^a_^k   CursorDown" + kEnd, ""},
        {"one digit", {}, 5, 0, byteList({3}), "05      CursorDown" + kEnd, ""},
        {"no name", {}, 2, 0, byteList({3}), "02      CursorDown" + kEnd, ""},
        {"two digits", {}, 42, 0, byteList({3}), "42      CursorDown" + kEnd, ""},
        {"gap in the table", {}, 287, 0, byteList({3}), "287     CursorDown" + kEnd, ""},
        {"above the table", {}, 400, 0, byteList({3}), "400     CursorDown" + kEnd, ""},
        {"largest", {}, 65535, 9, byteList({3}), "65535_09 CursorDown" + kEnd, ""},
        {"main", {}, 304, 0, byteList({3}), "main    CursorDown" + kEnd, ""},
        {"named second key", {}, kF1, 266, byteList({3}), "f1_^k   CursorDown" + kEnd, ""},
        {"longer than the indent",
         {},
         157,
         0,
         byteList({3, 4}),
         "@greycursorright MacroBegin CursorDown CursorLeft" + kEnd,
         ""},
        {"zero first key",
         {},
         0,
         266,
         byteList({3, 4}),
         "        MacroBegin CursorDown CursorLeft" + kEnd,
         ""},
    });
}

// Codes below 32 are written as "#" and the number and end the open string; 32 and above,
// including 127, 200 and 255, go into the string as they are. Only the quote character in use is
// doubled inside a string. A string of two quotes and an x therefore has five quotes before the x:
// one opens it, and two stand for each character.
TEST(MacroTextWriter, LiteralCharacters) {
    // Each 40 is followed by one character. The values 31 and ' ' (32) sit on either side of the
    // limit between codes and string characters.
    const auto body = byteList({40, 1,   40, 'a', 40, '"', 40, '\'', 40, 127, 40, 200,
                                40, 255, 40, 0,   40, 31,  40, 13,   40, 9,   40, ' '});
    expectCases({
        {"double quotes",
         {},
         kF1,
         0,
         body,
         "f1      MacroBegin #1 \"a\"\"'\x7f\xc8\xff\" #0 #31 #13 #9 \" \"" + kEnd,
         ""},
        {"single quotes", singleQuotes(), kF1, 0, body,
         "f1      MacroBegin #1 'a\"''\x7f\xc8\xff' #0 #31 #13 #9 ' '" + kEnd, ""},
        {"a string that starts with the quote",
         {},
         kF1,
         0,
         literalBytes("\"\"x"),
         "f1      MacroBegin \"\"\"\"\"x\"" + kEnd,
         ""},
        {"repeat count",
         {},
         kF1,
         0,
         byteList({159, 40, '2', 44}),
         "f1      MacroBegin RepeatCmd \"2\" Return" + kEnd,
         ""},
    });
}

// The operand is one character, so a quote as operand is not doubled: it stands as three quotes in
// a row. It also never joins a neighbouring string, which is why "q" and "rs" stay apart although
// their characters follow each other in the body.
TEST(MacroTextWriter, IsCurrCharOperand) {
    const auto body = byteList({200, '"', 200, '\'', 200, 13, 200, 'q', 40, 'r', 40, 's', 200, 0});
    // Wide enough to keep all items on one line, so that no break hides a quoting difference.
    Options wide = width(1000);
    Options wideSingle = singleQuotes();
    wideSingle.width = 1000;
    expectCases({
        {"double quotes", wide, kF1, 0, body,
         "f1      MacroBegin isCurrChar \"\"\" isCurrChar \"'\" isCurrChar #13 isCurrChar \"q\" "
         "\"rs\" isCurrChar #0" +
             kEnd,
         ""},
        {"single quotes", wideSingle, kF1, 0, body,
         "f1      MacroBegin isCurrChar '\"' isCurrChar ''' isCurrChar #13 isCurrChar 'q' 'rs' "
         "isCurrChar #0" +
             kEnd,
         ""},
        {"after a string",
         {},
         kF1,
         0,
         byteList({40, 'a', 200, 'b', 40, 'c'}),
         "f1      MacroBegin \"a\" isCurrChar \"b\" \"c\"" + kEnd,
         ""},
    });
}

// The operand is fitted as one item of blank, quote, character and quote. After isCurrChar the
// column is 30, and 30 + 4 = 34 fits width 34 but not 33. A break inside it would close and reopen
// the quotes and change the operand, so the whole item moves to the next line.
TEST(MacroTextWriter, IsCurrCharOperandNeverSplitsAtTheLineEnd) {
    // "f1      MacroBegin" ends in column 18 and " isCurrChar" in column 29; the operand item
    // of four characters fits up to width 34.
    expectCases({
        {"fits", width(34), kF1, 0, byteList({200, 'q'}),
         "f1      MacroBegin isCurrChar \"q\"" + kEnd, ""},
        {"quote fits, character not", width(33), kF1, 0, byteList({200, 'q'}),
         "f1      MacroBegin isCurrChar\r\n        \"q\"" + kEnd, ""},
        {"only the blank fits", width(31), kF1, 0, byteList({200, '"'}),
         "f1      MacroBegin isCurrChar\r\n        \"\"\"" + kEnd, ""},
        {"command breaks too", width(29), kF1, 0, byteList({200, 'q'}),
         "f1      MacroBegin\r\n        isCurrChar \"q\"" + kEnd, ""},
    });
    // The mark " &" takes two columns: 36 - 2 = 34 is just enough, while 35 - 2 = 33 breaks the
    // line.
    Options marks = width(36);
    marks.continuation = true;
    expectCases({{"with continuation marks", marks, kF1, 0, byteList({200, 'q'}),
                  "f1      MacroBegin isCurrChar \"q\"" + kEnd, ""}});
    marks.width = 35;
    expectCases({{"with continuation marks, broken", marks, kF1, 0, byteList({200, 'q'}),
                  "f1      MacroBegin isCurrChar &\r\n        \"q\"" + kEnd, ""}});

    // Whatever the width, indent and quote, the operand stays whole on one line.
    for (std::int16_t w = -2; w <= 60; ++w) {
        // An indent of 1 gives pad column 0, so a new line has no padding and the operand's own
        // blank is all that stands before it.
        for (std::int16_t indent : {1, 5, 9}) {
            for (bool doubleQuotes : {true, false}) {
                Options o = width(w);
                o.indent = indent;
                o.doubleQuotes = doubleQuotes;
                const char q = doubleQuotes ? '"' : '\'';
                Written out = writeRecord(o, kF1, 0, byteList({3, 200, 'q', 4}));
                const std::string operand = std::string(" ") + q + 'q' + q;
                EXPECT_NE(out.text.find(operand), std::string::npos) << w << " " << indent;
                // Two quotes in a row would mean an empty string left at the end of a line, as
                // ordinary strings may leave one.
                EXPECT_EQ(out.text.find(std::string(2, q)), std::string::npos)
                    << w << " " << indent << "\n"
                    << out.text;
            }
        }
    }
}

// Contrast to the isCurrChar operand: here the quote and the character are fitted separately. In
// the second case "abc" ends in column 24, so " #10" no longer fits width 25. The string is closed
// before that break; were it still open, breakLine would reopen it on the next line.
TEST(MacroTextWriter, OrdinaryStringsKeepTheirFitTests) {
    // The opening quote still fits in column 20 but the character does not: the line ends
    // with an empty string, which the compiler reads as nothing.
    expectCases({
        {"empty string at the break", width(22), kF1, 0, literalBytes("a"),
         "f1      MacroBegin \"\"\r\n        \"a\"" + kEnd, ""},
        {"string closed before a code that breaks", width(25), kF1, 0,
         literalBytes("abc") + byteList({40, 10}),
         "f1      MacroBegin \"abc\"\r\n        #10" + kEnd, ""},
    });
}

// The six opcodes before the 3 have empty names: each writes just its blank and gives no warning,
// which makes seven blanks in front of CursorDown. Opcode 201 is the last with a name; above it
// UnknownCommand is written. The warning is given before the item, so it names column 30, then 30
// + 15 = 45. When the item has to move to the next line, the warning still names the place on the
// old one.
TEST(MacroTextWriter, CommandsWithoutNamesAndUnsupportedOpcodes) {
    expectCases({
        {"no names",
         {},
         kF1,
         0,
         byteList({54, 65, 81, 119, 127, 187, 3}),
         "f1      MacroBegin       CursorDown" + kEnd,
         ""},
        {"above the table",
         {},
         kF1,
         0,
         byteList({3, 202, 255, 201}),
         "f1      MacroBegin CursorDown UnknownCommand UnknownCommand ToggleCenterFinds" + kEnd,
         "\r\nOLVX Warning (4,30):  Unsupported op-code <202> in binary macro input."
         "\r\nOLVX Warning (4,45):  Unsupported op-code <255> in binary macro input."},
        {"reported before the break", width(35), kF1, 0, byteList({3, 240}),
         "f1      MacroBegin CursorDown\r\n        UnknownCommand" + kEnd,
         "\r\nOLVX Warning (4,30):  Unsupported op-code <240> in binary macro input."},
    });
}

// Labels are numbered by the order of the jumps, not of the targets, and two jumps to one target
// put two labels there. A definition is written only when the walk reaches the target as the start
// of an item, or as the end of the body; a target inside a pair or an offset, or outside the body,
// leaves the reference alone. For 158, 3, 0, 3 the target is 1 + 3 = 4, the size of the body. An
// isCurrChar operand counts as a start of its own, so a label can stand between command and
// operand.
TEST(MacroTextWriter, JumpsAndLabels) {
    Options lower;
    lower.underscores = true;
    lower.mixedCase = false;
    Options underscored;
    underscored.underscores = true;
    expectCases({
        {"two jumps to one target",
         {},
         kF1,
         0,
         byteList({3, 158, 254, 255, 157, 251, 255}),
         "f1      MacroBegin Label0: Label1: CursorDown Jump Label0: JTrue Label1:" + kEnd,
         ""},
        {"jump to itself",
         {},
         kF1,
         0,
         byteList({156, 255, 255}),
         "f1      MacroBegin Label0: JFalse Label0:" + kEnd,
         ""},
        {"jump to the next item",
         {},
         kF1,
         0,
         byteList({158, 2, 0, 3}),
         "f1      MacroBegin Jump Label0: Label0: CursorDown" + kEnd,
         ""},
        {"jump to the end",
         {},
         kF1,
         0,
         byteList({158, 3, 0, 3}),
         "f1      MacroBegin Jump Label0: CursorDown Label0:" + kEnd,
         ""},
        {"end label after a string",
         {},
         kF1,
         0,
         byteList({158, 4, 0, 40, 'x'}),
         "f1      MacroBegin Jump Label0: \"x\" Label0:" + kEnd,
         ""},
        {"target inside a literal pair",
         {},
         kF1,
         0,
         byteList({40, 'a', 158, 254, 255}),
         "f1      MacroBegin \"a\" Jump Label0:" + kEnd,
         ""},
        {"target inside the offset",
         {},
         kF1,
         0,
         byteList({158, 0, 0, 3}),
         "f1      MacroBegin Jump Label0: CursorDown" + kEnd,
         ""},
        {"target outside the body",
         {},
         kF1,
         0,
         byteList({158, 16, 0, 158, 0, 128}),
         "f1      MacroBegin Jump Label0: Jump Label1:" + kEnd,
         ""},
        {"label splits a string",
         {},
         kF1,
         0,
         literalBytes("abc") + byteList({158, 253, 255}),
         "f1      MacroBegin \"ab\" Label0: \"c\" Jump Label0:" + kEnd,
         ""},
        {"label at an isCurrChar operand",
         {},
         kF1,
         0,
         byteList({200, 'x', 158, 254, 255}),
         "f1      MacroBegin isCurrChar Label0: \"x\" Jump Label0:" + kEnd,
         ""},
        {"/U /M-", lower, kF1, 0, byteList({3, 158, 254, 255}),
         "f1      macro_begin label_0: cursor_down jump label_0:" + kEnd, ""},
        {"/U", underscored, kF1, 0, byteList({3, 158, 254, 255}),
         "f1      Macro_Begin Label_0: Cursor_Down Jump Label_0:" + kEnd, ""},
    });
}

// Each jump leads to the item after it: jump k has its offset at 3k + 1, and adding 2 gives 3k +
// 3. Labels 0 to 127 thus follow their own reference directly, while jumps 128 and 129 have no
// entry in the table, get no definition and warn once each.
TEST(MacroTextWriter, JumpsBeyondTheTargetTableGetReferencesOnly) {
    std::vector<std::uint8_t> body;
    for (int i = 0; i < 130; ++i) body = body + byteList({158, 2, 0});
    Written w = writeRecord({}, kF1, 0, body);
    EXPECT_NE(w.text.find(" Jump Label127: Label127: Jump Label128:"), std::string::npos);
    EXPECT_EQ(w.text.find("Label128: Label128:"), std::string::npos);
    EXPECT_TRUE(w.text.ends_with(" Label129:" + kEnd));

    // Each warning names the place right after its jump command, before the reference's
    // fit test (which breaks the line before Label129:).
    std::string expected = ".";
    for (const char* label : {" Label128:", " Label129:"}) {
        const std::size_t at = w.text.find(label);
        ASSERT_NE(at, std::string::npos);
        // Five is the length of " Jump", so jumpEnd is the index just after the command.
        const std::size_t jumpEnd = w.text.rfind(" Jump", at) + 5;
        const std::size_t lineStart = w.text.rfind('\n', jumpEnd) + 1;
        std::size_t line = 4;
        for (std::size_t i = 0; i < lineStart; ++i) line += w.text[i] == '\n';
        // Columns count from 1, hence the added one.
        const std::size_t column = jumpEnd - lineStart + 1;
        expected += testing::warning(static_cast<int>(line), static_cast<int>(column),
                                     "Too many jumps--label not generated.");
    }
    EXPECT_EQ(w.console, expected);
    EXPECT_TRUE(w.good);
}

// The warning names the column before the cut command, after any open string is closed: with "a"
// in front that is 18 + 4 + 1 = 23. Bytes left of a cut offset are swallowed, so the 1 after 157
// is not written as a command. A cut jump takes no label, yet a label whose target is the end of
// the body still comes after the cut item.
TEST(MacroTextWriter, ItemsCutShortByTheEndOfTheBody) {
    expectCases({
        {"InputCh",
         {},
         kF1,
         0,
         byteList({3, 40}),
         "f1      MacroBegin CursorDown InputCh" + kEnd,
         "\r\nOLVX Warning (4,30):  Incomplete InputCh at end of macro body."},
        {"InputCh after a string",
         {},
         kF1,
         0,
         byteList({40, 'a', 40}),
         "f1      MacroBegin \"a\" InputCh" + kEnd,
         "\r\nOLVX Warning (4,23):  Incomplete InputCh at end of macro body."},
        {"Jump without offset",
         {},
         kF1,
         0,
         byteList({3, 158}),
         "f1      MacroBegin CursorDown Jump" + kEnd,
         "\r\nOLVX Warning (4,30):  Incomplete Jump at end of macro body."},
        {"JTrue with half an offset",
         {},
         kF1,
         0,
         byteList({3, 157, 1}),
         "f1      MacroBegin CursorDown JTrue" + kEnd,
         "\r\nOLVX Warning (4,30):  Incomplete JTrue at end of macro body."},
        {"JFalse alone",
         {},
         kF1,
         0,
         byteList({156}),
         "f1      JFalse" + kEnd,
         "\r\nOLVX Warning (4,8):  Incomplete JFalse at end of macro body."},
        {"isCurrChar without operand",
         {},
         kF1,
         0,
         byteList({3, 200}),
         "f1      MacroBegin CursorDown isCurrChar" + kEnd,
         "\r\nOLVX Warning (4,30):  Incomplete isCurrChar at end of macro body."},
        {"isCurrChar alone",
         {},
         kF1,
         0,
         byteList({200}),
         "f1      isCurrChar" + kEnd,
         "\r\nOLVX Warning (4,8):  Incomplete isCurrChar at end of macro body."},
        {"a label at the end still comes",
         {},
         kF1,
         0,
         byteList({158, 3, 0, 40}),
         "f1      MacroBegin Jump Label0: InputCh Label0:" + kEnd,
         "\r\nOLVX Warning (4,32):  Incomplete InputCh at end of macro body."},
        {"a cut-off jump gets no label",
         {},
         kF1,
         0,
         byteList({158, 255, 255, 158, 0}),
         "f1      MacroBegin Label0: Jump Label0: Jump" + kEnd,
         "\r\nOLVX Warning (4,40):  Incomplete Jump at end of macro body."},
    });
}

// No item can fit a width of 0, yet MacroBegin stays on the line of the key. A writer that kept
// breaking until an item fitted would never end here. With an indent of 1 the lines after a break
// begin with just the blank of their item.
TEST(MacroTextWriter, WidthZeroPutsEveryItemOnALineOfItsOwn) {
    expectCases({
        {"/W0", width(0), kF1, 0, byteList({3, 4, 5}),
         "f1      MacroBegin\r\n        CursorDown\r\n        CursorLeft\r\n        CursorRight" +
             kEnd,
         ""},
    });
    Options noIndent = width(20);
    noIndent.indent = 1;
    expectCases({
        {"/I1", noIndent, kF1, 0, byteList({3, 4}),
         "f1 MacroBegin\r\n CursorDown\r\n CursorLeft" + kEnd, ""},
    });
}

// The limit of 0 is passed by the first warning. The failed run then suppresses UnknownCommand and
// everything after it, including the line ends, so the line number stays 4. The string before it
// was already closed and remains complete.
TEST(MacroTextWriter, TooManyWarningsStopAfterTheItemInHand) {
    Options strict;
    strict.warningLimit = 0;
    Written w = writeRecord(strict, kF1, 0, literalBytes("a") + byteList({202, 3}));
    EXPECT_EQ(w.text, "f1      MacroBegin \"a\"");
    EXPECT_EQ(w.console,
              ".\r\nOLVX Warning (4,23):  Unsupported op-code <202> in binary macro input."
              "\r\nOLVX Error:  Too many errors.  Cancelling!\a");
    EXPECT_FALSE(w.good);
    EXPECT_EQ(w.line, 4);
}

// Two thousand items of three characters, " #1", need more room than the 4,000 the sink has. The
// error must appear once, not again for each later item.
TEST(MacroTextWriter, FailedWriteStopsTheMacro) {
    std::vector<std::uint8_t> body;
    for (int i = 0; i < 2000; ++i) body = body + byteList({40, 1});  // 6,000 characters
    Written w = writeRecord(width(1000), kF1, 0, body, 4000);
    EXPECT_EQ(w.console, ".\r\nOLVX Error:  Error writing output file\a");
    EXPECT_FALSE(w.good);
    // The writer stopped at the item whose write failed, and the macro got no line ends.
    EXPECT_GT(w.text.size(), 3900u);
    EXPECT_FALSE(w.text.ends_with("\r\n"));
}

// Calls the first pass directly, since a target outside the body never shows in the text.
TEST(MacroTextWriter, TargetsOfTheFirstPass) {
    JumpTargets targets;
    // The items start at 0, 3, 5, 7 and 10. The 158 at 4 and the 157 at 6 are operands; a walk by
    // single bytes would take them for jumps and shift the numbers of those that follow.
    const auto body = byteList({158, 255, 255, 40, 158, 200, 157, 157, 0, 128, 156, 1});
    collectJumpTargets(std::span(body.data(), body.size()), targets);
    // Jump at 0 to itself, a 40 pair and an isCurrChar that hide jump opcodes, a jump at 7
    // with offset -32768 (16-bit wrap), and a jump at 10 whose offset is cut off.
    ASSERT_EQ(targets.count, 2);
    EXPECT_EQ(targets.positions[0], 0);
    EXPECT_EQ(targets.positions[1], static_cast<std::uint16_t>(8 - 32768));

    // The same targets object is used again, so the second call must start from a count of 0;
    // otherwise the two old entries would push every new one back.
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 200; ++i) many = many + byteList({157, static_cast<std::uint8_t>(i), 0});
    collectJumpTargets(std::span(many.data(), many.size()), targets);
    ASSERT_EQ(targets.count, kMaxJumpTargets);
    // Jump 127 starts at 127 * 3 = 381, its offset at 382 holds 127, and so the target is 509.
    EXPECT_EQ(targets.positions[127], 127 * 3 + 1 + 127);
}

// The checks are loose because the text is not predicted: the run must stay good and a body that
// is not empty must end with its two line ends.
TEST(MacroTextWriter, AnyBytesAreWrittenWithinTheBody) {
    // Random bodies of every byte value; each is a vector of its own size, so that the
    // sanitizers catch any read past it. Warnings are not counted (limit -1).
    testing::Xorshift next;
    for (int n = 0; n < 3000; ++n) {
        // Zero to 23 bytes, so empty bodies occur too.
        std::vector<std::uint8_t> body(next() % 24);
        for (auto& b : body) {
            const std::uint32_t r = next();
            // Mostly the bytes that start items with operands, so that bodies end in them.
            b = static_cast<std::uint8_t>(
                r % 3 == 0 ? (r >> 8) % 256 : std::array{40, 156, 157, 158, 200}[(r >> 8) % 5]);
        }
        // Widths from -5 to 34 include ones in which nothing fits.
        Options o = width(static_cast<std::int16_t>(next() % 40) - 5);
        o.indent = static_cast<std::int16_t>(next() % 12);
        o.continuation = next() % 2 == 0;
        // Random bodies warn often; a limit would end runs early and make the checks below fail.
        o.warningLimit = -1;
        Written w = writeRecord(o, static_cast<std::uint16_t>(next()), 0, body);
        EXPECT_TRUE(w.good);
        // An empty body writes nothing, so it has no line ends to look for.
        if (!body.empty()) {
            EXPECT_TRUE(w.text.ends_with(kEnd)) << n;
        }
    }
}

}  // namespace
}  // namespace olvx
