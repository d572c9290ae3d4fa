// Switches, positional words and the letter rules of the command line.
#include "driver/command_line.h"

#include <string>

#include "fileio/host_rules.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

// Sorts the argument list into an Invocation in one pass from left to right. readCommandLine hands
// each word either to takeSwitch, which decodes it by its letter, or to takePositional, which
// places it by its count. Both write into the same options, so a later word can replace what an
// earlier one chose. runMode is also the stop signal: once it is ShowUsage, no further word is
// read and the result is false.
constexpr std::string_view kSwitchLetters = "WUTQMIHECBA?";

bool isSeparator(char c) {
    return c == ' ' || c == '\t';
}

/// An argument that begins with '/' and holds another '/' is an absolute path on a POSIX host.
/// A hyphen alone is no switch: it names standard input or output.
bool isSwitchWord(std::string_view word) {
    if (word.empty() || word == "-") return false;
    // Decided before the slash test, so "-B/A" is a switch although it holds a '/': letter B with
    // the value "/A".
    if (word[0] == '-') return true;
    return word[0] == '/' && (!host::kSlashPathRule || word.find('/', 1) == std::string_view::npos);
}

// On a missing value the field keeps what it held, and ShowUsage ends the caller's loop.
void setSwitchNumber(Reporter& reporter, Options& options, std::int16_t& field,
                     std::string_view word) {
    std::string_view value = word.size() > 2 ? word.substr(2) : std::string_view{};
    if (value.empty()) {
        std::string text;
        // isSwitchWord has turned empty words away, so word[0] exists. It is repeated as typed:
        // "-i" is reported as "-I", "/w" as "/W".
        text += word[0];
        text += upperAscii(word.size() > 1 ? word[1] : ' ');
        text += " value not specified.";
        reporter.error(text);
        options.runMode = RunMode::ShowUsage;
        return;
    }
    field = readSwitchNumber(value);
}

// Applies the flag rule to the question "is this mode selected?". A cleared answer changes
// nothing, so "/B-" after "/B" leaves BinaryOutput in place.
void setDirection(Options& options, RunMode mode, std::string_view value) {
    bool selected = options.runMode == mode;
    setSwitchFlag(selected, value);
    if (selected) options.runMode = mode;
}

void takeSwitch(Reporter& reporter, Options& s, std::string_view word) {
    char letter = upperAscii(word.size() > 1 ? word[1] : ' ');
    std::string_view value = word.size() > 2 ? word.substr(2) : std::string_view{};
    // A letter outside the list becomes NUL and lands in the default branch, while the message
    // still shows the letter itself; a lone "/" shows as a blank.
    switch (kSwitchLetters.find(letter) == std::string_view::npos ? '\0' : letter) {
        case 'W':
            setSwitchNumber(reporter, s, s.lineWidth, word);
            break;
        case 'U':
            setSwitchFlag(s.underscores, value);
            break;
        case 'T':
            setDirection(s, RunMode::TextOutput, value);
            break;
        case 'Q':
            setSwitchFlag(s.doubleQuotes, value);
            break;
        case 'M':
            setSwitchFlag(s.mixedCase, value);
            break;
        case 'I':
            setSwitchNumber(reporter, s, s.indent, word);
            break;
        case 'E':
            setSwitchNumber(reporter, s, s.warningLimit, word);
            break;
        case 'C':
            setSwitchFlag(s.continuation, value);
            break;
        case 'B':
            setDirection(s, RunMode::BinaryOutput, value);
            break;
        case 'A':
            setSwitchFlag(s.append, value);
            // Set whatever the value, because "/A-" is a choice too.
            s.appendGiven = true;
            break;
        case 'H':
        case '?':
            s.runMode = RunMode::ShowUsage;
            break;
        default: {
            std::string text = "Unrecognized command switch '";
            text += letter;
            text += '\'';
            reporter.error(text);
            s.runMode = RunMode::ShowUsage;
            break;
        }
    }
}

/// Takes the positional word at `position` (0 for the first; the fifth and later are ignored).
void takePositional(Invocation& invocation, int position, const std::string& word) {
    Options& s = invocation.options;
    // An empty argument still takes up its position; its letter reads as a blank.
    char first = upperAscii(word.empty() ? ' ' : word[0]);
    switch (position) {
        case 0:
            invocation.binaryFile.name = word;
            invocation.binaryFile.standardStream = word == "-";
            break;
        case 1:
            invocation.textFile.name = word;
            invocation.textFile.standardStream = word == "-";
            break;
        case 2:
            takeModeLetter(s, first);
            break;
        case 3:
            takeAppendLetter(s, first);
            break;
        default:
            break;
    }
}

}  // namespace

void setSwitchFlag(bool& flag, std::string_view value) {
    // Only the first character of the value counts.
    if (value.empty() || value[0] == '+')
        flag = true;
    else if (value[0] == '-')
        flag = false;
    else
        flag = !flag;
}

std::int16_t readSwitchNumber(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && isSeparator(value[i])) ++i;
    bool negative = false;
    // The index moves on only past a sign, so "12" keeps its first digit.
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    std::uint16_t number = 0;
    // Cutting to 16 bits at each digit gives the same remainder as cutting once at the end, so a
    // digit string of any length works: 65538 ends as 2.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = static_cast<std::uint16_t>(number * 10u + static_cast<unsigned>(value[i] - '0'));
    // Negated while unsigned: 5 becomes 65531, which the cast below turns into -5.
    if (negative) number = static_cast<std::uint16_t>(0u - number);
    return static_cast<std::int16_t>(number);
}

bool readCommandLine(std::span<const std::string> args, Reporter& reporter,
                     Invocation& invocation) {
    Options& s = invocation.options;
    // Only the first argument is tested, and only its first character, so "?x" asks for the usage
    // text while a later "?" is a file name.
    if (!args.empty() && !args[0].empty() && args[0][0] == '?') s.runMode = RunMode::ShowUsage;

    bool switchesEnded = false;
    int positionalWords = 0;
    for (std::size_t i = 0; i < args.size() && s.runMode != RunMode::ShowUsage; ++i) {
        const std::string& word = args[i];
        // Only the first "--" is swallowed; a second one is a positional word.
        if (!switchesEnded && word == "--") {
            switchesEnded = true;
        } else if (!switchesEnded && isSwitchWord(word)) {
            takeSwitch(reporter, s, word);
        } else {
            takePositional(invocation, positionalWords, word);
            // Stops at 4, a position that takePositional ignores.
            if (positionalWords < 4) ++positionalWords;
        }
    }
    return s.runMode != RunMode::ShowUsage;
}

}  // namespace olvx
