// End-to-end tests of text output (/T): binary macro files in, whole text files
// and console out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

// The header is seven bytes, so the first record starts at offset 7. The invalid-file cases cut it
// to six bytes or change its byte 1 or 5, while byte 6 may hold another value, as
// LargestFileAndAnyReservedByte checks.
const std::string kFileHeader = kMacroFileHeader;
// Ends a macro's last line and adds a blank one. A macro that fits on one line therefore takes two
// lines of the file, which the line numbers in the expected warnings count on.
const std::string kEnd = "\r\n\r\n";

std::string headerComment(const std::string& binaryPath) {
    return "*\r\n* Converted by OLVX from: " + binaryPath + "\r\n*\r\n";
}

struct Conversion {
    RunResult run;
    std::string text;
    // Tells a missing text file from an empty one, since `text` is empty for both.
    bool textExists = false;
};

/// Writes `binary` as a.mac in the directory and runs olvx a.mac a.txt /T with the switches.
Conversion convert(const TempDir& dir, const std::string& binary,
                   std::vector<std::string> switches) {
    // Only a.mac is written afresh here. An a.txt left by an earlier call in the same directory is
    // still there when olvx starts, so repeated calls pass /A- to replace it or /A to append to
    // it.
    writeFile(dir.file("a.mac"), binary);
    std::vector<std::string> args = {dir.file("a.mac"), dir.file("a.txt"), "/T"};
    args.insert(args.end(), switches.begin(), switches.end());
    Conversion c;
    c.run = runOlvx(args);
    c.textExists = fileExists(dir.file("a.txt"));
    c.text = readFile(dir.file("a.txt"));
    return c;
}

// The console shows one dot for each record converted, printed before any warning about that
// record.
std::string dots(int count) {
    return std::string(static_cast<std::size_t>(count), '.');
}

TEST(TextOutput, ExamplesWithJumpsAndNarrowLines) {
    TempDir dir;
    // A jump's distance counts from the first byte of its operand. The Jump opcode is at offset 6
    // of the body, its operand at 7, and 249, 255 is -7, so the target is offset 0 and Label0
    // stands before 'Hi'.
    const std::string first = record(59, bytes({40, 72, 40, 105, 40, 13, 158, 249, 255}));
    Conversion c = convert(dir, macroFile({first}), {"/Q-"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) +
                          "f1      MacroBegin Label0: 'Hi' #13 Jump Label0:" + kEnd);
    EXPECT_EQ(c.run.console, banner() + ".\r\n");
    EXPECT_EQ(c.run.exitCode, 0);

    // The jump is at offset 5, its operand at 6 and the distance is -6, again the start of the
    // body. In the expected text the label_0 on the first line is the target; the one that opens
    // the third line is the jump's operand, carried over by the narrow width.
    const std::string second =
        record(59, bytes({40, 97, 40, 39, 44, 158, 250, 255}) + literals("long text here") +
                       bytes({40, 9, 135, 200, 113}));
    c = convert(dir, macroFile({second}), {"/W29", "/I5", "/C", "/U", "/M-", "/Q-", "/A-"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) +
                          "f1  macro_begin label_0: &\r\n"
                          "    'a''' return jump &\r\n"
                          "    label_0: 'long text h' &\r\n"
                          "    'ere' #9 toggle_ega_43 &\r\n"
                          "    is_curr_char 'q'" +
                          kEnd);
    EXPECT_EQ(c.run.console, banner() + ".\r\n");
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, ExampleMacroFile) {
    // The example text macro file of the repository, compiled by hand: Alt-D, F9, Ctrl-F5 and
    // Alt-X with its loop.
    TempDir dir;
    const std::string binary = readFile(OLVX_FIXTURES "/text/example.mac");
    ASSERT_FALSE(binary.empty());
    Conversion c = convert(dir, binary, {});
    EXPECT_EQ(c.text,
              headerComment(dir.file("a.mac")) + readFile(OLVX_FIXTURES "/text/example_body.txt"));
    EXPECT_EQ(c.run.console, banner() + "....\r\n");
    EXPECT_EQ(c.run.exitCode, 0);
}

