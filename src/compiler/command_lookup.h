// The lookup of a body token: a command name, a repeat count or a character code, and of a key
// name of a key spec; and a token rewritten as the messages about it quote it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "vocab/command_table.h"
#include "vocab/key_table.h"
#include "vocab/letter_case.h"

namespace olvx {

/// The value of a command found by name alone: no repeat count, no character code.
inline constexpr std::int16_t kNoValue = 32767;

/// The number that `text` begins with, its decimal digits accumulated in 16 bits (wrapping
/// modulo 65536) and taken as signed: "40000" is -25536, "12ab" is 12, "" is 0.
inline std::int16_t readNumber(std::string_view text) {
    std::uint16_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<std::int16_t>(value);
}

struct KeyLookup {
    bool found = false;
    std::uint16_t code = 0;
};

/// The key code of a lower-case key name; a name that begins with a digit is a decimal code.
inline KeyLookup lookupKeyName(std::string_view name) {
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        return KeyLookup{true, static_cast<std::uint16_t>(readNumber(name))};
    const int index = findKey(name);
    if (index < 0) return KeyLookup{};
    return KeyLookup{true, KeyTable[static_cast<std::size_t>(index)].code};
}

/// Each ASCII capital of the 8 bytes of `word` in lower case, every other byte as it is, all
/// bytes at once: a byte's high bit is set after adding 0x80 - 'A' to its low 7 bits when it is
/// 'A' or above, and after adding 0x80 - 'Z' - 1 when it is above 'Z'.
constexpr std::uint64_t lowerWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low7 = word & (0x7F * kOnes);
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t capital = (fromA ^ pastZ) & ~word & (0x80 * kOnes);
    return word | (capital >> 2);
}

/// The `size` bytes at `from` in lower case as findKeyWords takes them, zero after them; the
/// words of a name longer than 16 bytes hold its first 16. Reads 16 bytes from `from`, of which
/// only the first `size` count.
inline KeyNameWords foldKeyName(const unsigned char* from, std::size_t size) {
    KeyNameWords words;
    if constexpr (std::endian::native == std::endian::little) {
        // The bytes of each word that lie past the name, cleared. Most names fit the first.
        auto keep = [](std::size_t bytes) {
            return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
        };
        std::memcpy(&words.low, from, sizeof words.low);
        words.low = lowerWord(words.low & keep(size));
        if (size > 8) {
            std::memcpy(&words.high, from + sizeof words.low, sizeof words.high);
            words.high = lowerWord(words.high & keep(size - 8));
        }
    } else {
        for (std::size_t i = 0; i < std::min<std::size_t>(size, 16); ++i) {
            const std::uint64_t byte =
                static_cast<unsigned char>(lowerAscii(static_cast<char>(from[i])));
            (i < 8 ? words.low : words.high) |= byte << (8 * (i % 8));
        }
    }
    return words;
}

/// lookupKeyName for a name of `size` bytes that `folded` holds as foldKeyName gives it; `name`,
/// the bytes as written, is read only when it begins with a digit.
inline KeyLookup lookupFoldedKeyName(const unsigned char* name, std::size_t size,
                                     const KeyNameWords& folded) {
    if (size > 0 && name[0] >= '0' && name[0] <= '9')
        return KeyLookup{true, static_cast<std::uint16_t>(readNumber(
                                   std::string_view(reinterpret_cast<const char*>(name), size)))};
    const int index = findKeyWords(folded, size);
    if (index < 0) return KeyLookup{};
    return KeyLookup{true, KeyTable[static_cast<std::size_t>(index)].code};
}

struct CommandLookup {
    bool found = false;
    std::uint8_t opcode = kOpUnknownCommand;
    std::int16_t value = kNoValue;  ///< a repeat count or character code, else kNoValue
};

/// Whether `c` begins a character code.
constexpr bool isCharCodeMark(unsigned char c) {
    return c == '#' || c == '\\';
}

/// Whether `c` begins a number: a repeat count or a character code.
constexpr bool isNumberStart(unsigned char c) {
    return isCharCodeMark(c) || (c >= '0' && c <= '9');
}

