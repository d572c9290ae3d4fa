// Reading the configuration file's lines into long options.
#include "driver/config_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "driver/long_options.h"

namespace olvx {
namespace {

// Finds the configuration file from environment values, loads it and turns its lines into command
// line words. readConfiguration gets the path from configLocation, reads the bytes and passes them
// to readConfigText, which splits each line into words and lets refusal judge them. The first
// failure ends the work with an error and an empty argument list, so a caller gets all the words
// or none. A carriage return counts as a blank, so files with CR LF line ends read the same.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

/// The words of one line, its comment left out.
std::vector<std::string> lineWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        // '#' opens a comment only where a word could start; inside a word, as in "--eol=lf#x", it
        // is part of the word.
        if (at >= line.size() || line[at] == '#') break;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

/// The options that may not stand in a configuration file: those that print something instead
/// of converting, and those that choose what one run does with its files.
constexpr std::array<std::string_view, 10> kRefused = {
    "help",    "version",   "list-commands", "list-keys", "no-config",
    "to-text", "to-binary", "output-dir",    "textconv",  "stdin-name"};

// Returns an empty string for a good line. The words must not be empty, since the first is read at
// once.
std::string refusal(const std::vector<std::string>& words) {
    const std::string_view first = words.front();
    // The length test turns away a bare "--", which has no name after it.
    if (first.size() < 3 || !first.starts_with("--"))
        return "not a long option: '" + std::string(first) + "'";
    // For "--eol=lf" the '=' is at 5, so 3 characters are taken: "eol". Without '=' the count is
    // still far past the end, and substr stops at the end of the word.
    const std::string_view name = first.substr(2, first.find('=') - 2);
    for (std::string_view refused : kRefused) {
        if (name == refused)
            return "option '--" + std::string(name) + "' may not stand in a configuration file";
    }
    // The option alone first: only one that needs its value takes the line's second word.
    LongOptionReading alone = readLongOptions(std::span(words).first(1));
    // This rests on the wording of the error from readLongOptions. If that text changed, "--eol
    // lf" would be refused as two options on a line.
    const bool wantsValue = alone.error.ends_with("requires an argument");
    if (words.size() > (wantsValue ? 2U : 1U))
        return "one long option a line: '" + words[wantsValue ? 2 : 1] + "'";
    return wantsValue ? readLongOptions(words).error : alone.error;
}

}  // namespace

ConfigReading readConfigText(std::string_view text, std::string_view fileName) {
    ConfigReading reading;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank lines are skipped, so the number matches what an editor shows.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line feed is still read, and a final line feed adds no extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string> words = lineWords(trimmed(line));
        if (words.empty()) continue;
        std::string wrong = refusal(words);
        if (!wrong.empty()) {
            // Drops the words of the good lines before this one.
            reading.arguments.clear();
            reading.error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + wrong;
            return reading;
        }
        for (std::string& word : words) reading.arguments.push_back(std::move(word));
    }
    return reading;
}

std::optional<ConfigLocation> configLocation(std::optional<std::string_view> olvxConfig,
                                             std::optional<std::string_view> xdgConfigHome,
                                             std::optional<std::string_view> home,
                                             std::optional<std::string_view> appData) {
    // An OLVX_CONFIG that is set but empty counts as unset and the search goes on.
    if (olvxConfig && !olvxConfig->empty()) return ConfigLocation{std::string(*olvxConfig), true};
#if defined(_WIN32)
    (void)xdgConfigHome;
    (void)home;
    if (appData && !appData->empty())
        return ConfigLocation{std::string(*appData) + "\\olvx\\config", false};
#else
    (void)appData;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (xdgConfigHome && xdgConfigHome->starts_with('/'))
        return ConfigLocation{std::string(*xdgConfigHome) + "/olvx/config", false};
    if (home && !home->empty())
        return ConfigLocation{std::string(*home) + "/.config/olvx/config", false};
#endif
    return std::nullopt;
}

ConfigReading readConfiguration(FileSystem& files, const ProgramEnvironment& environment) {
    // The views point into the strings of the environment, which outlive the call below.
    auto view = [](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return std::string_view(*value);
    };
    std::optional<ConfigLocation> location =
        configLocation(view(environment.olvxConfig), view(environment.xdgConfigHome),
                       view(environment.home), view(environment.appData));
    ConfigReading reading;
    if (!location) return reading;
    const std::string& path = location->path;
    auto failed = [&](int error) {
        std::string reason = files.describeError(error);
        reading.error = path + ": cannot read the configuration file";
        if (!reason.empty()) reading.error += " (" + reason + ")";
        return reading;
    };
    PathStatus status = files.statPath(path);
    // Only a missing file is excused when the path is a default one; a directory or a file that
    // fails to open or read is an error for either kind of path.
    if (!status.exists) return location->required ? failed(ENOENT) : reading;
    if (status.isDirectory) return failed(EISDIR);
    PlatformHandle handle = kNoHandle;
    if (int error = files.openHandle(path, OpenKind::ReadOnly, handle); error != 0)
        return failed(error);
    std::string text;
    std::array<std::uint8_t, 4096> block{};
    int error = 0;
    // At exactly 65536 bytes the loop reads once more, to tell a file that ends there from a
    // longer one. It stops at the first block past the limit, so a huge file is not loaded whole.
    while (text.size() <= kMaxConfigSize) {
        std::size_t done = 0;
        error = files.readHandle(handle, block, done);
        if (error != 0 || done == 0) break;
        text.append(reinterpret_cast<const char*>(block.data()), done);
    }
    // Closed before the error is looked at, so the handle is released on both outcomes.
    files.closeHandle(handle);
    if (error != 0) return failed(error);
    if (text.size() > kMaxConfigSize) {
        reading.error = path + ": the configuration file is longer than " +
                        std::to_string(kMaxConfigSize) + " bytes";
        return reading;
    }
    return readConfigText(text, path);
}

}  // namespace olvx
