// The editor's vocabulary and its code page as the library offers them: views of the core's
// own tables and look-ups.
#include <array>
#include <cstddef>
#include <string>

#include "compiler/definition_compiler.h"
#include "olvx/olvx.h"
#include "vocab/code_page_437.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

constexpr std::size_t countNamedCommands() {
    std::size_t n = 0;
    for (const CommandEntry& entry : CommandTable) n += entry.name.empty() ? 0 : 1;
    return n;
}

constexpr std::size_t kNamedCommands = countNamedCommands();

/// The named commands in the table's order (the opcode without a name is no command one can
/// write).
constexpr std::array<CommandInfo, kNamedCommands> buildCommands() {
    std::array<CommandInfo, kNamedCommands> commands{};
    std::size_t n = 0;
    for (const CommandEntry& entry : CommandTable) {
        if (!entry.name.empty())
            commands[n++] = {entry.name, entry.opcode, namedOperand(entry.operand)};
    }
    return commands;
}

constexpr std::array<KeyInfo, kKeyCount> buildKeys() {
    std::array<KeyInfo, kKeyCount> keys{};
    for (std::size_t i = 0; i < kKeyCount; ++i) keys[i] = {KeyTable[i].name, KeyTable[i].code};
    return keys;
}

constexpr std::array<CommandInfo, kNamedCommands> kCommands = buildCommands();
constexpr std::array<KeyInfo, kKeyCount> kKeys = buildKeys();

/// The index in kCommands of each opcode's command; -1 for an opcode without a named one.
constexpr std::array<std::int16_t, kMaxOpcode + 1> buildCommandIndex() {
    std::array<std::int16_t, kMaxOpcode + 1> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        index[static_cast<std::size_t>(kCommands[i].opcode)] = static_cast<std::int16_t>(i);
    return index;
}

constexpr std::array<std::int16_t, kMaxOpcode + 1> kCommandIndex = buildCommandIndex();

}  // namespace

std::span<const CommandInfo> commandTable() {
    return kCommands;
}

std::span<const KeyInfo> keyTable() {
    return kKeys;
}

std::string commandWordForm(std::string_view word) {
    std::string form(word.size(), '\0');
    // A word that begins as a number keeps its mark: it is no command name.
    const char first = word.empty() ? '\0' : word[0];
    form.resize(rewriteToken(word, form).size());
    if (first == '#' || first == '\\') form[0] = first;
    return form;
}

const CommandInfo* commandNamed(std::string_view word) {
    if (word.empty()) return nullptr;
    // A word that begins as a number is a repeat count or a character code, never a name.
    const char first = word[0];
    if ((first >= '0' && first <= '9') || first == '#' || first == '\\') return nullptr;
    const CommandLookup found = lookupCommandName(word);
    if (!found.found) return nullptr;
    const std::int16_t index = kCommandIndex[found.opcode];
    return index < 0 ? nullptr : &kCommands[static_cast<std::size_t>(index)];
}

KeySpecKey keySpecKey(std::string_view name, bool afterKey) {
    KeySpecKey key;
    // "^" and the name in lower case, for a lone letter that stands for a Ctrl key.
    std::string spelled = "^";
    spelled.reserve(name.size() + 1);
    for (const char c : name)
        spelled.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    const std::string_view lower = std::string_view(spelled).substr(1);
    const std::string_view folded =
        namesCtrlLetter(lower, afterKey) ? std::string_view(spelled) : lower;
    if (folded.empty()) return key;
    if (folded == kMainKeyName) {
        key.refused = true;
        key.keyCode = kKeyMain;
        key.entry = &kKeys[static_cast<std::size_t>(findKey(folded))];
        return key;
    }
    const KeyLookup found = lookupKeyName(folded);
    if (!found.found) return key;
    key.keyCode = found.code;
    if (const int index = findKey(folded); index >= 0)
        key.entry = &kKeys[static_cast<std::size_t>(index)];
    return key;
}

const KeyInfo* keyNamed(std::string_view name) {
    return keySpecKey(name, false).entry;
}

std::string codePage437ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        if (byte < kFirstGlyphByte)
            text.push_back(static_cast<char>(byte));
        else
            text.append(codePage437ToUtf8(byte).view());
    }
    return text;
}

CodePageResult utf8ToCodePage437(std::string_view utf8) {
    CodePageResult result;
    result.bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<std::uint8_t>(utf8[at]);
        if (byte < 0x80) {
            result.bytes.push_back(byte);
            ++at;
            continue;
        }
        const Utf8Char c = decodeUtf8(utf8.substr(at));
        const std::optional<std::uint8_t> mapped =
            c.valid ? codePage437Byte(c.codePoint) : std::nullopt;
        if (mapped)
            result.bytes.push_back(*mapped);
        else
            result.unmapped.push_back(at);
        at += c.length;
    }
    return result;
}

}  // namespace olvx