/// What numberLookup gives for a number read as `value` from characters that were all '0'
/// (`onlyZeros`; so too when there were none): a repeat count or, with `charCode`, a character
/// code, found when it is not 0 or when `onlyZeros`. For a reading that makes no text to hand to
/// numberLookup, which keeps its own form of it: the lookup of nearly every number inlines it.
inline CommandLookup numberFound(std::int16_t value, bool onlyZeros, bool charCode) {
    CommandLookup result;
    if (!charCode) {
        result.found = true;
        result.opcode = kOpRepeatCmd;
        result.value = value;
    } else if (value != 0 || onlyZeros) {
        result.found = true;
        result.opcode = kOpInputCh;
        result.value = value;
    }
    return result;
}

/// A number written after '#' or '\\' (`charCode`) or as a repeat count: the digits that
/// `text` (the token after the mark) begins with; a code that reads as 0 is found only when
/// every character of `text` is '0'.
inline CommandLookup numberLookup(std::string_view text, bool charCode) {
    CommandLookup result;
    const std::int16_t value = readNumber(text);
    if (!charCode) {
        result.found = true;
        result.opcode = kOpRepeatCmd;
        result.value = value;
    } else if (value != 0 || text.find_first_not_of('0') == std::string_view::npos) {
        result.found = true;
        result.opcode = kOpInputCh;
        result.value = value;
    }
    return result;
}

/// A number token with an underscore after its first byte: read as rewriteToken rewrites it.
CommandLookup rewrittenNumberLookup(std::string_view token);

/// lookupCommandName for a token that begins a number, its underscores dropped first where
/// `underscore` says it has any after its first byte.
inline CommandLookup lookupNumber(std::string_view token, bool underscore) {
    if (underscore) [[unlikely]]
        return rewrittenNumberLookup(token);
    // Folding changes no digit, and the '0' for the mark adds none: without an underscore to
    // drop, the number is read from the token itself.
    const bool charCode = isCharCodeMark(static_cast<unsigned char>(token[0]));
    return numberLookup(token.substr(charCode ? 1 : 0), charCode);
}

/// Closes up the underscores after the first byte of the folded name that `key` holds.
inline void dropUnderscores(CommandKey& key) {
    const std::size_t size = key.length;
    std::size_t n = size > 0 ? 1 : 0;
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char c = key.bytes[i];
        key.bytes[n] = c;
        n += static_cast<std::size_t>(c != '_');
    }
    std::fill(key.bytes.begin() + static_cast<std::ptrdiff_t>(n), key.bytes.end(), 0);
    key.length = n;
}

/// Looks a body token up, taken as rewritten by rewriteToken: a token that begins with a digit
/// is a repeat count (RepeatCmd and the number), one that begins with '#' or '\' a character
/// code (InputCh and the number; "#", "#0" and "#000" are code 0, "#x" is not found), anything
/// else a command name. The token itself is left as it is.
CommandLookup lookupCommandName(std::string_view token);

/// lookupCommandName for a token of the source reader's line, which may be read
/// kTokenReadAhead bytes from its start.
CommandLookup lookupLineToken(std::string_view token);

/// The token as the messages about it quote it: lower case, every '_' after the first character
/// dropped, a leading '#' or '\' turned into '0'. Written into `out`, which has room for the
/// whole token.
std::string_view rewriteToken(std::string_view token, std::span<char> out);

/// lookupCommandName for a word of at most 31 bytes that is no number and that `key` already
/// holds folded, as line_scan::foldWord leaves it (which may write over it), with `underscore`
/// when the word has an underscore after its first byte. Inline: it is the lookup of nearly
/// every word.
inline CommandLookup lookupFoldedName(CommandKey& key, bool underscore) {
    if (underscore) [[unlikely]]
        dropUnderscores(key);
    CommandLookup result;
    if (const int index = findCommandKey(key); index >= 0) {
        result.found = true;
        result.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
    }
    return result;
}

/// The entry in the command table of the command that `token` names as lookupCommandName reads
/// it, or -1 (for a number too).
int commandIndex(std::string_view token);

}  // namespace olvx
