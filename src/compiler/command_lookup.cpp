// Body tokens and key names looked up in the tables.
#include "compiler/command_lookup.h"

#include <algorithm>
#include <array>

#include "compiler/line_scan.h"
#include "compiler/source_reader.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

/// True for A to Z and a to z.
constexpr bool isAsciiLetter(unsigned char c) {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

/// Every command name but the empty one begins with a letter, which folding keeps as the key's
/// first byte: a token that begins with anything else names no command.
constexpr bool namesBeginWithLetters() {
    for (const CommandEntry& entry : CommandTable) {
        if (!entry.name.empty() && !isAsciiLetter(static_cast<unsigned char>(entry.name[0])))
            return false;
    }
    return true;
}
static_assert(namesBeginWithLetters(), "a token that begins with no letter names no command");

/// The command whose folded name `key` holds.
CommandLookup commandLookup(const CommandKey& key) {
    CommandLookup result;
    if (const int index = findCommandKey(key); index >= 0) {
        result.found = true;
        result.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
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
        return lookupNumber(token, token.find('_', 1) != std::string_view::npos);
    if (!isAsciiLetter(static_cast<unsigned char>(token[0]))) return CommandLookup{};
    CommandKey key;
    foldIntoKey(token, key, readAhead);
    return commandLookup(key);
}

}  // namespace

CommandLookup lookupCommandName(std::string_view token) {
    return lookupToken(token, false);
}

int commandIndex(std::string_view token) {
    if (token.empty() || isNumberStart(static_cast<unsigned char>(token[0]))) return -1;
    CommandKey key;
    foldIntoKey(token, key, false);
    return findCommandKey(key);
}

CommandLookup lookupLineToken(std::string_view token) {
    return lookupToken(token, true);
}

CommandLookup rewrittenNumberLookup(std::string_view token) {
    // The token read as numberLookup reads it once rewritten, without the copy: every '_' after
    // the first byte passed over, and the mark of a code, which becomes '0', dropped. Folding
    // changes no digit and makes no '0'.
    const bool charCode = isCharCodeMark(static_cast<unsigned char>(token[0]));
    std::uint16_t value = 0;
    bool digits = true;
    bool zeros = true;
    for (std::size_t i = charCode ? 1 : 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '_' && i > 0) continue;
        digits = digits && c >= '0' && c <= '9';
        if (digits)
            value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
        zeros = zeros && c == '0';
    }
    return numberFound(static_cast<std::int16_t>(value), zeros, charCode);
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
