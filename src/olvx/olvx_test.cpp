// The library calls give the bytes and the messages of the program's runs.
#include "olvx/olvx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace olvx {
namespace {

// A round trip: the example is compiled, written back as text and compiled again. The two binaries
// are compared, not the two texts, because the text output has its own layout and adds a header
// comment, so only the bytes can be expected to match.
TEST(LibraryApi, CompilesAndWritesBackTheExample) {
    const std::string text =
        testing::readFile(std::string(OLVX_SOURCE_DIR) + "/examples/macros.txt");
    CompileResult compiled = compileText(text);
    ASSERT_TRUE(compiled.ok);
    // Seven bytes is the length of the file header. The ASSERT stops the test here on a shorter
    // result, so the index below stays within the vector.
    ASSERT_GE(compiled.binary.size(), 7u);
    EXPECT_EQ(compiled.binary[0], 0xFF);

    TextResult written = writeText(compiled.binary, TextOptions{.sourceName = "/x/a.mac"});
    ASSERT_TRUE(written.ok);
    // Searching backwards from position 0 can match only at position 0, so this checks that the
    // text starts with the header comment, without scanning the rest of it.
    EXPECT_EQ(written.text.rfind("*\r\n* Converted by OLVX from: /x/a.mac\r\n*\r\n", 0), 0u);
    CompileResult again = compileText(written.text);
    EXPECT_EQ(again.binary, compiled.binary);
}

TEST(LibraryApi, DiagnosticsCarryTextLineAndColumn) {
    CompileOptions options;
    options.warningLimit = 1;
    // Columns count from 1: in the second line f2 takes columns 1 and 2, two spaces follow, and
    // Bogus begins at column 5. The message quotes the word in lower case. With a limit of one
    // warning the run ends in an error, which is looked up with back() so that the test does not
    // depend on how many messages come between.
    CompileResult r =
        compileText("f1 CursorDown\r\nf2  Bogus BegLine\r\nf3 Jump nowhere\r\n", options);
    ASSERT_GE(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(r.diagnostics[0].line, 2);
    EXPECT_EQ(r.diagnostics[0].column, 5);
    EXPECT_NE(r.diagnostics[0].message.find("<bogus>"), std::string::npos);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.diagnostics.back().severity, Severity::Error);
    EXPECT_EQ(r.diagnostics.back().message, "Too many errors.  Cancelling!");
}

TEST(LibraryApi, BadBinaryGivesTheLoaderMessage) {
    // Eight bytes are within the 5 to 4096 a macro file may hold, so the size passes and it is the
    // header that gets these refused.
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    TextResult r = writeText(junk);
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.diagnostics.empty());
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Error);
    EXPECT_TRUE(r.text.empty());
}

TEST(LibraryApi, AppendsAfterTheRecordsOfAnExistingFile) {
    CompileResult base = compileText("f1 CursorDown\r\n");
    ASSERT_TRUE(base.ok);
    CompileOptions options;
    options.appendTo = base.binary;
    // The change is made to the copy in the options only; base.binary keeps the 0 the compiler
    // wrote at byte 6, so the expected bytes built from it below also check that the x is gone.
    options.appendTo[6] = 'x';  // any reserved byte is taken, and written back as 0
    CompileResult appended = compileText("f2 CursorUp\r\n", options);
    ASSERT_TRUE(appended.ok);
    std::vector<std::uint8_t> expected = base.binary;
    // The record of f2: body length 1 in two bytes, low byte first, then key 60 in two bytes, two
    // zero bytes, and the one opcode 6 of CursorUp. The file header is not repeated before it.
    for (std::uint8_t b : {1, 0, 60, 0, 0, 0, 6}) expected.push_back(b);
    EXPECT_EQ(appended.binary, expected);
}

TEST(LibraryApi, AnAppendToThatIsNoMacroFileWritesNothing) {
    CompileOptions options;
    // Five bytes is the smallest size that is accepted, so these reach the header check and fail
    // there, as the mark after TAK is missing.
    options.appendTo = {0xFF, 0xFF, 'T', 'A', 'K'};
    CompileResult r = compileText("f1 CursorDown\r\n", options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.binary.empty());
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].message, "appendTo is not a valid Olvan binary macro file.");
    EXPECT_EQ(r.diagnostics[0].line, 0);
}

