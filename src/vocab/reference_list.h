// The reference lists of the editor's vocabulary: every command and every key name, one a
// line, straight from the tables, for `--list-commands`, `--list-keys` and the manuals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "olvx/operand.h"

namespace olvx {

/// What follows a command's opcode in a macro body.
using CommandOperand = Operand;

struct CommandListItem {
    std::string_view name;
    std::uint8_t opcode;
    CommandOperand operand;
};

struct KeyListItem {
    std::string_view name;
    std::uint16_t code;
};

/// Every named command in table order: 196 entries (the table's entry with the empty name is
/// left out, since nothing can be written for it).
std::vector<CommandListItem> commandList();

/// Every key name in table order: 193 entries.
std::vector<KeyListItem> keyList();

/// "character" or "label", and an empty text for a command that takes nothing.
std::string_view operandWord(CommandOperand operand);

/// The command list as text, one command a line ending in LF: the name, its opcode, and the
/// word for what follows it when something does ("Jump 158 label"). Fields are separated by
/// blanks and padded into columns.
std::string commandListText();

/// The key list as text, one key a line ending in LF: the name and its code ("f1 59"), padded
/// into columns.
std::string keyListText();

}  // namespace olvx