// A body of one byte is written without MacroBegin, and an InputCh that is the whole body brings
// no warning although its character is absent. Records with empty bodies leave nothing in the text
// but still count for a dot: five dots for three macros.
TEST(TextOutput, OneByteBodiesAndEmptyBodies) {
    TempDir dir;
    Conversion c =
        convert(dir,
                macroFile({record(59, bytes({3})), record(60, ""), record(61, bytes({40})),
                           record(0, ""), record(62, bytes({92}))}),
                {});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      CursorDown" + kEnd +
                          "f3      InputCh" + kEnd + "f4      MacroBegin" + kEnd);
    EXPECT_EQ(c.run.console, banner() + dots(5) + "\r\n");
}

TEST(TextOutput, CharactersInStringsAndAsCodes) {
    TempDir dir;
    // The explicit length 4 keeps the zero byte, at which a plain C string would end.
    const std::string body = literals(std::string("\x0d\x09\x00\x1f", 4)) +
                             literals("say \"hi\" it's \x7f\x80\xc8\xfe\xff") +
                             bytes({200, '"', 200, '\'', 200, 10, 200, 255}) + literals("\"");
    Conversion c = convert(dir, macroFile({record(59, body)}), {});
    // Codes below 32 are written as # and a number, while 127 and above stay in the string as raw
    // bytes. The quote character is doubled inside a string but not as the operand of isCurrChar:
    // there it gives three quotes in a row, where the string holding only a quote gives four.
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) +
                          "f1      MacroBegin #13 #9 #0 #31 \"say \"\"hi\"\" it's "
                          "\x7f\x80\xc8\xfe\xff\" isCurrChar \"\"\"\r\n"
                          "        isCurrChar \"'\" isCurrChar #10 isCurrChar \"\xff\" \"\"\"\"" +
                          kEnd);
    c = convert(dir, macroFile({record(59, body)}), {"/Q-", "/W200", "/A-"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) +
                          "f1      MacroBegin #13 #9 #0 #31 'say \"hi\" it''s "
                          "\x7f\x80\xc8\xfe\xff' isCurrChar '\"' isCurrChar ''' isCurrChar #10 "
                          "isCurrChar '\xff' '\"'" +
                          kEnd);
    EXPECT_EQ(c.run.console, banner() + ".\r\n");
}

TEST(TextOutput, UnnamedAndUnsupportedOpcodesAndCutShortItems) {
    TempDir dir;
    // The first six opcodes of f1 have no name and bring no warning. Each leaves only its
    // separating space, so seven spaces stand between MacroBegin and CursorDown. Opcodes 202 and
    // 255 are written as UnknownCommand with a warning instead. The last three bodies end inside
    // an item, whose command name is still written.
    Conversion c = convert(dir,
                           macroFile({record(59, bytes({54, 65, 81, 119, 127, 187, 3})),
                                      record(60, bytes({3, 202, 255})), record(61, bytes({3, 40})),
                                      record(62, bytes({158, 1})), record(63, bytes({4, 200}))}),
                           {});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      MacroBegin       CursorDown" +
                          kEnd + "f2      MacroBegin CursorDown UnknownCommand UnknownCommand" +
                          kEnd + "f3      MacroBegin CursorDown InputCh" + kEnd +
                          "f4      MacroBegin Jump" + kEnd +
                          "f5      MacroBegin CursorLeft isCurrChar" + kEnd);
    EXPECT_EQ(c.run.console,
              banner() +
                  "..\r\nOLVX Warning (6,30):  Unsupported op-code <202> in binary macro "
                  "input.\r\nOLVX Warning (6,45):  Unsupported op-code <255> in binary "
                  "macro input..\r\nOLVX Warning (8,30):  Incomplete InputCh at end of "
                  "macro body..\r\nOLVX Warning (10,19):  Incomplete Jump at end of macro "
                  "body..\r\nOLVX Warning (12,30):  Incomplete isCurrChar at end of macro "
                  "body.\r\n");
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, KeyParts) {
    TempDir dir;
    // A record has two key words. 256 and 266 are ^a and ^k, joined by an underscore; 5 and 400
    // have no name here and appear as numbers, 5 padded to two digits. With a first key of 0 the
    // key column stays blank, even though the second key is 266.
    Conversion c = convert(
        dir,
        macroFile({record(256, 266, bytes({3})), record(5, bytes({3})), record(304, bytes({3})),
                   record(400, bytes({3})), record(0, 266, bytes({3, 4}))}),
        {});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "^a_^k   CursorDown" + kEnd +
                          "05      CursorDown" + kEnd + "main    CursorDown" + kEnd +
                          "400     CursorDown" + kEnd + "        MacroBegin CursorDown CursorLeft" +
                          kEnd);
    EXPECT_EQ(c.run.console, banner() + dots(5) + "\r\n");
}

