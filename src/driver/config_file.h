// The configuration file: long options, one a line, that every run takes before its command
// line, so that a user's usual choices (--utf8, --eol=lf) need not be typed each time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvx {

/// The words of a configuration file, or what is wrong with it.
struct ConfigReading {
    /// The long options, in their order, as words of a command line ("--eol=lf").
    std::vector<std::string> arguments;
    /// Empty when every line was right; otherwise "<file>:<line>: <what is wrong>" for the
    /// first wrong line.
    std::string error;
};

/// Reads a configuration file's text. A line holds one long option (`--utf8`, `--eol=lf`,
/// `--eol lf`), or nothing; `#` begins a comment that runs to the end of the line; blanks around
/// are ignored. Anything else is an error that names `fileName` and the line: a word that is no
/// long option, an option the program does not know or with a wrong value, and the options that
/// print something instead of converting (--help, --version, --list-commands, --list-keys) or
/// that choose the configuration (--no-config).
ConfigReading readConfigText(std::string_view text, std::string_view fileName);

/// Where the configuration file is looked for, from the environment: the file that OLVX_CONFIG
/// names (it must exist), or else `$XDG_CONFIG_HOME/olvx/config` or `$HOME/.config/olvx/config`
/// (on Windows `%APPDATA%\olvx\config`), used only when it exists.
struct ConfigLocation {
    std::string path;
    /// Named by OLVX_CONFIG: a file that cannot be read is an error, not a missing file.
    bool required = false;
};

/// The configuration file to read given the environment's values (each nullopt when unset), or
/// nullopt when there is nowhere to look.
std::optional<ConfigLocation> configLocation(std::optional<std::string_view> olvxConfig,
                                             std::optional<std::string_view> xdgConfigHome,
                                             std::optional<std::string_view> home,
                                             std::optional<std::string_view> appData);

}  // namespace olvx
