// The lookup of a body token: a command name, a repeat count or a character code, and of a key
// name of a key spec; and a token rewritten as the messages about it quote it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vocab/command_table.h"

namespace olvx {

/// The value of a command found by name alone: no repeat count, no character code.
inline constexpr std::int16_t kNoValue = 32767;

/// The number that `text` begins with, its decimal digits accumulated in 16 bits (wrapping
/// modulo 65536) and taken as signed: "40000" is -25536, "12ab" is 12, "" is 0.
std::int16_t readNumber(std::string_view text);

struct KeyLookup {
    bool found = false;
    std::uint16_t code = 0;
};

/// The key code of a lower-case key name; a name that begins with a digit is a decimal code.
KeyLookup lookupKeyName(std::string_view name);

struct CommandLookup {
    bool found = false;
    std::uint8_t opcode = kOpUnknownCommand;
    std::int16_t value = kNoValue;  ///< a repeat count or character code, else kNoValue
    /// The entry of a command found by name in the command table; -1 otherwise.
    std::int16_t tableIndex = -1;
};

/// Looks a body token up, taken as rewritten by rewriteToken: a token that begins with a digit
/// is a repeat count (RepeatCmd and the number), one that begins with '#' or '\' a character
/// code (InputCh and the number; "#", "#0" and "#000" are code 0, "#x" is not found), anything
/// else a command name. The token itself is left as it is.
CommandLookup lookupCommandName(std::string_view token);

/// lookupCommandName for a token of the source reader's line, which may be read
/// kTokenReadAhead bytes from its start.
CommandLookup lookupLineToken(std::string_view token);

/// lookupCommandName for a word of at most 31 bytes that `key` already holds folded, as
/// line_scan::foldWord leaves it (which may write over it), with `underscore` when the word
/// has an underscore after its first byte.
CommandLookup lookupFoldedWord(std::string_view word, CommandKey& key, bool underscore);

/// The token as the messages about it quote it: lower case, every '_' after the first character
/// dropped, a leading '#' or '\' turned into '0'. Written into `out`, which has room for the
/// whole token.
std::string_view rewriteToken(std::string_view token, std::span<char> out);

/// Whether `c` begins a character code.
constexpr bool isCharCodeMark(unsigned char c) {
    return c == '#' || c == '\\';
}

}  // namespace olvx