TEST(TextOutput, JumpsAndLabels) {
    TempDir dir;
    // Both jumps reach offset 0: the operand at 2 with -2, and the one at 5 with -5. Each jump
    // gets a label of its own, so two labels stand at the same place.
    const std::string twoToOne = bytes({3, 158, 254, 255, 157, 251, 255});
    // The operand at offset 1 plus 3 gives 4, the length of the body, so the label follows the
    // last item.
    const std::string toTheEnd = bytes({158, 3, 0, 3});
    // Each character takes two bytes, so the operand is at offset 7 and -3 leads to 4, where 'c'
    // starts. A label cannot stand inside a string, so the string is split there.
    const std::string splitString = literals("abc") + bytes({156, 253, 255});
    Conversion c = convert(
        dir, macroFile({record(59, twoToOne), record(60, toTheEnd), record(61, splitString)}), {});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) +
                          "f1      MacroBegin Label0: Label1: CursorDown Jump Label0: JTrue "
                          "Label1:" +
                          kEnd + "f2      MacroBegin Jump Label0: CursorDown Label0:" + kEnd +
                          "f3      MacroBegin \"ab\" Label0: \"c\" JFalse Label0:" + kEnd);
    EXPECT_EQ(c.run.console, banner() + "...\r\n");
}

TEST(TextOutput, MoreThan128Jumps) {
    // 130 jumps, each to the item after it. With /W0 every item stands on a line of its own;
    // a jump's warning names the place right after its command.
    TempDir dir;
    std::string body;
    std::string text = "f1      MacroBegin";
    std::uint16_t line = 4;
    std::string warnings;
    for (int k = 0; k < 130; ++k) {
        // The distance 2 skips just the operand, so the target is the next item or, for the last
        // jump, the end of the body.
        body += bytes({158, 2, 0});
        const std::string label = "Label" + std::to_string(k) + ":";
        text += "\r\n        Jump";
        ++line;
        if (k >= 128) {
            warnings += warning(line, 13, "Too many jumps--label not generated.");
        }
        text += "\r\n        " + label;
        ++line;
        // Past the limit the jump still names its label as operand, but no label is placed at the
        // target.
        if (k < 128) {
            text += "\r\n        " + label;
            ++line;
        }
    }
    Conversion c = convert(dir, macroFile({record(59, body)}), {"/W0"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + text + kEnd);
    EXPECT_EQ(c.run.console, banner() + "." + warnings + "\r\n");
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, LayoutSwitches) {
    TempDir dir;
    // The width counts one more than the longest line allowed: with /W30 the full lines below have
    // 29 characters, with /W40 they have 39. The " &" that /C adds is part of that length, so
    // strings break earlier with it.
    const std::string binary =
        macroFile({record(59, bytes({3, 4}) + literals("abcdefghijklmnopqrstuvwxyz"))});
    std::string eachOnItsLine;
    for (char c = 'a'; c <= 'z'; ++c) eachOnItsLine += std::string("\r\n        \"") + c + '"';
    struct Case {
        std::vector<std::string> switches;
        std::string body;
    } cases[] = {
        // No character fits: each one stands in a string of its own, after an empty one.
        {{"/W0"},
         "f1      MacroBegin\r\n        CursorDown\r\n        CursorLeft\r\n        \"\"" +
             eachOnItsLine},
        {{"/W1500"}, "f1      MacroBegin CursorDown CursorLeft \"abcdefghijklmnopqrstuvwxyz\""},
        {{"/W30", "/I1"},
         "f1 MacroBegin CursorDown\r\n CursorLeft \"abcdefghijklmno\"\r\n \"pqrstuvwxyz\""},
        {{"/W30", "/I0"},
         "f1           MacroBegin\r\n             CursorDown\r\n             CursorLeft \"abc\"\r\n"
         "             \"defghijklmnopq\"\r\n             \"rstuvwxyz\""},
        {{"/W30", "/C"},
         "f1      MacroBegin &\r\n        CursorDown &\r\n        CursorLeft \"abcdef\" &\r\n"
         "        \"ghijklmnopqrstuvw\" &\r\n        \"xyz\""},
        {{"/W40", "/Q-", "/U", "/M-"},
         "f1      macro_begin cursor_down\r\n        cursor_left 'abcdefghijklmnopq'\r\n"
         "        'rstuvwxyz'"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> switches = k.switches;
        // The cases share one directory, so from the second on a.txt exists and must be replaced.
        switches.push_back("/A-");
        Conversion c = convert(dir, binary, switches);
        EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + k.body + kEnd) << k.switches[0];
        EXPECT_EQ(c.run.console, banner() + ".\r\n");
    }
}

TEST(TextOutput, AppendingAddsNoHeaderAndCountsLinesFromOne) {
    TempDir dir;
    // No line end at the end: the appended text begins with one, which counts as no line.
    writeFile(dir.file("a.txt"), "f9 CursorUp");
    Conversion c =
        convert(dir, macroFile({record(59, bytes({3})), record(60, bytes({3, 240}))}), {"/A"});
    EXPECT_EQ(c.text, "f9 CursorUp\r\nf1      CursorDown" + kEnd +
                          "f2      MacroBegin CursorDown UnknownCommand" + kEnd);
    EXPECT_EQ(c.run.console, banner() +
                                 "..\r\nOLVX Warning (3,30):  Unsupported op-code <240> "
                                 "in binary macro input.\r\n");

    // A header-only binary file leaves the text file as it was.
    c = convert(dir, kFileHeader, {"/A"});
    EXPECT_EQ(c.text, "f9 CursorUp\r\nf1      CursorDown" + kEnd +
                          "f2      MacroBegin CursorDown UnknownCommand" + kEnd);
    EXPECT_EQ(c.run.console, banner() + "\r\n");
}

TEST(TextOutput, AppendingToAMissingFileCreatesItWithoutHeader) {
    TempDir dir;
    Conversion c = convert(dir, macroFile({record(59, bytes({3}))}), {"/A"});
    EXPECT_EQ(c.text, "f1      CursorDown" + kEnd);
    c = convert(dir, kFileHeader, {"/A-"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")));
    std::remove(dir.file("a.txt").c_str());
    // With no records and no header to write, /A still creates the missing file. Only textExists
    // can show that, since the text is empty either way.
    c = convert(dir, kFileHeader, {"/A"});
    EXPECT_TRUE(c.textExists);
    EXPECT_EQ(c.text, "");
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, NewFileReplacesTheOldOne) {
    TempDir dir;
    writeFile(dir.file("a.txt"), "old text\r\n");
    Conversion c = convert(dir, macroFile({record(59, bytes({3}))}), {"/A-"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      CursorDown" + kEnd);
    // The exact listing also shows that no temporary file remains.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.mac", "a.txt"}));
}

TEST(TextOutput, InvalidBinaryFilesLeaveTheTextFileUntouched) {
    const std::string good = record(59, bytes({3}));
    struct Case {
        const char* what;
        std::string binary;
    } cases[] = {
        {"4 bytes", bytes({0xFF, 0xFF, 'T', 'A'})},
        {"4097 bytes", kFileHeader + record(59, std::string(4084, '\x03'))},
        {"6 bytes", kFileHeader.substr(0, 6)},
        {"wrong header", bytes({0xFF, 0xFE, 'T', 'A', 'K', 0x12, 0}) + good},
        {"byte 5 not 0x12", bytes({0xFF, 0xFF, 'T', 'A', 'K', 0x13, 0}) + good},
        {"overrunning record", kFileHeader + good + word(10) + word(60) + word(0) + "\x03"},
        {"stray byte", kFileHeader + good + "\x03"},
        {"length 65535", kFileHeader + word(65535) + word(59) + word(0)},
    };
    for (const Case& k : cases) {
        for (bool existing : {false, true}) {
            TempDir dir;
            if (existing) writeFile(dir.file("a.txt"), "keep me");
            Conversion c = convert(dir, k.binary, {"/A-"});
            EXPECT_EQ(c.textExists, existing) << k.what;
            EXPECT_EQ(c.text, existing ? "keep me" : "") << k.what;
            EXPECT_EQ(c.run.console, banner() + "\r\nOLVX Error:  " + dir.file("a.mac") +
                                         " is not a valid Olvan binary macro file.\a\r\n")
                << k.what;
            EXPECT_EQ(c.run.exitCode, 1) << k.what;
            // One file is a.mac and the other, if present, the old a.txt, so a leftover temporary
            // file would raise the count.
            EXPECT_EQ(listDirectory(dir.path()).size(), existing ? 2u : 1u) << k.what;
        }
    }
}

TEST(TextOutput, CrLfTrailerEndsTheRecords) {
    TempDir dir;
    // Read as a length word, CR LF is 0x0A0D, or 2573, far more than the bytes left, yet it ends
    // the records instead of making the file invalid. What follows is not checked either: 2000
    // would overrun the data too.
    Conversion c =
        convert(dir, macroFile({record(59, bytes({3}))}) + "\r\n" + word(2000) + "xyz", {});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      CursorDown" + kEnd);
    EXPECT_EQ(c.run.console, banner() + ".\r\n");
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, LargestFileAndAnyReservedByte) {
    TempDir dir;
    // 7 bytes of header, 6 of record head, 2 for each of the 2041 characters and 1 for CursorDown
    // make exactly 4096. In the text, each full line has 999 characters, and 978 + 989 + 74 gives
    // back the 2041.
    std::string binary = kFileHeader + record(59, literals(std::string(2041, 'x')) + "\x03");
    binary[6] = '\x7f';
    ASSERT_EQ(binary.size(), 4096u);
    Conversion c = convert(dir, binary, {"/W1000"});
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      MacroBegin \"" +
                          std::string(978, 'x') + "\"\r\n        \"" + std::string(989, 'x') +
                          "\"\r\n        \"" + std::string(74, 'x') + "\" CursorDown" + kEnd);
    EXPECT_EQ(c.run.exitCode, 0);
}

TEST(TextOutput, TooManyWarningsKeepTheTextSoFar) {
    TempDir dir;
    // /E1 lets one warning pass. Opcode 210 uses it up, and 211 brings the second, which is still
    // shown before the run is cancelled.
    Conversion c = convert(dir,
                           macroFile({record(59, bytes({3})), record(60, bytes({3, 210, 211})),
                                      record(61, bytes({3}))}),
                           {"/E1"});
    // Unlike an invalid input file, cancelling keeps what was already written: the text stops
    // after the command for 210, without its line end, and f3 is never reached.
    EXPECT_EQ(c.text, headerComment(dir.file("a.mac")) + "f1      CursorDown" + kEnd +
                          "f2      MacroBegin CursorDown UnknownCommand");
    EXPECT_EQ(c.run.console,
              banner() +
                  "..\r\nOLVX Warning (6,30):  Unsupported op-code <210> in binary macro "
                  "input.\r\nOLVX Warning (6,45):  Unsupported op-code <211> in binary "
                  "macro input.\r\nOLVX Error:  Too many errors.  Cancelling!\a\r\n");
    EXPECT_EQ(c.run.exitCode, 1);
}

}  // namespace
}  // namespace olvx::e2e
