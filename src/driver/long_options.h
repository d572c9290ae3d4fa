// The long options: words that begin with two hyphens, read before the switches.
//
// They are taken out of the argument list wherever they stand before "--"; what is left goes to
// the switch reader unchanged, so a command line without long options reads as it always has.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_ops.h"
#include "olvx/olvx.h"

namespace olvx {

/// How messages are written: on the console in its own form, or as lines on standard error.
enum class DiagnosticsFormat { Console, Gnu, Json };

/// A long option that prints something and ends the program instead of converting.
enum class InfoRequest { None, Help, Version, ListCommands, ListKeys };

struct LongOptions {
    bool quiet = false;   ///< no banner, no progress dots, no final line break
    bool check = false;   ///< read and check the input, write no file
    bool werror = false;  ///< a warning counts as an error for the exit code
    bool utf8 = false;    ///< the text macro file is UTF-8, its characters code page 437
    /// The longest wait, in seconds, for a file that another program holds locked.
    std::uint32_t lockWaitSeconds = kDefaultLockWaitSeconds;
    DiagnosticsFormat diagnostics = DiagnosticsFormat::Console;
    LineEnd eol = LineEnd::CrLf;
    InfoRequest info = InfoRequest::None;  ///< the first one given
};

struct LongOptionReading {
    LongOptions options;
    /// The other arguments, in their order, "--" and everything after it included.
    std::vector<std::string> remaining;
    /// The first wrong long option, as "unrecognized option '--bogus'" and the like (without
    /// the program's name); empty when every long option was right. Reading stops there, and
    /// at the first request (--help, --version, --list-commands, --list-keys).
    std::string error;
};

/// Reads the long options out of the arguments. A long option is a word of three or more
/// characters that begins with "--" and stands before the word "--". An option that takes a
/// value has it after '=' or as the next word (--eol=lf, --eol lf). Names are exact and
/// case-sensitive; there are no abbreviations.
LongOptionReading readLongOptions(std::span<const std::string> arguments);

}  // namespace olvx
