// Lookups over the command table: by name without regard to case, and by opcode.
#include "vocab/command_table.h"

#include <algorithm>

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

/// Orders `a` and `b` byte by byte as unsigned: negative, 0 or positive.
constexpr int compareBytes(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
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

// findCommand's binary search is only right while this holds.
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

/// A name of the table in lower case, held in place.
struct FoldedName {
    std::array<char, kLongestName> text{};
    std::uint8_t length = 0;

    constexpr std::string_view view() const { return std::string_view(text.data(), length); }
};

constexpr std::array<FoldedName, kCommandCount> buildFoldedNames() {
    std::array<FoldedName, kCommandCount> folded{};
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        std::string_view name = CommandTable[i].name;
        for (std::size_t k = 0; k < name.size(); ++k)
            folded[i].text[k] = static_cast<char>(lowerAscii(name[k]));
        folded[i].length = static_cast<std::uint8_t>(name.size());
    }
    return folded;
}

// The search folds the name looked for once and then compares bytes alone, rather than
// folding both sides at every step: it is the compiler's busiest lookup.
constexpr std::array<FoldedName, kCommandCount> kFoldedNames = buildFoldedNames();

}  // namespace

int findCommand(std::string_view name) {
    if (name.size() > kLongestName) return -1;
    std::array<char, kLongestName> text;
    for (std::size_t i = 0; i < name.size(); ++i) text[i] = static_cast<char>(lowerAscii(name[i]));
    const std::string_view key(text.data(), name.size());
    int low = 0;
    int high = static_cast<int>(kCommandCount) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = compareBytes(kFoldedNames[static_cast<std::size_t>(middle)].view(), key);
        if (order == 0) return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

const CommandEntry* commandByOpcode(unsigned opcode) {
    if (opcode > kMaxOpcode) return nullptr;
    const std::int16_t index = kOpcodeIndex[opcode];
    return index < 0 ? nullptr : &CommandTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