TEST(LibraryApi, SwitchesShapeTheText) {
    // A jump is stored as a distance, so the label name is lost in the binary and `end` comes back
    // as Label0. The apostrophe is there for the quote switch: between single quotes it has to be
    // doubled.
    CompileResult compiled = compileText("f1 CursorDown \"it's\" JTrue end BegLine end:\r\n");
    ASSERT_TRUE(compiled.ok);
    TextOptions plain;
    TextOptions small;  // /I4 /Q- /U /M-
    small.indent = 4;
    small.doubleQuotes = false;
    small.underscores = true;
    small.mixedCase = false;
    TextOptions narrow;  // /W30 /C
    // With CursorDown the first line would be 29 characters long, and 31 with the space and the
    // continuation mark, over the limit of 30. The command therefore moves to the next line, which
    // is indented by 8.
    narrow.lineWidth = 30;
    narrow.continuationMarks = true;
    struct Case {
        // A reference, so the options above must outlive the array; as locals of the same test
        // declared before it, they do.
        const TextOptions& options;
        const char* macro;  ///< the macro's lines as written
    } cases[] = {
        {plain, "f1      MacroBegin CursorDown \"it's\" JTrue Label0: BegLine Label0:"},
        {small, "f1 macro_begin cursor_down 'it''s' jtrue label_0: beg_line label_0:"},
        {narrow,
         "f1      MacroBegin &\r\n        CursorDown \"it's\" &\r\n        JTrue Label0: &\r\n"
         "        BegLine Label0:"},
    };
    for (const Case& c : cases) {
        TextResult r = writeText(compiled.binary, c.options);
        ASSERT_TRUE(r.ok) << c.macro;
        // No source name was set, so nothing stands between "from: " and the line end. An empty
        // line closes the macro.
        EXPECT_EQ(r.text,
                  std::string("*\r\n* Converted by OLVX from: \r\n*\r\n") + c.macro + "\r\n\r\n");
    }
}

TEST(LibraryApi, WarningLimitOfMinusOneKeepsNoWarning) {
    CompileOptions options;
    // Both lines hold something to warn about, an unknown command and an unknown key. Neither may
    // leave a message or make the compilation fail.
    options.warningLimit = -1;
    CompileResult r = compileText("f1 Bogus CursorDown\r\nzz CursorUp\r\n", options);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.diagnostics.empty());
    // Header, one record head and one opcode. Bogus is left out of the body of f1, and the macro
    // of zz is dropped together with its CursorUp, which would otherwise add a byte.
    EXPECT_EQ(r.binary.size(), 7u + 6u + 1u);
}

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The length is given because the last byte is NUL; without it the constructor would stop there
// and the header would be one byte short.
const std::string kFileHeader("\xFF\xFFTAK\x12\x00", 7);

/// A binary macro file of one record: key f1 and `body`.
std::vector<std::uint8_t> oneMacro(std::string_view body) {
    std::string file = kFileHeader;
    // The body length goes in low byte first: a body of 258 bytes (0x0102) gives 02 01. The
    // conversion test below uses a body of that size, so the high byte matters.
    file += static_cast<char>(body.size() & 0xFF);
    file += static_cast<char>(body.size() >> 8);
    // Key 59, which is f1, in two bytes, followed by two zero bytes. The explicit length 4 keeps
    // the NULs.
    file += std::string("\x3B\x00\x00\x00", 4);
    file += body;
    return bytesOf(file);
}

/// The body of the only record of a compiled binary macro file.
std::string bodyOf(const std::vector<std::uint8_t>& binary) {
    // The body starts at 13, after the 7-byte header and the 6-byte record head. A shorter file,
    // such as the result of a failed compilation, gives an empty string instead of an iterator
    // past the end. With more than one record the result would also hold the later heads.
    if (binary.size() < 13) return {};
    return std::string(binary.begin() + 13, binary.end());
}

