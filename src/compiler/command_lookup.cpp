// Body tokens and key names looked up in the tables.
#include "compiler/command_lookup.h"

#include <algorithm>
#include <array>

#include "compiler/line_scan.h"
#include "compiler/source_reader.h"
#include "vocab/key_table.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Closes up the underscores after the first byte of the folded name that `key` holds.
void dropUnderscores(CommandKey& key) {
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

/// A number written after '#' or '\' (`charCode`) or as a repeat count: the digits that `text`
/// (the token after the mark) begins with; a code that reads as 0 is found only when every
/// character of `text` is '0'.
CommandLookup numberLookup(std::string_view text, bool charCode) {
    CommandLookup result;
    std::int16_t value = readNumber(text);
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

/// A token with an underscore that begins with a digit, '#' or '\\'.
[[gnu::noinline]] CommandLookup rewrittenNumberLookup(std::string_view token, bool charCode) {
    std::array<char, kMaxLineLength> text;
    const std::string_view rewritten = rewriteToken(token.substr(0, text.size()), text);
    return numberLookup(rewritten.substr(charCode ? 1 : 0), charCode);
}

/// A number token, its underscores dropped where it has any (`underscore`).
CommandLookup numberToken(std::string_view token, bool underscore) {
    const bool charCode = isCharCodeMark(static_cast<unsigned char>(token[0]));
    // Folding changes no digit, and the '0' for the mark adds none: without an underscore to
    // drop, the number is read from the token itself.
    if (underscore) return rewrittenNumberLookup(token, charCode);
    return numberLookup(token.substr(charCode ? 1 : 0), charCode);
}

bool isNumberStart(unsigned char c) {
    return isCharCodeMark(c) || isDigit(static_cast<char>(c));
}

/// The command whose folded name `key` holds.
CommandLookup commandLookup(const CommandKey& key) {
    CommandLookup result;
    if (const int index = findCommandKey(key); index >= 0) {
        result.found = true;
        result.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
        result.tableIndex = static_cast<std::int16_t>(index);
    }
    return result;
}

/// Folds `token` into `key` in lower case, every '_' after its first character dropped; a token
/// too long for the key gets a length that finds no command. A short token, the usual case, is
/// folded several bytes at a time; with `readAhead`, the caller's promise that kTokenReadAhead
/// bytes from the token's start may be read, it is also read several bytes at a time.
void foldIntoKey(std::string_view token, CommandKey& key, bool readAhead) {
    const std::size_t size = token.size();
    if (size <= CommandKey::kSize) {
        static_assert(CommandKey::kSize <= kTokenReadAhead);
        // The fold reads 32 bytes from where the token lies when it may be read ahead, else
        // from its copy in the key.
        if (!readAhead) std::copy(token.begin(), token.end(), key.bytes.begin());
        const unsigned char* from =
            readAhead ? reinterpret_cast<const unsigned char*>(token.data()) : key.bytes.data();
        const bool underscore = line_scan::foldShort(from, size, key);
        key.length = size;
        if (underscore) dropUnderscores(key);
        return;
    }
    // Too long for the key: folded one byte at a time, as far as a key may hold.
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i < size && n < CommandKey::kSize; ++i) {
        const unsigned char c = line_scan::foldByte(static_cast<unsigned char>(token[i]));
        key.bytes[n] = c;
        n += static_cast<std::size_t>(c != '_' || i == 0);
    }
    std::fill(key.bytes.begin() + static_cast<std::ptrdiff_t>(n), key.bytes.end(), 0);
    key.length = i == size ? n : CommandKey::kSize + 1;
}

CommandLookup lookupToken(std::string_view token, bool readAhead) {
    if (token.empty()) return CommandLookup{};
    if (isNumberStart(static_cast<unsigned char>(token[0])))
        return numberToken(token, token.find('_', 1) != std::string_view::npos);
    CommandKey key;
    foldIntoKey(token, key, readAhead);
    return commandLookup(key);
}

}  // namespace

std::int16_t readNumber(std::string_view text) {
    std::uint16_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<std::int16_t>(value);
}

KeyLookup lookupKeyName(std::string_view name) {
    if (!name.empty() && isDigit(name[0]))
        return KeyLookup{true, static_cast<std::uint16_t>(readNumber(name))};
    int index = findKey(name);
    if (index < 0) return KeyLookup{};
    return KeyLookup{true, KeyTable[static_cast<std::size_t>(index)].code};
}

CommandLookup lookupCommandName(std::string_view token) {
    return lookupToken(token, false);
}

CommandLookup lookupLineToken(std::string_view token) {
    return lookupToken(token, true);
}

CommandLookup lookupFoldedWord(std::string_view word, CommandKey& key, bool underscore) {
    if (isNumberStart(static_cast<unsigned char>(word[0]))) return numberToken(word, underscore);
    if (underscore) dropUnderscores(key);
    return commandLookup(key);
}

std::string_view rewriteToken(std::string_view token, std::span<char> out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char c = lowerAscii(token[i]);
        if (c == '_' && i > 0) continue;
        out[n++] = c;
    }
    if (n > 0 && isCharCodeMark(static_cast<unsigned char>(out[0]))) out[0] = '0';
    return std::string_view(out.data(), n);
}

}  // namespace olvx
