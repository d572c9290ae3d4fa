// Tests of the key table's contents and of its two lookups.
#include "vocab/key_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

namespace olvx {
namespace {

// The order the name search relies on is asserted beside the search, in key_table.cpp.

constexpr std::size_t kMaxNameLength = 16;

// Compares each pair of entries once, since j starts after i. A shared code would leave the code
// index with the later entry alone, and keyByCode could not return the earlier one.
constexpr bool codesAreUnique() {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        for (std::size_t j = i + 1; j < kKeyCount; ++j) {
            if (KeyTable[i].code == KeyTable[j].code) return false;
        }
    }
    return true;
}

/// Extended key codes, Ctrl with a character key, and the keys told apart from characters.
constexpr bool codesAreInTheirRanges() {
    for (const KeyEntry& entry : KeyTable) {
        const unsigned code = entry.code;
        // 167 to 255, 287 and anything above 304 fail here; 255 is too big for the first range and
        // too small for the second.
        if (!(code <= 166 || (code >= 256 && code <= 286) || (code >= 288 && code <= kMaxKeyCode)))
            return false;
    }
    return true;
}

constexpr bool namesAreLowerCaseAndShort() {
    for (const KeyEntry& entry : KeyTable) {
        if (entry.name.empty() || entry.name.size() > kMaxNameLength) return false;
        for (char c : entry.name) {
            // A byte above 0x7F is refused whether or not char is signed: as a negative value it
            // falls to c <= ' ', as a positive one to c > '~'.
            if ((c >= 'A' && c <= 'Z') || c <= ' ' || c > '~') return false;
        }
    }
    return true;
}

/// Code of the entry named exactly `name`, or -1.
constexpr int codeNamed(std::string_view name) {
    // A plain scan, independent of the hashed look-up, that the compiler can run for the
    // static_assert on "main"; findKey is not constexpr.
    for (const KeyEntry& entry : KeyTable) {
        if (entry.name == name) return entry.code;
    }
    return -1;
}

static_assert(kKeyCount == 193);
static_assert(codesAreUnique());
static_assert(codesAreInTheirRanges(), "a code outside 0-166, 256-286 and 288-304");
static_assert(namesAreLowerCaseAndShort(), "names: 1 to 16 printable bytes, no capitals");
static_assert(codeNamed("main") == kKeyMain && kKeyMain == kMaxKeyCode);

TEST(KeyTable, FindGivesTheCode) {
    struct Case {
        std::string_view name;
        unsigned code;
    };
    // "#tab", "tab" and "^tab" check that the prefix takes part in the look-up, as do "/", "`" and
    // "@`".
    constexpr Case kCases[] = {
        {"#del", 296},  // first
        {"~", 300},     // last
        {"@greycursorright", 157},
        {"^2", 3},
        {"^6", 285},
        {"^-", 286},
        {"@1", 120},
        {"@9", 128},
        {"@0", 129},
        {"#tab", 15},
        {"tab", 289},
        {"^tab", 148},
        {"main", 304},
        {"^break", 0},
        {"^a", 256},
        {"^z", 281},
        {"f1", 59},
        {"f11", 133},
        {"@greyenter", 166},
        {"/", 297},
        {"`", 299},
        {"@`", 41},
        {"@'", 40},
        {"@\\", 43},
        {"^\\", 283},
        {"^[", 282},
        {"^]", 284},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name));
        const int index = findKey(c.name);
        // Stops the test before a -1 is cast to std::size_t and read far outside KeyTable.
        ASSERT_GE(index, 0);
        EXPECT_EQ(KeyTable[static_cast<std::size_t>(index)].code, c.code);
    }
}

TEST(KeyTable, FindLocatesEveryEntry) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        SCOPED_TRACE(std::string(KeyTable[i].name));
        // Compares the index and not just the code, so a slot that leads to another entry shows
        // up.
        EXPECT_EQ(findKey(KeyTable[i].name), static_cast<int>(i));
    }
}

TEST(KeyTable, FindRejectsUnknownNames) {
    // "@greycursorrightx" has 17 bytes and is refused before its bytes are copied into the two
    // words. "tab\0" packs into the same words as "tab", so its length of 4 against 3 has to tell
    // them apart; its view is given a length because one made from the bare literal would stop at
    // the zero.
    constexpr std::string_view kUnknown[] = {
        "",
        "Tab",  // the caller lowers the name first
        "MAIN",
        "@A",
        "^F1",
        "f13",
        "tabx",
        "ta",
        "#",
        "@",
        "^",
        "@@",
        "\\",
        "'",
        "^7",
        "@greycursorrightx",
        "\x7F",
        "\xE9",
        // A zero byte after a name, and a name cut short: the length counts as the bytes do.
        std::string_view("tab\0", 4),
        std::string_view("f1\0\0\0\0\0\0\0", 9),
        "@greycursorrigh",
    };
    for (std::string_view name : kUnknown) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(findKey(name), -1);
    }
}

TEST(KeyTable, ByCodeGivesEachEntry) {
    for (const KeyEntry& entry : KeyTable) {
        SCOPED_TRACE(std::string(entry.name));
        // Compares addresses: the result must be the table's own entry, not an equal copy.
        EXPECT_EQ(keyByCode(entry.code), &entry);
    }
    // Code 0 is a real key, so a miss is told by nullptr and not by a zero code.
    ASSERT_NE(keyByCode(0), nullptr);
    EXPECT_EQ(keyByCode(0)->name, "^break");
    ASSERT_NE(keyByCode(kKeyMain), nullptr);
    EXPECT_EQ(keyByCode(kKeyMain)->name, "main");
}

TEST(KeyTable, ByCodeHasNothingOutsideTheTable) {
    // Holds codes from the gaps, the first one past the end, and large values. 65536 + 15 would
    // find "#tab" if the code were cut to 16 bits before the range check.
    constexpr unsigned kNoEntry[] = {167, 255, 287, 305, 65535, 65536 + 15, UINT_MAX};
    for (unsigned code : kNoEntry) {
        SCOPED_TRACE(code);
        EXPECT_EQ(keyByCode(code), nullptr);
    }
}

}  // namespace
}  // namespace olvx