TEST(LibraryApi, Utf8TextCompilesToTheEditorsCodePage) {
    // In the expected bodies 0x28 is InputCh and stands before each typed character, so the two
    // bytes C3 A9 give one command when read as UTF-8 and two when taken as they are. For the euro
    // sign the column is 6: f1, a space, the quote and the letter a fill the first five.
    struct Case {
        const char* name;
        std::string text;
        bool utf8;
        std::string body;
        std::vector<std::pair<int, std::string>> warnings;  ///< column and text, on line 1
    } cases[] = {
        {"code page characters",
         "f1 \"\xC3\xA9\xE2\x96\x91\" isCurrChar '\xE2\x8C\x82'\r\n",
         true,
         "\x28\x82\x28\xB0\xC8\x7F",
         {}},
        {"byte-order mark passed over",
         "\xEF\xBB\xBF"
         "f1 \"\xC3\xA9\"\n",
         true,
         "\x28\x82",
         {}},
        {"bytes as they are", "f1 \"\xC3\xA9\"\n", false, "\x28\xC3\x28\xA9", {}},
        {"outside the code page",
         "f1 \"a\xE2\x82\xAC\"\n",
         true,
         "\x28\x61",
         {{6, "Character U+20AC is not in code page 437--left out."}}},
        {"invalid UTF-8",
         "f1 \"\xFF\x62\"\n",
         true,
         "\x28\x62",
         {{5, "Invalid UTF-8 <FF>--left out."}}},
    };
    for (const Case& c : cases) {
        CompileOptions options;
        options.utf8 = c.utf8;
        const CompileResult r = compileText(c.text, options);
        // A character that is left out is only a warning, so the compilation still succeeds and
        // the rest of the string is kept.
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(bodyOf(r.binary), c.body) << c.name;
        ASSERT_EQ(r.diagnostics.size(), c.warnings.size()) << c.name;
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(r.diagnostics[i].line, 1) << c.name;
            EXPECT_EQ(r.diagnostics[i].column, c.warnings[i].first) << c.name;
            EXPECT_EQ(r.diagnostics[i].message, c.warnings[i].second) << c.name;
        }
    }
}

TEST(LibraryApi, TextIsWrittenInUtf8AndWithLfLineEnds) {
    // The string of e-acute, light shade and DEL (a body of more than one byte is written
    // after MacroBegin).
    const std::vector<std::uint8_t> binary = oneMacro("\x28\x82\x28\xB0\x28\x7F");
    const std::string header = "*\r\n* Converted by OLVX from: a.mac\r\n*\r\n";
    const std::string macro = "f1      MacroBegin \"";
    struct Case {
        bool utf8;
        LineEnd lineEnd;
        std::string text;
    } cases[] = {
        {false, LineEnd::CrLf, header + macro + "\x82\xB0\x7F\"\r\n\r\n"},
        {true, LineEnd::CrLf, header + macro + "\xC3\xA9\xE2\x96\x91\xE2\x8C\x82\"\r\n\r\n"},
        {false, LineEnd::Lf,
         "*\n* Converted by OLVX from: a.mac\n*\n" + macro + "\x82\xB0\x7F\"\n\n"},
        {true, LineEnd::Lf,
         "*\n* Converted by OLVX from: a.mac\n*\n" + macro +
             "\xC3\xA9\xE2\x96\x91\xE2\x8C\x82\"\n\n"},
    };
    for (const Case& c : cases) {
        TextOptions options;
        options.sourceName = "a.mac";
        options.utf8 = c.utf8;
        options.lineEnd = c.lineEnd;
        const TextResult written = writeText(binary, options);
        ASSERT_TRUE(written.ok);
        EXPECT_EQ(written.text, c.text) << c.utf8 << static_cast<int>(c.lineEnd);
        // Compiled back the same way, it gives the same file.
        CompileOptions back;
        // The text must be read in the encoding it was written in: the two UTF-8 bytes of e-acute
        // would otherwise compile to two characters. Line ends need no such setting, as the
        // compiler takes both LF and CR LF.
        back.utf8 = c.utf8;
        const CompileResult compiled = compileText(written.text, back);
        EXPECT_TRUE(compiled.ok);
        EXPECT_EQ(compiled.binary, binary) << c.utf8 << static_cast<int>(c.lineEnd);
    }
}

