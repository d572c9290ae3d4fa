// Lookups over the key table: by name and by key code.
#include "vocab/key_table.h"

#include <algorithm>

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

// findKey's binary search is only right while this holds.
static_assert(ascendsByBytes(), "KeyTable must ascend in byte order, no duplicates");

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
    const auto found = std::lower_bound(
        KeyTable.begin(), KeyTable.end(), name,
        [](const KeyEntry& entry, std::string_view key) { return entry.name < key; });
    if (found == KeyTable.end() || found->name != name) return -1;
    return static_cast<int>(found - KeyTable.begin());
}

const KeyEntry* keyByCode(unsigned code) {
    if (code > kMaxKeyCode) return nullptr;
    const std::int16_t index = kCodeIndex[code];
    return index < 0 ? nullptr : &KeyTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
