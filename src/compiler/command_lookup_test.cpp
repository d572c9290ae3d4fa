// Tests of the lookup of body tokens and key names: the lookups of a word that the compiler
// takes off the line agree with the lookup of the same word by name.
#include "compiler/command_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/line_scan.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

TEST(CommandLookup, ReadNumberKeeps16Bits) {
    struct Case {
        const char* text;
        std::int16_t value;
    } cases[] = {{"", 0},           {"x1", 0},         {"12ab", 12},         {"32767", 32767},
                 {"32768", -32768}, {"40000", -25536}, {"65535", -1},        {"65536", 0},
                 {"65538", 2},      {"0000067", 67},   {"999999999", -13825}};
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(CommandLookup, LookupTakesTheTokenAsRewrittenAndLeavesItAsItIs) {
    struct Case {
        const char* token;
        bool found;
        int opcode;
        int value;
        const char* rewritten;
    } cases[] = {
        {"Cursor_Down", true, 3, kNoValue, "cursordown"},
        {"_Cursor_Down", false, kOpUnknownCommand, kNoValue, "_cursordown"},
        {"#", true, kOpInputCh, 0, "0"},
        {"\\_1_3", true, kOpInputCh, 13, "013"},
        {"#0X", false, kOpUnknownCommand, kNoValue, "00x"},
        {"1_0", true, kOpRepeatCmd, 10, "10"},
        {"REPEATCMD", true, kOpRepeatCmd, kNoValue, "repeatcmd"},
        {"isCurrChar", true, kOpIsCurrChar, kNoValue, "iscurrchar"},
    };
    for (const Case& c : cases) {
        const std::string token = c.token;
        CommandLookup found = lookupCommandName(token);
        EXPECT_EQ(found.found, c.found) << c.token;
        EXPECT_EQ(found.opcode, c.opcode) << c.token;
        EXPECT_EQ(found.value, c.value) << c.token;
        EXPECT_EQ(token, c.token);
        std::string out(token.size(), '?');
        EXPECT_EQ(rewriteToken(token, out), c.rewritten) << c.token;
    }
}

/// The lookup of `word` as takeTokens makes it: cut and folded off a line, then by its kind.
CommandLookup lookupFromLine(const std::string& word) {
    std::array<std::uint8_t, 1001 + 1 + kTokenReadAhead> line{};
    std::copy(word.begin(), word.end(), line.begin());
    line[word.size()] = ' ';
    CommandKey key;
    const line_scan::FoldedWord folded = line_scan::foldWord(line.data(), 0, key);
    EXPECT_EQ(folded.length, word.size()) << word;
    if (isNumberStart(static_cast<unsigned char>(word[0])))
        return lookupNumber(word, folded.underscore);
    return lookupFoldedName(key, folded.underscore);
}

TEST(CommandLookup, WordsTakenOffTheLineAreLookedUpAsByName) {
    std::vector<std::string> words = {"1_0",  "#6_5",         "\\0", "#",    "#x",
                                      "_",    "__",           "a_",  "12ab", "40000",
                                      "#300", "Cursor__Down", "x:y", "@",    "^q"};
    for (const CommandEntry& entry : CommandTable) {
        if (entry.name.empty()) continue;
        std::string name(entry.name);
        words.push_back(name);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        words.push_back(upper);
        words.push_back(name.substr(0, 1) + "_" + name.substr(1) + "_");
        words.push_back("_" + name);
        words.push_back(name + "x");
    }
    for (const std::string& word : words) {
        if (word.size() >= 32) continue;
        const CommandLookup byName = lookupCommandName(word);
        const CommandLookup fromLine = lookupFromLine(word);
        // A token of the reader's line, which may be read kTokenReadAhead bytes from its start.
        std::array<char, 32 + kTokenReadAhead> line{};
        std::copy(word.begin(), word.end(), line.begin());
        const CommandLookup onLine = lookupLineToken(std::string_view(line.data(), word.size()));
        EXPECT_EQ(fromLine.found, byName.found) << word;
        EXPECT_EQ(fromLine.opcode, byName.opcode) << word;
        EXPECT_EQ(fromLine.value, byName.value) << word;
        EXPECT_EQ(onLine.found, byName.found) << word;
        EXPECT_EQ(onLine.opcode, byName.opcode) << word;
        // The table entry is that of the name found, for a command alone.
        const int index = commandIndex(word);
        if (byName.found && !isNumberStart(static_cast<unsigned char>(word[0]))) {
            ASSERT_GE(index, 0) << word;
            EXPECT_EQ(CommandTable[static_cast<std::size_t>(index)].opcode, byName.opcode);
        } else {
            EXPECT_EQ(index, -1) << word;
        }
    }
}

TEST(CommandLookup, KeyNamesAndDecimalKeyCodes) {
    for (const KeyEntry& entry : KeyTable) {
        const KeyLookup found = lookupKeyName(entry.name);
        EXPECT_TRUE(found.found) << entry.name;
        EXPECT_EQ(found.code, entry.code) << entry.name;
    }
    struct Case {
        const char* name;
        bool found;
        std::uint16_t code;
    } cases[] = {{"300", true, 300},  {"0", true, 0}, {"65537", true, 1}, {"9x", true, 9},
                 {"nokey", false, 0}, {"", false, 0}, {"F1", false, 0}};
    for (const Case& c : cases) {
        const KeyLookup found = lookupKeyName(c.name);
        EXPECT_EQ(found.found, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(found.code, c.code) << c.name;
        }
    }
}

}  // namespace
}  // namespace olvx

