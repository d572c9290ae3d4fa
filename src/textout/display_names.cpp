// Building the display names of commands and keys.
#include "textout/display_names.h"

#include <algorithm>

namespace olvx {
namespace {

/// The first two characters of a name never start a new word.
constexpr std::size_t kFirstWordStart = 2;
/// A capital or digit stays joined to its word only this close to the last word mark.
constexpr int kJoinDistance = 3;

constexpr bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Puts an underscore in front of every word start. A word start is a capital or digit that
/// does not follow one of its own kind (a capital after a capital, a digit after a digit or a
/// small letter) within two places of the last capital, digit or underscore.
void insertUnderscores(DisplayName& name) {
    int mark = -1;
    bool previousCapital = false;
    for (std::size_t pos = kFirstWordStart; pos < name.length; ++pos) {
        const bool capital = isCapital(name.text[pos]);
        if (capital || isDigit(name.text[pos])) {
            const bool joined =
                static_cast<int>(pos) - mark < kJoinDistance && capital == previousCapital;
            mark = static_cast<int>(pos);
            if (!joined && name.length < name.text.size()) {
                for (std::size_t i = name.length; i > pos; --i) name.text[i] = name.text[i - 1];
                name.text[pos] = '_';
                ++name.length;
                ++pos;  // on to the character, which now follows the underscore
            }
        }
        previousCapital = capital;
    }
}

}  // namespace

DisplayName makeDisplayName(std::string_view name, const LayoutOptions& options) {
    DisplayName result;
    result.length = static_cast<std::uint8_t>(std::min(name.size(), result.text.size()));
    for (std::size_t i = 0; i < result.length; ++i) result.text[i] = name[i];
    if (options.underscores) insertUnderscores(result);
    if (!options.mixedCase) {
        for (std::size_t i = 0; i < result.length; ++i) {
            char& c = result.text[i];
            if (isCapital(c)) c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

void buildDisplayNames(const LayoutOptions& options, DisplayNames& names) {
    names.commands.fill(DisplayName{});
    names.keys.fill(std::string_view{});
    for (const KeyEntry& key : KeyTable) {
        if (key.code < names.keys.size()) names.keys[key.code] = key.name;
    }
    for (const CommandEntry& command : CommandTable) {
        if (command.opcode < names.commands.size())
            names.commands[command.opcode] = makeDisplayName(command.name, options);
    }
}

}  // namespace olvx
