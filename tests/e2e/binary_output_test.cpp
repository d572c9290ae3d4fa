// End-to-end tests of binary output (/B): text macro files in, whole binary
// macro files and console out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"
#include "support/item_line.h"

namespace olvx::e2e {
namespace {

// Seven bytes, the leading 7 in the size sums of the tests below.
const std::string kHeader = bytes({0xFF, 0xFF, 'T', 'A', 'K', 0x12, 0x00});

std::string word(std::size_t value) {
    // Low byte first: 35 becomes 0x23 0x00. Bits above the sixteenth are dropped.
    return bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)});
}

/// One macro record as the run writes it: body length, the key, no second key, the body.
std::string record(std::uint16_t key, const std::string& body) {
    // Six bytes stand before the body: record(59, "\x06") is 01 00 3B 00 00 00 06.
    return word(body.size()) + word(key) + word(0) + body;
}

std::string warning(int line, int column, const std::string& text) {
    // The line break leads the message and none ends it, so expected messages can be joined in the
    // order they appear; expectRuns adds the closing one.
    return "\r\nOLVX Warning (" + std::to_string(line) + "," + std::to_string(column) +
           "):  " + text;
}

std::string error(int line, int column, const std::string& text) {
    // Unlike a warning, an error ends with the bell character.
    return "\r\nOLVX Error (" + std::to_string(line) + "," + std::to_string(column) +
           "):  " + text + "\a";
}

// Carries no line and column, so it cannot be built with error().
const std::string kCancel = "\r\nOLVX Error:  Too many errors.  Cancelling!\a";
const std::string kTwoKeys = "Macros cannot be assigned to two-keys.  Macro skipped.";

/// A run of olvx m.mac m.txt /B in a fresh directory.
struct BinaryRun {
    TempDir dir;

    // Writes m.txt and leaves m.mac alone, so a test can put an existing binary file in place
    // first. Switches follow the fixed arguments. The run works inside `dir`, which is why the
    // file names need no path.
    RunResult compile(const std::string& text, std::vector<std::string> switches = {}) {
        writeFile(dir.file("m.txt"), text);
        std::vector<std::string> args = {"m.mac", "m.txt", "/B"};
        args.insert(args.end(), switches.begin(), switches.end());
        return runOlvx(args, {"", dir.path(), {}});
    }
    std::string binary() const { return readFile(dir.file("m.mac")); }
    std::vector<std::string> names() const { return listDirectory(dir.path()); }
};

/// A text, what the console shows between the banner and the final line break, and the
/// records of the binary macro file that results.
struct Case {
    const char* name;
    std::string text;
    std::string console;
    std::string records;
    int exitCode = 0;
};

void expectRuns(const std::vector<Case>& cases, std::vector<std::string> switches = {}) {
    for (const Case& c : cases) {
        // A new directory for each case: an m.mac left by the case before would bring up the
        // question whether to append.
        BinaryRun run;
        RunResult r = run.compile(c.text, switches);
        EXPECT_EQ(r.console, banner() + c.console + "\r\n") << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        // Compares the whole file, so stray bytes after the last record fail as well as wrong
        // ones.
        EXPECT_EQ(run.binary(), kHeader + c.records) << c.name;
        // The directory must hold the input and the output and nothing else, also after a run that
        // fails.
        EXPECT_EQ(run.names(), (std::vector<std::string>{"m.mac", "m.txt"})) << c.name;
    }
}

