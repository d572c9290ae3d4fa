// The editor's command and key names as the language server offers them: for completion,
// hover and the lookups of the text it edits.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace olvx::lsp {

/// What a command takes after it in a macro body.
enum class Operand { Nothing, Character, Label };

struct CommandInfo {
    std::string_view name;  ///< as the text macro file writes it, e.g. "CursorDown"
    int opcode;
    Operand operand;
};

struct KeyInfo {
    std::string_view name;  ///< lower case, e.g. "@greyhome"
    int code;
};

/// Every named command, in the table's order (the unnamed opcode is left out).
std::span<const CommandInfo> commands();

/// Every key name, in the table's order.
std::span<const KeyInfo> keys();

/// The command written as `word` (any case, `_` after the first character ignored), or nullptr.
const CommandInfo* findCommand(std::string_view word);

/// The key named `name` (any case), or nullptr.
const KeyInfo* findKey(std::string_view name);

/// `word` as command lookups compare it: lower case, every `_` after the first character gone.
std::string commandKey(std::string_view word);

}  // namespace olvx::lsp
