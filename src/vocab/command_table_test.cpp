// Tests of the command table's contents and of its two lookups.
#include "vocab/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <string_view>

namespace olvx {
namespace {

// The order the name search relies on is asserted beside the search, in command_table.cpp.

constexpr std::size_t kMaxNameLength = 25;

// Must name exactly the opcodes up to kMaxOpcode that have no entry; a command added in a gap has
// to be removed here, and the counts below change with it.
constexpr bool isOpcodeGap(unsigned opcode) {
    return opcode == 54 || opcode == 65 || opcode == 81 || opcode == 119 || opcode == 127;
}

// Counts through the whole table instead of stopping at the first match, so that an opcode given
// to two names is noticed.
constexpr int opcodeUses(unsigned opcode) {
    int uses = 0;
    for (const CommandEntry& entry : CommandTable) {
        if (entry.opcode == opcode) ++uses;
    }
    return uses;
}

constexpr bool everyOpcodeOnceButGaps() {
    // Runs over every value a uint8_t opcode can hold, not just up to kMaxOpcode, so an entry
    // above the maximum is caught too.
    for (unsigned opcode = 0; opcode <= 255; ++opcode) {
        const int expected = (opcode > kMaxOpcode || isOpcodeGap(opcode)) ? 0 : 1;
        if (opcodeUses(opcode) != expected) return false;
    }
    return true;
}

// Written out because std::isalnum is not constexpr and depends on the locale.
constexpr bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr bool namesAreWellFormed() {
    // Starts at 1 because entry 0 has the empty name, which the check below would refuse.
    for (std::size_t i = 1; i < kCommandCount; ++i) {
        const std::string_view name = CommandTable[i].name;
        if (name.empty() || name.size() > kMaxNameLength) return false;
        for (char c : name) {
            if (!isAsciiAlnum(c)) return false;
        }
    }
    return true;
}

/// Opcode of the entry spelled exactly `name`, or -1.
constexpr int opcodeNamed(std::string_view name) {
    for (const CommandEntry& entry : CommandTable) {
        if (entry.name == name) return entry.opcode;
    }
    // No uint8_t constant equals -1, so a misspelled name fails its assertion instead of matching
    // some opcode.
    return -1;
}

static_assert(kCommandCount == 197);
// Opcodes 0 to 201 are 202 values; less the five gaps, that leaves 197 entries.
static_assert(kCommandCount == kMaxOpcode + 1 - 5, "one entry per opcode but the five gaps");
static_assert(everyOpcodeOnceButGaps());
static_assert(CommandTable[0].name.empty() && CommandTable[0].opcode == 187);
static_assert(namesAreWellFormed(), "names after entry 0: 1 to 25 ASCII letters and digits");

// The opcodes other modules name must be those of the table.
static_assert(opcodeNamed("InputCh") == kOpInputCh);
static_assert(opcodeNamed("Literal") == kOpLiteral);
static_assert(opcodeNamed("Return") == kOpReturn);
static_assert(opcodeNamed("MacroBegin") == kOpMacroBegin);
static_assert(opcodeNamed("MacroRecord") == kOpMacroRecord);
static_assert(opcodeNamed("UnknownCommand") == kOpUnknownCommand);
static_assert(opcodeNamed("JFalse") == kOpJFalse);
static_assert(opcodeNamed("JTrue") == kOpJTrue);
static_assert(opcodeNamed("Jump") == kOpJump);
static_assert(opcodeNamed("RepeatCmd") == kOpRepeatCmd);
static_assert(opcodeNamed("isCurrChar") == kOpIsCurrChar);

std::string withCase(std::string_view name, int (*convert)(int)) {
    std::string out(name);
    // The cast to unsigned char comes first because toupper and tolower are undefined for negative
    // values other than EOF, which a plain char may hold.
    for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return out;
}

TEST(CommandTable, FindIgnoresCase) {
    struct Case {
        std::string_view written;
        unsigned opcode;
    };
    constexpr Case kCases[] = {
        {"BegFile", 0},
        {"begfile", 0},
        {"BEGFILE", 0},
        {"bEgFiLe", 0},
        {"ToggleSortCaseInsensitive", 197},
        {"togglesortcaseinsensitive", 197},
        {"ToggleCenterFinds", 201},
        {"ISCURRCHAR", 200},
        {"isBegLine", 177},
        {"ToggleBakups", 110},
        {"setega43", 136},
        {"AddLine", 30},     // first after the empty name
        {"zoomwindow", 91},  // last
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.written));
        const int index = findCommand(c.written);
        // Stops this test on a miss: -1 cast to size_t would index far outside the table.
        ASSERT_GE(index, 0);
        EXPECT_EQ(CommandTable[static_cast<std::size_t>(index)].opcode, c.opcode);
    }
}