namespace olvx {
namespace {

/// A key name as a key spec holds it, in any case, among the bytes that follow it on a line.
KeyLookup lookupWrittenKey(const std::string& written, const std::string& after) {
    std::string line = written + after;
    line.resize(written.size() + 16, 'K');  // bytes the fold reads but must not count
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    return lookupFoldedKeyName(bytes, written.size(), foldKeyName(bytes, written.size()));
}

TEST(CommandLookup, FoldedKeyNamesAgreeWithTheLowerCaseLookup) {
    // Every key written in capitals, and names at the edges of the fold: the letters next to
    // 'A' and 'Z', bytes above 127 whose low 7 bits are capitals, 8, 9 and 16 bytes, too long.
    std::vector<std::string> names;
    for (const KeyEntry& entry : KeyTable) {
        std::string upper(entry.name);
        for (char& c : upper) c = upperAscii(c);
        names.push_back(upper);
        names.push_back(std::string(entry.name));
    }
    for (const char* name :
         {"@", "[", "`", "{", "\xC6\xB1", "\xC1", "HOME@", "ctrlhome[", "", "abcdefgh", "ABCDEFGHI",
          "abcdefghijklmnop", "abcdefghijklmnopq", "0", "300", "65537", "9x", "F1"}) {
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower) c = lowerAscii(c);
        const KeyLookup expected = lookupKeyName(lower);
        for (const char* after : {"", "_x", "HOME", "\xFF\xFF"}) {
            const KeyLookup found = lookupWrittenKey(name, after);
            EXPECT_EQ(found.found, expected.found) << name << after;
            EXPECT_EQ(found.code, expected.code) << name << after;
        }
    }
}

TEST(CommandLookup, LowerWordChangesOnlyCapitals) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint64_t>(b);
        const std::uint64_t word = byte | 0x41ull << 8 | byte << 24 | 0xDAull << 56;
        const std::uint64_t lower = static_cast<unsigned char>(lowerAscii(static_cast<char>(b)));
        EXPECT_EQ(lowerWord(word), lower | 0x61ull << 8 | lower << 24 | 0xDAull << 56) << b;
    }
}

}  // namespace
}  // namespace olvx

namespace olvx {
namespace {

TEST(CommandLookup, NumbersWithUnderscoresReadAsRewritten) {
    // Read without the copy, each agrees with the number that the rewritten token gives.
    const char* tokens[] = {"1_2",     "#_",     "#0_0",  "\\_1_x", "0_",        "6_5_5_3_7",
                            "12_ab",   "#_a",    "#0_a",  "9__9",   "1_A_2",     "#1_2_3_4_5",
                            "\\0_0_0", "#__",    "7_:",   "#x_1",   "4_0_0_0_0", "#_0_x_0",
                            "3_^_2",   "#2_5_6", "0_0_1", "\\_",    "5_#_5",     "#0_0_0_0_0_0"};
    for (const char* token : tokens) {
        const std::string_view text(token);
        std::array<char, 64> out{};
        const std::string_view rewritten = rewriteToken(text, out);
        const bool charCode = isCharCodeMark(static_cast<unsigned char>(text[0]));
        const CommandLookup expected = numberLookup(rewritten.substr(charCode ? 1 : 0), charCode);
        const CommandLookup found = lookupCommandName(text);
        EXPECT_EQ(found.found, expected.found) << token;
        EXPECT_EQ(found.opcode, expected.opcode) << token;
        EXPECT_EQ(found.value, expected.value) << token;
    }
}

}  // namespace
}  // namespace olvx
