// The server's one view of the core's vocabulary tables; every other file asks this one.
#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx::lsp {
namespace {

// A shape without a case of its own ends as Nothing, so a new shape that takes an operand needs a
// case here.
constexpr Operand operandOf(OperandShape shape) {
    switch (shape) {
        case OperandShape::JumpOffset:
            return Operand::Label;
        case OperandShape::Character:
            return Operand::Character;
        case OperandShape::None:
            break;
    }
    return Operand::Nothing;
}

// The count sizes the array that buildCommands fills, so both must leave out the same entries;
// otherwise the fill would run past the end or leave blank rows.
constexpr std::size_t countNamed() {
    std::size_t n = 0;
    for (const auto& entry : CommandTable) n += entry.name.empty() ? 0 : 1;
    return n;
}

constexpr std::size_t kNamedCommands = countNamed();

constexpr std::array<CommandInfo, kNamedCommands> buildCommands() {
    std::array<CommandInfo, kNamedCommands> out{};
    std::size_t n = 0;
    for (const auto& entry : CommandTable) {
        if (entry.name.empty()) continue;
        // n advances only for named entries, which closes the gaps while keeping the table's
        // order.
        out[n++] = {entry.name, entry.opcode, operandOf(entry.operand)};
    }
    return out;
}

constexpr std::array<KeyInfo, kKeyCount> buildKeys() {
    std::array<KeyInfo, kKeyCount> out{};
    for (std::size_t i = 0; i < kKeyCount; ++i) out[i] = {KeyTable[i].name, KeyTable[i].code};
    return out;
}

// Both arrays are built at compile time and live as long as the program, so the spans and pointers
// handed out from them stay valid.
constexpr auto kCommands = buildCommands();
constexpr auto kKeys = buildKeys();

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

}  // namespace

std::span<const CommandInfo> commands() {
    return kCommands;
}
std::span<const KeyInfo> keys() {
    return kKeys;
}

// The first character is kept even when it is '_': "Cursor_Down" gives "cursordown", and "_a_b"
// gives "_ab".
std::string commandKey(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (i > 0 && word[i] == '_') continue;
        out.push_back(lower(word[i]));
    }
    return out;
}

const CommandInfo* findCommand(std::string_view word) {
    if (word.empty()) return nullptr;
    // Lower-case names, sorted, each with its command: built once.
    static const std::vector<std::pair<std::string, const CommandInfo*>> byName = [] {
        std::vector<std::pair<std::string, const CommandInfo*>> rows;
        // The row owns its lower-case name, while the pointer leads into kCommands, so results
        // keep the spelling and opcode of the table.
        for (const auto& command : kCommands) rows.emplace_back(lowerText(command.name), &command);
        // The binary search below needs this order, which the command table itself need not have.
        std::sort(rows.begin(), rows.end());
        return rows;
    }();
    const std::string key = commandKey(word);
    const auto found =
        std::lower_bound(byName.begin(), byName.end(), key,
                         [](const auto& row, const std::string& k) { return row.first < k; });
    // lower_bound stops at the first name not less than the key, which may be a longer or
    // different one, so equality is still checked.
    return found != byName.end() && found->first == key ? found->second : nullptr;
}

const KeyInfo* findKey(std::string_view name) {
    // Longer text is turned away before it is copied and folded, so a key name of more than 32
    // characters could not be found.
    if (name.size() > 32) return nullptr;
    const std::string key = lowerText(name);
    // Unlike the commands, the keys are searched in the table's own order: KeyTable must be sorted
    // by byte value with its names in lower case, or existing names would be missed.
    const auto found =
        std::lower_bound(kKeys.begin(), kKeys.end(), key,
                         [](const KeyInfo& entry, const std::string& k) { return entry.name < k; });
    return found != kKeys.end() && found->name == key ? &*found : nullptr;
}

}  // namespace olvx::lsp