TEST(LibraryApi, WithoutTheHeaderCommentPlacesCountFromTheFirstLine) {
    const std::vector<std::uint8_t> binary = oneMacro("\xCA");  // an opcode above the table
    TextOptions options;
    options.sourceName = "a.mac";
    const TextResult with = writeText(binary, options);
    options.headerComment = false;
    const TextResult without = writeText(binary, options);
    EXPECT_EQ(without.text, "f1      UnknownCommand\r\n\r\n");
    EXPECT_EQ(with.text, "*\r\n* Converted by OLVX from: a.mac\r\n*\r\n" + without.text);
    ASSERT_EQ(with.diagnostics.size(), 1u);
    ASSERT_EQ(without.diagnostics.size(), 1u);
    EXPECT_EQ(with.diagnostics[0].line, 4);
    EXPECT_EQ(without.diagnostics[0].line, 1);
    EXPECT_EQ(without.diagnostics[0].column, with.diagnostics[0].column);
}

TEST(LibraryApi, MessagesCarryTheirCodes) {
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    CompileOptions appendJunk;
    appendJunk.appendTo = junk;
    CompileOptions noWarnings;
    noWarnings.warningLimit = 0;
    // Two unsupported opcodes, one command cut short at the end of its body.
    const std::vector<std::uint8_t> odd =
        bytesOf(kFileHeader + std::string("\x01\x00\x3B\x00\x00\x00\xCA", 7) +
                std::string("\x02\x00\x3C\x00\x00\x00\x06\x28", 8));
    // A limit of 0 still lets the first warning out. The second one, which would be about the
    // InputCh with no character after it, is replaced by the message that there are too many.
    TextOptions oneWarning;
    oneWarning.warningLimit = 0;
    struct Case {
        const char* name;
        std::vector<Diagnostic> diagnostics;
        std::vector<DiagnosticCode> codes;
        std::vector<std::string_view> names;
    } cases[] = {
        {"two keys",
         compileText("f1_x CursorUp\n").diagnostics,
         {DiagnosticCode::TwoKeyMacro},
         {"two-key-macro"}},
        {"two keys after an error",
         compileText("f1_x isCurrChar 'ab'\n").diagnostics,
         {DiagnosticCode::Other, DiagnosticCode::TwoKeyMacro},
         {"other", "two-key-macro"}},
        {"binary that is no macro file",
         writeText(junk).diagnostics,
         {DiagnosticCode::NotAMacroFile},
         {"not-a-macro-file"}},
        {"appendTo that is no macro file",
         compileText("f1 Exit\n", appendJunk).diagnostics,
         {DiagnosticCode::NotAMacroFile},
         {"not-a-macro-file"}},
        {"opcodes of no command",
         writeText(odd).diagnostics,
         {DiagnosticCode::UnsupportedOpcode, DiagnosticCode::IncompleteCommand},
         {"unsupported-opcode", "incomplete-command"}},
        {"too many warnings",
         writeText(odd, oneWarning).diagnostics,
         {DiagnosticCode::UnsupportedOpcode, DiagnosticCode::TooManyWarnings},
         {"unsupported-opcode", "too-many-warnings"}},
    };
    for (const Case& c : cases) {
        // The sizes must match before the loop, because it indexes both lists with the same
        // counter.
        ASSERT_EQ(c.diagnostics.size(), c.codes.size()) << c.name;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            // Skipping the rest of the loop also skips the end column check, which is meant for
            // messages about a record or a file. The message still counts in the size check and
            // keeps its position in the list.
            if (c.codes[i] == DiagnosticCode::Other) continue;  // a compiler message
            EXPECT_EQ(c.diagnostics[i].code, c.codes[i]) << c.name << " " << i;
            EXPECT_EQ(diagnosticCodeName(c.diagnostics[i].code), c.names[i]) << c.name;
            // About a record or a file, not about one token of a text.
            EXPECT_EQ(c.diagnostics[i].endColumn, 0) << c.name;
        }
    }
    // 999 is no code of the list; the name falls back to "other".
    EXPECT_EQ(diagnosticCodeName(static_cast<DiagnosticCode>(999)), "other");
}

