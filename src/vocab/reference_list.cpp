// The reference lists, read from the command and key tables.
//
// This is the one file outside the tables that knows how they are laid out, so that a change
// of their shape is mended here alone.
#include "vocab/reference_list.h"

#include <algorithm>

#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

// Blanks go before the text when `right` is set, else after it. Text as long as `width` or longer
// is appended whole; the comparison keeps the unsigned subtraction from wrapping. "59" in width 3
// with `right` set gives " 59".
void appendPadded(std::string& out, std::string_view text, std::size_t width, bool right) {
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (right) out.append(pad, ' ');
    out.append(text);
    if (!right) out.append(pad, ' ');
}

// The entry with the empty name is measured too, but a length of 0 cannot change the maximum.
std::size_t longestCommandName() {
    std::size_t longest = 0;
    for (const CommandEntry& entry : CommandTable) longest = std::max(longest, entry.name.size());
    return longest;
}

std::size_t longestKeyName() {
    std::size_t longest = 0;
    for (const KeyEntry& entry : KeyTable) longest = std::max(longest, entry.name.size());
    return longest;
}

}  // namespace

std::vector<CommandListItem> commandList() {
    std::vector<CommandListItem> list;
    list.reserve(kCommandCount);
    for (const CommandEntry& entry : CommandTable) {
        if (entry.name.empty()) continue;
        list.push_back({entry.name, entry.opcode, namedOperand(entry.operand)});
    }
    return list;
}

std::vector<KeyListItem> keyList() {
    std::vector<KeyListItem> list;
    list.reserve(kKeyCount);
    for (const KeyEntry& entry : KeyTable) list.push_back({entry.name, entry.code});
    return list;
}

std::string_view operandWord(CommandOperand operand) {
    switch (operand) {
        case CommandOperand::Character:
            return "character";
        case CommandOperand::Label:
            // Leaves the switch for the empty view below, which commandListText takes as no third
            // column.
            return "label";
        case CommandOperand::None:
            break;
    }
    return {};
}

std::string commandListText() {
    const std::size_t width = longestCommandName();
    std::string out;
    for (const CommandListItem& item : commandList()) {
        appendPadded(out, item.name, width, false);
        out.push_back(' ');
        // std::to_string promotes the 8-bit opcode to int, so digits come out and not a character;
        // at most 255, it fits three places.
        appendPadded(out, std::to_string(item.opcode), 3, true);
        const std::string_view word = operandWord(item.operand);
        // The separating blank is added together with the word, so a line without an operand ends
        // in its opcode and has no trailing blank.
        if (!word.empty()) {
            out.push_back(' ');
            out.append(word);
        }
        out.push_back('\n');
    }
    return out;
}

std::string keyListText() {
    const std::size_t width = longestKeyName();
    std::string out;
    for (const KeyListItem& item : keyList()) {
        appendPadded(out, item.name, width, false);
        out.push_back(' ');
        // Codes reach 304, so three places hold them: "f1" is padded to the longest name's 16
        // characters, then come a blank and " 59".
        appendPadded(out, std::to_string(item.code), 3, true);
        out.push_back('\n');
    }
    return out;
}

}  // namespace olvx
