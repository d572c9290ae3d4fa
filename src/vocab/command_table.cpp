// Lookups over the command table: by name without regard to case, and by opcode.
#include "vocab/command_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "vocab/letter_case.h"

namespace olvx {
namespace {

/// Orders `a` and `b` by their lower-case forms, byte by byte as unsigned: negative, 0 or
/// positive. Only ASCII letters are folded; other bytes compare as they are.
constexpr int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = lowerAscii(a[i]);
        const unsigned char cb = lowerAscii(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

constexpr bool ascendsWithoutCase() {
    for (std::size_t i = 1; i < kCommandCount; ++i) {
        if (compareNoCase(CommandTable[i - 1].name, CommandTable[i].name) >= 0) return false;
    }
    return true;
}

// The table's order is the one the text writer's names and the tests rely on; no two names
// are the same without regard to case, so each has a slot of its own.
static_assert(ascendsWithoutCase(), "CommandTable must ascend by lower-case name, no duplicates");

/// Entry index for each opcode, -1 where no entry has it. An opcode above kMaxOpcode in the
/// table would index past the end and stop the compile.
constexpr std::array<std::int16_t, kMaxOpcode + 1> buildOpcodeIndex() {
    std::array<std::int16_t, kMaxOpcode + 1> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        index[CommandTable[i].opcode] = static_cast<std::int16_t>(i);
    }
    return index;
}

constexpr std::array<std::int16_t, kMaxOpcode + 1> kOpcodeIndex = buildOpcodeIndex();

constexpr std::size_t longestName() {
    std::size_t longest = 0;
    for (const CommandEntry& entry : CommandTable) longest = std::max(longest, entry.name.size());
    return longest;
}

/// No name of the table is longer: a longer one is not looked for.
constexpr std::size_t kLongestName = longestName();
static_assert(kLongestName < CommandKey::kSize, "a key holds every name and a zero after it");

constexpr std::size_t kKeyWords = CommandKey::kSize / 8;

using detail::keyWord;

/// The names of the table in lower case, zero-padded as keys are, as words.
using KeyWords = std::array<std::uint64_t, kKeyWords>;

constexpr KeyWords wordsOf(const CommandKey& key) {
    KeyWords words{};
    for (std::size_t w = 0; w < kKeyWords; ++w) words[w] = keyWord(key.bytes.data() + 8 * w);
    return words;
}

constexpr std::array<KeyWords, kCommandCount> buildFoldedNames() {
    std::array<KeyWords, kCommandCount> folded{};
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        CommandKey key;
        std::string_view name = CommandTable[i].name;
        for (std::size_t k = 0; k < name.size(); ++k)
            key.bytes[k] = static_cast<unsigned char>(lowerAscii(name[k]));
        folded[i] = wordsOf(key);
    }
    return folded;
}

constexpr std::array<KeyWords, kCommandCount> kFoldedNames = buildFoldedNames();

constexpr std::array<std::uint8_t, kCommandCount> buildNameLengths() {
    std::array<std::uint8_t, kCommandCount> lengths{};
    for (std::size_t i = 0; i < kCommandCount; ++i)
        lengths[i] = static_cast<std::uint8_t>(CommandTable[i].name.size());
    return lengths;
}

/// Compared as well as the bytes, so that a name with a zero byte in it finds nothing.
constexpr std::array<std::uint8_t, kCommandCount> kNameLengths = buildNameLengths();

constexpr unsigned kSlotBits = detail::kCommandSlotBits;
static_assert(kLongestName == detail::kLongestCommandName);

constexpr std::size_t slotOf(const KeyWords& words, std::size_t length, std::uint64_t seed) {
    return detail::commandSlotOf(words[0], words[1], length, seed);
}

struct SlotTable {
    std::uint64_t seed = 0;
    /// Entry index + 1 for each slot; 0 for a slot that no name has.
    std::array<std::uint8_t, std::size_t{1} << kSlotBits> entry{};
};
static_assert(kCommandCount < 255, "an entry index + 1 fits a slot");

/// Tries seeds in turn until one gives every name a slot of its own; seed 0 when none of the
/// first many does.
constexpr SlotTable buildSlots() {
    for (std::uint64_t seed = 1; seed < 100000; ++seed) {
        SlotTable table;
        table.seed = seed;
        bool clash = false;
        for (std::size_t i = 0; i < kCommandCount && !clash; ++i) {
            std::uint8_t& slot = table.entry[slotOf(kFoldedNames[i], kNameLengths[i], seed)];
            clash = slot != 0;
            slot = static_cast<std::uint8_t>(i + 1);
        }
        if (!clash) return table;
    }
    return SlotTable{};
}

constexpr SlotTable kSlots = buildSlots();
static_assert(kSlots.seed != 0, "no seed gives every command name a slot of its own");

}  // namespace

namespace detail {
constexpr std::uint64_t kCommandSeed = kSlots.seed;
constexpr std::array<std::uint8_t, std::size_t{1} << kCommandSlotBits> kCommandSlots = kSlots.entry;
constexpr std::array<std::array<std::uint64_t, CommandKey::kSize / 8>, kCommandCount>
    kCommandWords = kFoldedNames;
constexpr std::array<std::uint8_t, kCommandCount> kCommandLengths = kNameLengths;
}  // namespace detail

int findCommand(std::string_view name) {
    if (name.size() > kLongestName) return -1;
    CommandKey key;
    for (std::size_t i = 0; i < name.size(); ++i)
        key.bytes[i] = static_cast<unsigned char>(lowerAscii(name[i]));
    key.length = name.size();
    return findCommandKey(key);
}

const CommandEntry* commandByOpcode(unsigned opcode) {
    if (opcode > kMaxOpcode) return nullptr;
    const std::int16_t index = kOpcodeIndex[opcode];
    return index < 0 ? nullptr : &CommandTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