TEST(LibraryApi, CodePageConversionBothWays) {
    std::vector<std::uint8_t> every(256);
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) every[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    const std::string utf8 = codePage437ToUtf8(every);
    // Below 127 every byte is itself; from 127 on each is its glyph.
    EXPECT_EQ(utf8.substr(0, 127), std::string(every.begin(), every.begin() + 127));
    const CodePageResult back = utf8ToCodePage437(utf8);
    // Getting all 256 bytes back also shows that no two of them share a character.
    EXPECT_EQ(back.bytes, every);
    EXPECT_TRUE(back.unmapped.empty());

    struct Case {
        std::string utf8;
        std::string bytes;
        // Byte offsets into the UTF-8 input, one for each character or bad sequence that was
        // dropped. In the third case the euro sign fills bytes 1 to 3 and counts once, at 1, and
        // the stray FF is at 4. A byte-order mark is reported here, though compileText passes over
        // it silently.
        std::vector<std::size_t> unmapped;
    } cases[] = {
        {"caf\xC3\xA9", "caf\x82", {}},
        {"\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93", "\xB0\xB1\xB2", {}},
        {"a\xE2\x82\xAC\xFF"
         "b",
         "ab",
         {1, 4}},
        {"\xEF\xBB\xBFx", "x", {0}},
        {"\xE2\x96", "", {0}},  // cut short at the end
        {"\r\n\t", "\r\n\t", {}},
    };
    for (const Case& c : cases) {
        const CodePageResult r = utf8ToCodePage437(c.utf8);
        EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.bytes) << c.utf8;
        EXPECT_EQ(r.unmapped, c.unmapped) << c.utf8;
    }

    // What --utf8 writes for every character from 127 on is what the conversion gives.
    std::string body;
    std::vector<std::uint8_t> high;
    // One InputCh for each of the 129 bytes from 127 to 255, in order, so that the text output
    // joins them into a single string.
    for (int b = 127; b < 256; ++b) {
        body += '\x28';
        body += static_cast<char>(b);
        high.push_back(static_cast<std::uint8_t>(b));
    }
    TextOptions options;
    options.utf8 = true;
    // Wide enough to keep the 129 characters on one line. A line break would split the string, and
    // the search below would not find it in one piece.
    options.lineWidth = 300;
    const TextResult written = writeText(oneMacro(body), options);
    EXPECT_NE(written.text.find("\"" + codePage437ToUtf8(high) + "\""), std::string::npos);
}

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

