// The configuration file: long options, one a line, that every run takes before its command
// line, so that a user's usual choices (--utf8, --eol=lf) need not be typed each time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/platform.h"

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
/// print something instead of converting (--help, --version, --list-commands, --list-keys),
/// that choose the configuration (--no-config) or that say what one run does with its files
/// (--to-text, --to-binary, --output-dir, --textconv, --stdin-name).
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

/// The environment variables the program looks at, each nullopt when unset.
struct ProgramEnvironment {
    std::optional<std::string> olvxConfig;     ///< OLVX_CONFIG
    std::optional<std::string> xdgConfigHome;  ///< XDG_CONFIG_HOME
    std::optional<std::string> home;           ///< HOME
    std::optional<std::string> appData;        ///< APPDATA
};

/// The longest configuration file read; a longer one is an error.
inline constexpr std::size_t kMaxConfigSize = 64 * 1024;

/// Reads the configuration file that `environment` points at: no words when there is none; an
/// error naming the file when OLVX_CONFIG names one that cannot be read, when the file is longer
/// than kMaxConfigSize, or when a line is wrong.
ConfigReading readConfiguration(FileSystem& files, const ProgramEnvironment& environment);

}  // namespace olvx