TEST(BinaryOutput, WorkedExampleCompilesToOneRecord) {
    BinaryRun run;
    std::string text = readFile(std::string(OLVX_FIXTURES) + "/binary/worked_example.txt");
    RunResult r = run.compile(text);
    EXPECT_EQ(r.console, banner() + ".\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // A jump distance counts from its own first byte. JTrue's 06 00 leads six bytes on, over
    // itself, CursorRight and the Jump, to CursorDown; F9 FF is -7 and leads back to isCurrChar.
    // The repeat count 3 is stored as one less, the character '2', between 9F and 2C.
    std::string expected = bytes({
        0xFF, 0xFF, 'T',  'A',  'K',  0x12, 0x00,                    // header
        0x23, 0x00, 0x43, 0x00, 0x00, 0x00,                          // 35 bytes, f9
        0x01, 0x28, 0x48, 0x28, 0x69, 0x28, 0x2C, 0x28, 0x20, 0x28,  // BegLine "Hi, ""you"""
        0x22, 0x28, 0x79, 0x28, 0x6F, 0x28, 0x75, 0x28, 0x22,        //
        0x28, 0x0D,                                                  // #13
        0xC8, 0x78,                                                  // isCurrChar 'x'
        0x9D, 0x06, 0x00,                                            // JTrue done
        0x05,                                                        // CursorRight
        0x9E, 0xF9, 0xFF,                                            // Jump again
        0x03,                                                        // CursorDown
        0x9F, 0x28, 0x32, 0x2C,                                      // 3
    });
    EXPECT_EQ(run.binary(), expected);
    EXPECT_EQ(run.binary().size(), 7u + 6u + 35u);
}

TEST(BinaryOutput, KeySpecs) {
    // A key given by number and one given by name make the same record. In "zz_f1" the unknown
    // part is dropped and f1 remains as a single key, so the macro is kept, while "f1_x" has two
    // known keys and loses its macro. Skipping a definition takes its indented lines along, and
    // the next key is read as usual. In "^k_d_e" column 6 is the third key.
    expectRuns({
        {"upper case", "F9 CursorUp\n", ".", record(67, "\x06")},
        {"decimal code", "067 CursorUp\n", ".", record(67, "\x06")},
        {"two keys between two good ones", "f1 CursorUp\nf1_x CursorDown\nf2 Escape\n",
         ".." + warning(2, 1, kTwoKeys) + ".", record(59, "\x06") + record(60, "\x76")},
        {"main", "main CursorUp\n  CursorDown\nf2 Escape\n",
         "." + warning(1, 1, "<Main> not valid in external macros, skipped."), record(60, "\x76")},
        {"unknown key", "zz CursorUp\n  CursorDown\n",
         "." + warning(1, 1, "Unknown key <zz> skipped."), ""},
        {"unknown key before a good one", "zz_f1 CursorUp\n",
         "." + warning(1, 1, "Unknown key <zz> skipped."), record(59, "\x06")},
        {"too many keys", "^k_d_e CursorUp\n",
         "." + warning(1, 6, "Too many keys in definition.") + warning(1, 1, kTwoKeys), ""},
    });
}

TEST(BinaryOutput, TwoKeysAreToldAfterAnErrorInTheBody) {
    // The key spec was read before the body stopped the run: its warning follows the error.
    const std::string isCurrChar = "Quoted string after isCurrChar can only be a single letter.";
    // The column of the isCurrChar error is that of the second character inside the quotes: in the
    // first case the quote opens at 23 and 'b' stands at 25. In the last case f1_x was finished
    // before f2 was read, so its warning comes ahead of the error. Macros completed before the
    // error stay in the file, as f1 does in the second case.
    expectRuns({
        {"three keys", "^k_d_e \"x\" isCurrChar 'ab' CursorUp\n",
         "." + warning(1, 6, "Too many keys in definition.") + error(1, 25, isCurrChar) +
             warning(1, 1, kTwoKeys),
         "", 1},
        {"two keys after a good macro", "f1 CursorUp\nf1_x isCurrChar \"ab\"\nf2 Escape\n",
         ".." + error(2, 19, isCurrChar) + warning(2, 1, kTwoKeys), record(59, "\x06"), 1},
        {"one key", "f1_x CursorUp\nf2 isCurrChar \"ab\"\n",
         "." + warning(1, 1, kTwoKeys) + "." + error(2, 17, isCurrChar), "", 1},
    });
}

TEST(BinaryOutput, CommandsRepeatCountsAndCharacterCodes) {
    const std::string outOfRange = "RepeatCmd count out of range.";
    // Case and underscores inside a command name do not matter, but a leading underscore makes it
    // unknown. Counts 2 to 10000 are written as one less, digit by digit, each after a 40: 10000
    // gives 9999. Counts 1 and 10001 draw the warning and still write a '0'. 32767 writes the bare
    // opcode 159 with no digits and no warning. A lone # gives the character 0.
    expectRuns({
        {"every spelling", "f1 CursorDown Cursor_Down CURSORDOWN cursor__down _cursordown\n",
         "." + warning(1, 51, "Unknown command <_cursordown> skipped."),
         record(59, "\x03\x03\x03\x03")},
        {"count 1", "f1 1\n", "." + warning(1, 4, outOfRange),
         record(59, bytes({159, 40, '0', 44}))},
        {"count 2", "f1 2\n", ".", record(59, bytes({159, 40, '1', 44}))},
        {"count 10000", "f1 10000\n", ".",
         record(59, bytes({159, 40, '9', 40, '9', 40, '9', 40, '9', 44}))},
        {"count 10001", "f1 10001\n", "." + warning(1, 4, outOfRange),
         record(59, bytes({159, 40, '0', 44}))},
        {"count 32767", "f1 32767\n", ".", record(59, bytes({159}))},
        {"character codes", "f1 # #0 #255 #256 #x\n",
         "." + warning(1, 14, "<0256> ignored inside macro.") +
             warning(1, 19, "Unknown command <0x> skipped."),
         record(59, bytes({40, 0, 40, 0, 40, 255}))},
        {"a code above 255 first", "f1 #256 CursorUp\n", ".", record(59, bytes({40, 6}))},
    });
}

TEST(BinaryOutput, StringsAndIsCurrChar) {
    // A doubled quote stands for one quote of the kind that encloses the string. An unclosed
    // string keeps its characters, and its warning points one past the end of the line, column 17.
    // After isCurrChar the character goes in without the 40 that marks a literal; with CursorUp in
    // between, byte 6 is written first and 'y' still goes in bare.
    expectRuns({
        {"doubled quotes", "f1 \"say \"\"hi\"\"\" 'it''s'\n", ".",
         record(59, bytes({40, 's', 40, 'a', 40, 'y', 40, ' ', 40, '"',  40, 'h',
                           40, 'i', 40, '"', 40, 'i', 40, 't', 40, '\'', 40, 's'}))},
        {"unclosed string", "f1 CursorUp \"abc\n",
         "." + warning(1, 17, "Quoted string not closed at end of line."),
         record(59, bytes({6, 40, 'a', 40, 'b', 40, 'c'}))},
        {"isCurrChar in each form",
         "f1 isCurrChar 'x' isCurrChar \"'\" isCurrChar \"\"\" isCurrChar #9\n"
         "   isCurrChar CursorUp \"y\"\n",
         ".", record(59, bytes({200, 'x', 200, '\'', 200, '"', 200, 9, 200, 6, 'y'}))},
        {"isCurrChar error stops the run",
         "f1 CursorUp\nf2 isCurrChar \"ab\" CursorDown\nf3 Exit\n",
         ".." + error(2, 17, "Quoted string after isCurrChar can only be a single letter."),
         record(59, "\x06"), 1},  // the failing macro is left out
    });
}

TEST(BinaryOutput, Jumps) {
    // Distances count from their own first byte. In the first case the 5 stands at offset 2 and
    // leads to offset 7, Escape; 0xFB 0xFF is -5 at offset 5 and leads to 0. An ignored jump keeps
    // its three bytes with distance 2, which leads to the byte right after it, so it changes
    // nothing. With a duplicate label the first definition holds: -2 from offset 2 is the start of
    // the body.
    expectRuns({
        {"forward and back", "f1 top: CursorDown JTrue end Jump top end: Escape\n", ".",
         record(59, bytes({3, 157, 5, 0, 158, 0xFB, 0xFF, 118}))},
        {"infinite loop", "f1 top: Jump top\n",
         "." + warning(1, 14, "Macro contains an infinite loop."),
         record(59, bytes({158, 0xFF, 0xFF}))},
        {"label missing", "f1 CursorUp Jump\nf2 Escape\n",
         "." + warning(2, 1, "Label missing--jump ignored.") + ".",
         record(59, bytes({6, 158, 2, 0})) + record(60, "\x76")},
        {"label not found", "f1 JFalse there CursorUp\n",
         "." + warning(1, 11, "Label <there> not found--jump ignored."),
         record(59, bytes({156, 2, 0, 6}))},
        {"duplicate label", "f1 a: CursorUp a: Jump a\n",
         "." + warning(1, 16, "Duplicate definition for label <a>."),
         record(59, bytes({6, 158, 0xFE, 0xFF}))},
    });
}

TEST(BinaryOutput, The33rdLabelAndThe33rdJumpAreIgnored) {
    testing::ItemLine labels;
    for (int i = 1; i <= 33; ++i) labels.add("l" + std::to_string(i) + ":");
    // This jump aims at the label that was turned away. Its target, item 34 counted from 0, gets a
    // warning of its own, and the jump is written with distance 2.
    labels.add("Jump");
    labels.add("l33");
    testing::ItemLine jumps;
    for (int i = 1; i <= 33; ++i) {
        jumps.add("Jump");
        jumps.add("z");
    }
    // The label comes after 33 jumps of three bytes each, at offset 99.
    jumps.add("z:");
    std::string jumpBody;
    // Jump i has its distance at offset 3 * i + 1, so the first holds 98 and the last of these 32
    // holds 5.
    for (int i = 0; i < 32; ++i) jumpBody += bytes({158, 99 - (3 * i + 1), 0});
    // The 33rd jump still takes up its three bytes; without them the 32 distances before it would
    // be wrong.
    jumpBody += bytes({158, 2, 0});

    expectRuns({
        {"labels", labels.text + "\n",
         "." + warning(1, labels.columns[32], "Too many labels--ignored.") +
             warning(1, labels.columns[34], "Too many labels--ignored."),
         record(59, bytes({158, 2, 0}))},
        {"jumps", jumps.text + "\n",
         "." + warning(1, jumps.columns[65], "Too many jumps--ignored."), record(59, jumpBody)},
    });
}

TEST(BinaryOutput, CommentsContinuationsAndEmptyLines) {
    // A quote inside a comment opens no string, and a comment in column 1 does not end the macro.
    // After & the next line belongs to the body even though Escape starts in column 1, where a key
    // would otherwise stand. A semicolon opens no comment: it is reported as an unknown command,
    // and Escape after it is compiled.
    expectRuns({
        {"comments and a continuation",
         "* header comment\n"
         "f1 CursorUp * a comment \"\n"
         "* inside, in column 1\n"
         "   CursorDown &\n"
         "Escape\n"
         "\n"
         "  Exit\n"
         "f2 ; Escape\n",
         ".." + warning(8, 4, "Unknown command <;> skipped."),
         record(59, "\x06\x03\x76") + record(60, "\x76")},
        {"an empty line after a lone key ends it; after an indented token it does not",
         "f1\n\n   CursorUp\nf2 CursorDown\n\n   Escape\n", "..", record(60, "\x03\x76")},
        {"one empty line after a comment is passed over, a second one ends the body",
         "f1\n* c\n\n   CursorUp\nf2\n* c\n\n\n   CursorDown\n", "...", record(59, "\x06")},
        {"only comments", "* one\n* two\n", ".", ""},
        {"empty file", "", ".", ""},
        {"CR LF lines and no final line break", "f1 CursorUp\r\n  CursorDown\r\nf2 Escape", "..",
         record(59, "\x06\x03") + record(60, "\x76")},
    });
}

TEST(BinaryOutput, LongLines) {
    std::string fits = "f1 \"" + std::string(995, 'a') + "\"";  // 1,000 characters
    std::string cut = "f1 \"" + std::string(996, 'a') + "\"Exit";
    std::string literal995, literal996;
    // The literal is written in two pieces because 'a' is a hex digit: "\x28a" would be read as
    // one escape.
    for (int i = 0; i < 995; ++i)
        literal995 +=
            "\x28"
            "a";
    literal996 = literal995 +
                 "\x28"
                 "a";
    expectRuns({
        {"1,000 characters", fits + "\n", ".", record(59, literal995)},
        {"1,001 characters and more", cut + "\n",
         "." + warning(1, 1000, "Possible truncation of line.") + "." +
             warning(2, 1, "Unknown key <exit> skipped."),
         record(59, literal996)},
    });
}

/// A definition of f1 whose body is `size` bytes: lines of literal characters, then one or two
/// CursorUp on a last line without a line break. `body` receives the bytes.
std::string bodyOf(std::size_t size, std::string& body) {
    std::string text = "f1\n";
    // A literal takes two bytes, so this leaves one or two bytes for CursorUp: 4083 gives 2041
    // characters and one CursorUp, 4076 gives 2037 and two. `size` must be at least 1, or the
    // unsigned subtraction wraps.
    std::size_t characters = (size - 1) / 2;
    body.clear();
    while (characters > 0) {
        // With its two blanks and two quotes a line has at most 494 characters, well below the
        // 1,000 at which lines are cut. The blanks keep it in the body, as a line starting in
        // column 1 would be read as a new key.
        std::size_t n = std::min<std::size_t>(characters, 490);
        text += "  \"" + std::string(n, 'a') + "\"\n";
        for (std::size_t i = 0; i < n; ++i)
            body +=
                "\x28"
                "a";
        characters -= n;
    }
    // The last line is left open so that a caller can add commands to it or end it.
    text += " ";
    while (body.size() < size) {
        text += " CursorUp";
        body += "\x06";
    }
    return text;
}

TEST(BinaryOutput, TheImageEndsAt4096Bytes) {
    std::string full;
    std::string text = bodyOf(4083, full);  // 7 + 6 + 4083 = 4096
    ASSERT_EQ(full.size(), 4083u);
    // The last line has no line break, hence the 1 added to the count.
    int lastLine = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // In the first case the image is full after f1, and the missing warning for zz shows that
    // reading stopped there. In the second the last line holds two blanks, CursorUp and a blank,
    // which puts CursorDown, the command that no longer fits, in column 12.
    expectRuns({
        {"filled exactly; the rest is not read", text + "\nzz CursorUp\nf2 Escape\n", ".",
         record(59, full)},
        {"one byte too many", text + " CursorDown Escape\nf2 Escape\n",
         "." + error(lastLine, 12, "Macro too long!"), "", 1},  // the failing macro is left out
    });
    std::string nearly;
    // 7 + 6 + 4076 is 4089, and a record with a one-byte body takes the 7 bytes left.
    std::string second = bodyOf(4076, nearly);  // leaves room for one record of one byte
    // Escape fits and CursorDown, in column 11, does not, so f2 is dropped whole while f1 is kept.
    // lastLine still applies: both texts need five lines of literals before their last line.
    expectRuns({
        {"a second record fills the rest", second + "\nf2 Escape CursorDown\n",
         ".." + error(lastLine + 1, 11, "Macro too long!"), record(59, nearly), 1},
    });
}

TEST(BinaryOutput, WarningLimit) {
    std::string text = "f1 CursorUp";
    for (int i = 1; i <= 25; ++i) text += " u" + std::to_string(i);
    text += "\nf2 Escape\n";
    auto warnings = [](int n) {
        std::string all;
        // u1 follows "f1 CursorUp" and a blank, so it starts in column 13.
        int column = 13;
        for (int i = 1; i <= n; ++i) {
            all += warning(1, column, "Unknown command <u" + std::to_string(i) + "> skipped.");
            // Moves past the 'u', the digits and the blank: u2 stands at 16, u10 at 40 and u11 at
            // 44.
            column += 2 + static_cast<int>(std::to_string(i).size());
        }
        return all;
    };
    // Cancelled while f1 is compiled: f1 is left out.
    expectRuns({{"default 20", text, "." + warnings(21) + kCancel, "", 1}});
    // The run is cancelled at the first warning beyond the limit, and that one is still shown: 21
    // for the default of 20, one for a limit of 0.
    expectRuns({{"/E0", text, "." + warnings(1) + kCancel, "", 1}}, {"/E0"});
    // With -1 no warning is shown and none cancels the run, so both macros are written and the
    // exit code is 0.
    expectRuns({{"/E-1", text, "..", record(59, "\x06") + record(60, "\x76"), 0}}, {"/E-1"});
}

/// Runs with an existing binary macro file.
struct AppendCase {
    const char* name;
    // The bytes of m.mac before the run, header included.
    std::string existing;
    std::string text;
    std::vector<std::string> switches;
    std::string console;
    // The whole file after the run, header included, whereas Case::records leaves the header to
    // expectRuns.
    std::string result;
    int exitCode = 0;
};

TEST(BinaryOutput, AppendingToAnExistingFile) {
    const std::string one = record(59, "\x06");
    const std::string two = record(60, "\x76");
    // Five bytes remain below 4096, fewer than the six that stand before a record's body, so not
    // even an empty record would fit.
    std::string big = record(59, std::string(4078, '\x06'));  // 7 + 4084 = 4091 bytes
    // A header whose last byte is 0x55 instead of 0; the expected result has it cleared although
    // no macro is added.
    std::string odd = bytes({0xFF, 0xFF, 'T', 'A', 'K', 0x12, 0x55});
    std::string almostFull = record(59, std::string(4081, '\x06'));  // 7 + 4087 = 4094 bytes
    // With 4094 bytes the CR LF brings the file to 4096 exactly, and it is dropped even though
    // nothing is compiled. In the last case 4089 bytes leave room for f2's seven, and the single
    // dot on the console shows that f3 was not begun.
    const AppendCase cases[] = {
        {"appended after the old records",
         kHeader + one,
         "f2 Escape\n",
         {"/A"},
         ".",
         kHeader + one + two},
        {"not appending replaces the file",
         kHeader + one,
         "f2 Escape\n",
         {"/A-"},
         ".",
         kHeader + two},
        {"a CR LF trailer is overwritten",
         kHeader + one + "\r\nstray",
         "f2 Escape\n",
         {"/A"},
         ".",
         kHeader + one + two},
        {"a CR LF trailer is dropped without new records",
         kHeader + one + "\r\n",
         "* none\n",
         {"/A"},
         ".",
         kHeader + one},
        {"4091 bytes: nothing is compiled, byte 6 is cleared",
         odd + big,
         "zz CursorUp\n",
         {"/A"},
         "",
         kHeader + big},
        {"4094 bytes and a CR LF",
         kHeader + almostFull + "\r\n",
         "f2 Escape\n",
         {"/A"},
         "",
         kHeader + almostFull},
        {"the first new record fills the rest",
         kHeader + record(59, std::string(4076, '\x06')),
         "f2 Escape\nf3 Escape\n",
         {"/A"},
         ".",
         kHeader + record(59, std::string(4076, '\x06')) + two},
    };
    for (const AppendCase& c : cases) {
        BinaryRun run;
        writeFile(run.dir.file("m.mac"), c.existing);
        // /A or /A- settles beforehand whether to append, so no question shows on the console
        // although both files exist.
        RunResult r = run.compile(c.text, c.switches);
        EXPECT_EQ(r.console, banner() + c.console + "\r\n") << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.binary(), c.result) << c.name;
        EXPECT_EQ(run.names(), (std::vector<std::string>{"m.mac", "m.txt"})) << c.name;
    }
}