TEST(LibraryApi, TheVocabularyIsTheCompilers) {
    const std::span<const CommandInfo> commands = commandTable();
    ASSERT_EQ(commands.size(), 196u);
    EXPECT_EQ(commands.front().name, "AddLine");
    EXPECT_EQ(commands.back().name, "ZoomWindow");
    for (const CommandInfo& command : commands) {
        // Addresses are compared, not contents: the lookup has to return the table's own entry.
        // Two entries with the same name would fail here too, since one name can lead to only one
        // of them.
        EXPECT_EQ(commandNamed(command.name), &command) << command.name;
        EXPECT_EQ(commandNamed(upper(command.name)), &command) << command.name;
        // Underscores go between the letters but not before the first, so AddLine becomes
        // A_d_d_L_i_n_e. A leading underscore is part of the word, which is why _CursorUp is among
        // the unknown words below.
        std::string spaced(command.name.substr(0, 1));
        for (char c : command.name.substr(1)) spaced += std::string("_") + c;
        EXPECT_EQ(commandNamed(spaced), &command) << spaced;
        const bool jump =
            command.name == "JFalse" || command.name == "JTrue" || command.name == "Jump";
        const bool character = command.name == "InputCh" || command.name == "isCurrChar";
        EXPECT_EQ(command.operand, jump        ? Operand::Label
                                   : character ? Operand::Character
                                               : Operand::None)
            << command.name;
        // The compiler writes a lone command as its opcode (RepeatCmd wants a count, and a body
        // of MacroBegin alone is empty).
        if (command.operand != Operand::None || command.name == "RepeatCmd" ||
            command.name == "MacroBegin")
            continue;
        const CompileResult r = compileText("f1 " + std::string(command.name) + "\n");
        EXPECT_EQ(bodyOf(r.binary), std::string(1, static_cast<char>(command.opcode)))
            << command.name;
    }
    for (const char* word : {"", "Bogus", "12", "#65", "\\9", "_CursorUp", "CursorUpX"})
        EXPECT_EQ(commandNamed(word), nullptr) << word;
    // Letters are lowered and underscores dropped, except one at the very start: _A_b_ becomes
    // _ab. The last pair shows that a byte above 127 is left as it is.
    const std::pair<const char*, const char*> forms[] = {{"Cursor_Down", "cursordown"},
                                                         {"_A_b_", "_ab"},
                                                         {"#1_2", "#12"},
                                                         {"", ""},
                                                         {"\xC9X", "\xC9x"}};
    for (const auto& [word, form] : forms) EXPECT_EQ(commandWordForm(word), form) << word;
    // Words of any length and bytes: found or not, never read past.
    const std::string longWord(5000, 'a');
    // The explicit length keeps the NUL as a ninth character. A comparison that stopped at the NUL
    // would wrongly find CursorUp.
    const std::string withNul("CursorUp\0", 9);
    EXPECT_EQ(commandNamed(longWord), nullptr);
    EXPECT_EQ(commandNamed(withNul), nullptr);
    EXPECT_EQ(commandNamed(std::string(40, '_')), nullptr);
    EXPECT_EQ(commandWordForm(longWord), longWord);
    EXPECT_EQ(keySpecKey(longWord, true).keyCode, -1);
    EXPECT_EQ(keySpecKey(std::string(5000, '9'), false).entry, nullptr);
    EXPECT_EQ(keyNamed(withNul), nullptr);
    // The form is what the compiler's message quotes.
    EXPECT_EQ(compileText("f1 Cur_sOR_Dow\n").diagnostics.at(0).message,
              "Unknown command <" + commandWordForm("Cur_sOR_Dow") + "> skipped.");

    const std::span<const KeyInfo> keys = keyTable();
    ASSERT_EQ(keys.size(), 193u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(),
                               [](const KeyInfo& a, const KeyInfo& b) { return a.name < b.name; }));
    for (const KeyInfo& key : keys) {
        EXPECT_EQ(keyNamed(upper(key.name)), &key) << key.name;
        // main is in the table but is refused as the key of a macro, as the specs below show, so
        // there would be no record to look at.
        if (key.name == "main") continue;
        const CompileResult r = compileText(std::string(key.name) + " Exit\n");
        ASSERT_EQ(r.binary.size(), 14u) << key.name;
        // The record head begins at 7 with the two bytes of the body length, so the key is at 9
        // and 10, low byte first. For ^d, key 259, they are 03 and 01.
        EXPECT_EQ(r.binary[9] | (r.binary[10] << 8), key.keyCode) << key.name;
    }

    // The same word can mean different things by its position: d after a first key is ^d, 259, but
    // alone it is no key. A plain number such as 067 gives a key code without a table entry. main
    // is refused, yet its code and entry are still filled in.
    struct SpecCase {
        const char* name;
        bool afterKey;
        int keyCode;
        std::string_view entry;
        bool refused;
    } specs[] = {
        {"d", true, 259, "^d", false},      {"D", true, 259, "^d", false},
        {"d", false, -1, "", false},        {"^K", false, 266, "^k", false},
        {"067", false, 67, "", false},      {"f1", true, 59, "f1", false},
        {"main", false, 304, "main", true}, {"zz", false, -1, "", false},
        {"", true, -1, "", false},
    };
    for (const SpecCase& c : specs) {
        const KeySpecKey key = keySpecKey(c.name, c.afterKey);
        EXPECT_EQ(key.keyCode, c.keyCode) << c.name;
        EXPECT_EQ(key.entry == nullptr ? std::string_view() : key.entry->name, c.entry) << c.name;
        EXPECT_EQ(key.refused, c.refused) << c.name;
    }
}

}  // namespace
}  // namespace olvx
