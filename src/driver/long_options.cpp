// Reading the long options out of the argument list.
#include "driver/long_options.h"

#include <array>
#include <optional>

namespace olvx {
namespace {

// Splits an argument list into long options and the words left for the switch reader.
// readLongOptions walks the words once, looks each candidate name up in kOptions, takes a value
// from after '=' or from the next word, and hands both to apply, which sets a field of LongOptions
// or returns an error text. Errors travel as strings, empty meaning success, and end up in the
// result beside whatever was read before them. A new option needs an OptionId, a row in the table
// and a case in apply.
enum class OptionId {
    Help,
    Version,
    Quiet,
    Check,
    Werror,
    Utf8,
    ListCommands,
    ListKeys,
    Diagnostics,
    Eol,
    LockWait
};

struct OptionSpec {
    // Without the two hyphens, since readLongOptions strips them before the search.
    std::string_view name;
    OptionId id;
    // When false, '=' after the name is an error; when true, a word without '=' consumes the next
    // one.
    bool takesValue;
};

// The count must equal the number of rows: a larger one would add entries with an empty name,
// which the word "--=" would then match.
constexpr std::array<OptionSpec, 11> kOptions = {{
    {"help", OptionId::Help, false},
    {"version", OptionId::Version, false},
    {"quiet", OptionId::Quiet, false},
    {"check", OptionId::Check, false},
    {"werror", OptionId::Werror, false},
    {"utf8", OptionId::Utf8, false},
    {"list-commands", OptionId::ListCommands, false},
    {"list-keys", OptionId::ListKeys, false},
    {"diagnostics", OptionId::Diagnostics, true},
    {"eol", OptionId::Eol, true},
    {"lock-wait", OptionId::LockWait, true},
}};

// The pointer refers to the static table, so it stays valid; null means that no name is exactly
// equal.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    out += text;
    out += '\'';
    return out;
}

std::string invalidValue(std::string_view value, std::string_view option, std::string_view valid) {
    return "invalid argument " + quoted(value) + " for " + quoted(option) +
           " (valid: " + std::string(valid) + ")";
}

/// The longest lock wait that may be asked for: one day.
constexpr std::uint32_t kMaxLockWaitSeconds = 86400;

/// A whole number of seconds from 0 to kMaxLockWaitSeconds, in decimal digits alone.
std::optional<std::uint32_t> secondsOf(std::string_view value) {
    // 86400 has five digits, so a longer text is refused before any arithmetic, and 99999, the
    // most that five digits give, cannot overflow. Leading zeros count: "00060" gives 60, "000060"
    // is refused.
    if (value.empty() || value.size() > 5) return std::nullopt;
    std::uint32_t seconds = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Five digits still allow too much: "86401" passes the loop and is refused here.
    if (seconds > kMaxLockWaitSeconds) return std::nullopt;
    return seconds;
}

// Keeps the request already noted, unlike the options with a value, where a later one replaces an
// earlier one.
void noteInfo(LongOptions& options, InfoRequest request) {
    if (options.info == InfoRequest::None) options.info = request;
}

/// Applies one option; returns the error text, empty when it was right.
std::string apply(LongOptions& options, const OptionSpec& spec, std::string_view value) {
    // There is no default: an OptionId without a case would fall through to the empty text and be
    // accepted without effect.
    switch (spec.id) {
        case OptionId::Help:
            noteInfo(options, InfoRequest::Help);
            break;
        case OptionId::Version:
            noteInfo(options, InfoRequest::Version);
            break;
        case OptionId::ListCommands:
            noteInfo(options, InfoRequest::ListCommands);
            break;
        case OptionId::ListKeys:
            noteInfo(options, InfoRequest::ListKeys);
            break;
        case OptionId::Quiet:
            options.quiet = true;
            break;
        case OptionId::Check:
            options.check = true;
            break;
        case OptionId::Werror:
            options.werror = true;
            break;
        case OptionId::Utf8:
            options.utf8 = true;
            break;
        case OptionId::Diagnostics:
            if (value == "gnu")
                options.diagnostics = DiagnosticsFormat::Gnu;
            else if (value == "json")
                options.diagnostics = DiagnosticsFormat::Json;
            else if (value == "console")
                options.diagnostics = DiagnosticsFormat::Console;
            else
                return invalidValue(value, "--diagnostics", "'gnu', 'json', 'console'");
            break;
        case OptionId::Eol:
            if (value == "lf")
                options.eol = LineEnd::Lf;
            else if (value == "crlf")
                options.eol = LineEnd::CrLf;
            else
                return invalidValue(value, "--eol", "'lf', 'crlf'");
            break;
        case OptionId::LockWait:
            // Zero is a valid wait, so the test is whether there is a number, not whether it
            // differs from 0.
            if (std::optional<std::uint32_t> seconds = secondsOf(value))
                options.lockWaitSeconds = *seconds;
            else
                return invalidValue(value, "--lock-wait", "seconds from 0 to 86400");
            break;
    }
    return {};
}

}  // namespace

LongOptionReading readLongOptions(std::span<const std::string> arguments) {
    LongOptionReading reading;
    bool switchesEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // The length test keeps "--" itself, "-" and the empty word out of the option path. After
        // "--" even "--quiet" is passed on as an ordinary word.
        if (switchesEnded || word.size() < 3 || word[0] != '-' || word[1] != '-') {
            if (word == "--") switchesEnded = true;
            reading.remaining.push_back(word);
            continue;
        }
        // The views taken here point into the caller's strings, which outlive the call; nothing in
        // the result refers to them.
        std::string_view body = std::string_view(word).substr(2);
        std::size_t equals = body.find('=');
        // Without '=' the position is npos and the name is the whole body. "--eol=lf" gives "eol",
        // and "--=" gives an empty name, which no row has.
        std::string_view name = body.substr(0, equals);
        const OptionSpec* spec = findOption(name);
        if (spec == nullptr) {
            reading.error = "unrecognized option " + quoted(word);
            return reading;
        }
        std::string_view value;
        // Tests for the '=' and not for an empty value, so "--quiet=" is refused and "--eol="
        // reaches apply with an empty value, which is refused there.
        if (equals != std::string_view::npos) {
            if (!spec->takesValue) {
                reading.error =
                    "option " + quoted("--" + std::string(name)) + " doesn't allow an argument";
                return reading;
            }
            value = body.substr(equals + 1);
        } else if (spec->takesValue) {
            if (i + 1 >= arguments.size()) {
                reading.error = "option " + quoted(word) + " requires an argument";
                return reading;
            }
            // Steps past the value so that the loop does not read it again. The word is taken
            // whatever it looks like: after "--eol", "--quiet" is a wrong value and not an option.
            value = arguments[++i];
        }
        reading.error = apply(reading.options, *spec, value);
        // What a request such as --help prints ends the program: nothing after it matters.
        if (!reading.error.empty() || reading.options.info != InfoRequest::None) return reading;
    }
    return reading;
}

}  // namespace olvx