TEST(BinaryOutput, AppendingCreatesAMissingFile) {
    BinaryRun run;
    RunResult r = run.compile("f2 Escape\n", {"/A"});
    EXPECT_EQ(r.console, banner() + ".\r\n");
    EXPECT_EQ(run.binary(), kHeader + record(60, "\x76"));
}

TEST(BinaryOutput, InvalidExistingFileIsLeftUntouched) {
    // The first holds a header and one byte that is no complete record; its length is given
    // because the text contains a zero byte. The last is one byte over 4096.
    for (const std::string& existing :
         {std::string("\xFF\xFFTAK\x12\x00\x05", 8), std::string("not a macro file at all"),
          std::string(4097, '\0')}) {
        BinaryRun run;
        writeFile(run.dir.file("m.mac"), existing);
        RunResult r = run.compile("f2 Escape\n", {"/A"});
        // The message names the file with its full path although the command line gave just m.mac.
        // No dot comes before it: the old file is refused before a macro is compiled.
        EXPECT_EQ(r.console, banner() + "\r\nOLVX Error:  " + run.dir.file("m.mac") +
                                 " is not a valid Olvan binary macro file.\a\r\n");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(run.binary(), existing);
        EXPECT_EQ(run.names(), (std::vector<std::string>{"m.mac", "m.txt"}));
    }
}

TEST(BinaryOutput, BothFilesExistingAsksWhetherToAppend) {
    BinaryRun run;
    writeFile(run.dir.file("m.mac"), kHeader + record(59, "\x06"));
    // Written here and run directly because compile() gives the run no input, and this test has to
    // answer the question.
    writeFile(run.dir.file("m.txt"), "f2 Escape\n");
    RunResult r = runOlvx({"m.mac", "m.txt", "/B"}, {"y\n", run.dir.path(), {}});
    // The answer itself does not show on the console, since it comes from the input given to the
    // run and is not echoed.
    EXPECT_EQ(r.console, banner() + "\r\nAppend output to existing file (Y/N) : \r\n.\r\n");
    EXPECT_EQ(run.binary(), kHeader + record(59, "\x06") + record(60, "\x76"));
}

}  // namespace
}  // namespace olvx::e2e
