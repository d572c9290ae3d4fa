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
constexpr std::size_t kLongestKeyName = 16;

constexpr std::size_t longestName() {
    std::size_t longest = 0;
    for (const KeyEntry& entry : KeyTable) longest = std::max(longest, entry.name.size());
    return longest;
}
static_assert(longestName() <= kLongestKeyName, "a key name fits two words");

struct KeyWords {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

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

/// The names by hash: open addressing in a table less than half full, so that a look-up
/// mostly reads one slot, compares two words and stops.
constexpr unsigned kKeySlotBits = 9;
constexpr std::size_t kKeySlotMask = (std::size_t{1} << kKeySlotBits) - 1;
static_assert(2 * kKeyCount < (std::size_t{1} << kKeySlotBits), "the table stays under half full");

constexpr std::size_t keySlotOf(const KeyWords& words, std::size_t length) {
    std::uint64_t h =
        (words.low ^ (words.high * 0xC2B2AE3D27D4EB4Full) ^ length) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> (64 - kKeySlotBits));
}

struct KeySlots {
    /// Entry index + 1 for each slot; 0 for a slot that no name has, where a look-up stops.
    std::array<std::uint8_t, std::size_t{1} << kKeySlotBits> entry{};
    /// The words of each entry's name, by entry index.
    std::array<KeyWords, kKeyCount> words{};
    /// The length of each entry's name, beside its words.
    std::array<std::uint8_t, kKeyCount> lengths{};
};
static_assert(kKeyCount < 255, "an entry index + 1 fits a slot");

constexpr KeySlots buildKeySlots() {
    KeySlots table;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const std::string_view name = KeyTable[i].name;
        table.words[i] = wordsOf(name);
        table.lengths[i] = static_cast<std::uint8_t>(name.size());
        std::size_t slot = keySlotOf(table.words[i], name.size());
        while (table.entry[slot] != 0) slot = (slot + 1) & kKeySlotMask;
        table.entry[slot] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}

constexpr KeySlots kKeySlots = buildKeySlots();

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

int findKey(std::string_view name) {
    if (name.size() > kLongestKeyName) return -1;
    const KeyWords words = wordsOf(name);
    return findKeyWords(KeyNameWords{words.low, words.high}, name.size());
}

int findKeyWords(const KeyNameWords& name, std::size_t length) {
    if (length > kLongestKeyName) return -1;
    const KeyWords words{name.low, name.high};
    // The length as well as the words, so that a name with a zero byte in it finds nothing.
    for (std::size_t slot = keySlotOf(words, length);; slot = (slot + 1) & kKeySlotMask) {
        const int index = kKeySlots.entry[slot] - 1;
        if (index < 0) return -1;
        const auto i = static_cast<std::size_t>(index);
        const KeyWords& found = kKeySlots.words[i];
        if (found.low == words.low && found.high == words.high && kKeySlots.lengths[i] == length)
            return index;
    }
}

const KeyEntry* keyByCode(unsigned code) {
    if (code > kMaxKeyCode) return nullptr;
    const std::int16_t index = kCodeIndex[code];
    return index < 0 ? nullptr : &KeyTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
