// Lookups over the command table: by name without regard to case, and by opcode.
#include "vocab/command_table.h"

#include <algorithm>

namespace olvx {
namespace {

constexpr unsigned char lowerAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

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

}  // namespace

int findCommand(std::string_view name) {
    const auto found = std::lower_bound(CommandTable.begin(), CommandTable.end(), name,
                                        [](const CommandEntry& entry, std::string_view key) {
                                            return compareNoCase(entry.name, key) < 0;
                                        });
    if (found == CommandTable.end() || compareNoCase(found->name, name) != 0) return -1;
    return static_cast<int>(found - CommandTable.begin());
}

const CommandEntry* commandByOpcode(unsigned opcode) {
    if (opcode > kMaxOpcode) return nullptr;
    const std::int16_t index = kOpcodeIndex[opcode];
    return index < 0 ? nullptr : &CommandTable[static_cast<std::size_t>(index)];
}

}  // namespace olvx
