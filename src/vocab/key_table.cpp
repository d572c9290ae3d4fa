// Lookups over the key table: by name and by key code.
#include "vocab/key_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace olvx {
namespace {

// std::string_view compares through char_traits<char>, whose ordering is that of unsigned char
// whatever the signedness of char, so "<" below is the table's byte order.

constexpr bool ascendsByBytes() {
    for (std::size_t i = 1; i < kKeyCount; ++i) {
        if (!(KeyTable[i - 1].name < KeyTable[i].name)) return false;
    }
    return true;
}

// The table's order is what the reference lists and the tests walk; no two names are the same.
static_assert(ascendsByBytes(), "KeyTable must ascend in byte order, no duplicates");

/// The longest key name: a name is looked up as two 8-byte words, zero bytes after it.
using detail::kLongestKeyName;

constexpr std::size_t longestName() {
    std::size_t longest = 0;
    for (const KeyEntry& entry : KeyTable) longest = std::max(longest, entry.name.size());
    return longest;
}
static_assert(longestName() <= kLongestKeyName, "a key name fits two words");

using KeyWords = KeyNameWords;

/// The bytes of `name` (at most kLongestKeyName), little end first, zero after it.
constexpr KeyWords wordsOf(std::string_view name) {
    KeyWords words;
    if (!std::is_constant_evaluated()) {
        std::array<unsigned char, 2 * sizeof(std::uint64_t)> bytes{};
        std::memcpy(bytes.data(), name.data(), std::min(name.size(), bytes.size()));
        std::memcpy(&words.low, bytes.data(), sizeof words.low);
        std::memcpy(&words.high, bytes.data() + sizeof words.low, sizeof words.high);
        if constexpr (std::endian::native == std::endian::little) return words;
        words = KeyWords{};
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint64_t byte = static_cast<unsigned char>(name[i]);
        if (i < 8) {
            words.low |= byte << (8 * i);
        } else {
            words.high |= byte << (8 * (i - 8));
        }
    }
    return words;
}

using detail::keySlotOf;
constexpr unsigned kKeySlotBits = detail::kKeySlotBits;

struct KeySlots {
    std::uint64_t seed = 0;
    /// Entry index + 1 for each slot; 0 for a slot that no name has.
    std::array<std::uint8_t, std::size_t{1} << kKeySlotBits> entry{};
    /// The words of each entry's name, by entry index.
    std::array<KeyWords, kKeyCount> words{};
    /// The length of each entry's name, beside its words.
    std::array<std::uint8_t, kKeyCount> lengths{};
};
static_assert(kKeyCount < 255, "an entry index + 1 fits a slot");

/// Tries seeds in turn until one gives every name a slot of its own; seed 0 when none of the
/// first many does.
constexpr KeySlots buildKeySlots() {
    for (std::uint64_t seed = 1; seed < 100000; ++seed) {
        KeySlots table;
        table.seed = seed;
        bool clash = false;
        for (std::size_t i = 0; i < kKeyCount && !clash; ++i) {
            const std::string_view name = KeyTable[i].name;
            table.words[i] = wordsOf(name);
            table.lengths[i] = static_cast<std::uint8_t>(name.size());
            std::uint8_t& slot = table.entry[keySlotOf(table.words[i], name.size(), seed)];
            clash = slot != 0;
            slot = static_cast<std::uint8_t>(i + 1);
        }
        if (!clash) return table;
    }
    return KeySlots{};
}

constexpr KeySlots kKeySlots = buildKeySlots();
static_assert(kKeySlots.seed != 0, "no seed gives every key name a slot of its own");

/// Entry index for each key code, -1 where no entry has it. A code above kMaxKeyCode in the
/// table would index past the end and stop the compile.
constexpr std::array<std::int16_t, kMaxKeyCode + 1> buildCodeIndex() {
    std::array<std::int16_t, kMaxKeyCode + 1> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        index[KeyTable[i].code] = static_cast<std::int16_t>(i);
    }
    return index;
}

constexpr std::array<std::int16_t, kMaxKeyCode + 1> kCodeIndex = buildCodeIndex();

}  // namespace

namespace detail {
constexpr std::uint64_t kKeySeed = kKeySlots.seed;
constexpr std::array<std::uint8_t, std::size_t{1} << kKeySlotBits> kKeySlotEntries =
    kKeySlots.entry;
constexpr std::array<KeyNameWords, kKeyCount> kKeyNameWords = kKeySlots.words;
constexpr std::array<std::uint8_t, kKeyCount> kKeyNameLengths = kKeySlots.lengths;
}  // namespace detail

int findKey(std::string_view name) {
    if (name.size() > kLongestKeyName) return -1;
    const KeyWords words = wordsOf(name);
    return findKeyWords(KeyNameWords{words.low, words.high}, name.size());
}

const KeyEntry* keyByCode(unsigned code) {
    if (code > kMaxKeyCode) return nullptr;
    const std::int16_t index = kCodeIndex[code];
    return index < 0 ? nullptr : &KeyTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