// Expects the exact index, not just a hit. Names are distinct without regard to case, so all three
// spellings must reach the same entry through its one hash slot. The empty name at index 0 is
// included.
TEST(CommandTable, FindLocatesEveryEntryInAnyCase) {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const std::string_view name = CommandTable[i].name;
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(findCommand(name), static_cast<int>(i));
        EXPECT_EQ(findCommand(withCase(name, ::toupper)), static_cast<int>(i));
        EXPECT_EQ(findCommand(withCase(name, ::tolower)), static_cast<int>(i));
    }
}

// The names differ at their second letter: 'T' (0x54) is below 'o' (0x6F), but in lower case 'o'
// is below 't', which puts JoinLine first.
TEST(CommandTable, CaseIsIgnoredInTheOrder) {
    // By raw bytes "JTrue" would come before "JoinLine".
    const int jFalse = findCommand("JFalse");
    const int joinLine = findCommand("JoinLine");
    const int jTrue = findCommand("JTrue");
    // Checking the first index is enough: a miss of -1 for either of the others would break the
    // ascending comparisons below.
    ASSERT_GE(jFalse, 0);
    EXPECT_LT(jFalse, joinLine);
    EXPECT_LT(joinLine, jTrue);
}

TEST(CommandTable, FindRejectsUnknownNames) {
    // The 26-character name is refused by its length before a key is filled. "BegFile" with a zero
    // byte needs its explicit length of 8; its padded key bytes equal those of "begfile", so only
    // the length tells the two apart.
    constexpr std::string_view kUnknown[] = {
        "ToggleBackups",  // the table spells it without c
        "BegFil",
        "BegFileX",
        "Beg_File",  // dropping underscores is the compiler's business
        " BegFile",
        "BegFile ",
        "0",
        "AAA",                         // before the first named entry
        "ZzzZ",                        // after the last
        "ToggleSortCaseInsensitiveX",  // longer than any name
        std::string_view("BegFile\0", 8),
        "\xC2\xA0",
    };
    for (std::string_view name : kUnknown) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(findCommand(name), -1);
    }
}

TEST(CommandTable, EmptyNameIsEntryZero) {
    // Index 0 is a real result, so a caller must test for a negative value, not for zero, to
    // detect a miss.
    EXPECT_EQ(findCommand(""), 0);
    const CommandEntry* entry = commandByOpcode(187);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &CommandTable[0]);
}

TEST(CommandTable, ByOpcodeGivesEachEntry) {
    for (const CommandEntry& entry : CommandTable) {
        SCOPED_TRACE(std::string(entry.name));
        // Comparing addresses works because CommandTable is an inline variable, one object for the
        // whole program, and the look-up returns a pointer into it rather than a copy.
        EXPECT_EQ(commandByOpcode(entry.opcode), &entry);
    }
    ASSERT_NE(commandByOpcode(0), nullptr);
    EXPECT_EQ(commandByOpcode(0)->name, "BegFile");
    ASSERT_NE(commandByOpcode(kMaxOpcode), nullptr);
    EXPECT_EQ(commandByOpcode(kMaxOpcode)->name, "ToggleCenterFinds");
}

TEST(CommandTable, ByOpcodeHasNothingForGapsAndHighBytes) {
    // 202 is the first value past the table. 256 would become 0 if the argument were narrowed to a
    // byte and would then wrongly find BegFile, so the range check has to see the full unsigned
    // value.
    constexpr unsigned kNoEntry[] = {54, 65, 81, 119, 127, 202, 255, 256, 65535, UINT_MAX};
    for (unsigned opcode : kNoEntry) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(commandByOpcode(opcode), nullptr);
    }
}

}  // namespace
}  // namespace olvx
