// The option list of --help.
#include "driver/help_text.h"

#include <array>

namespace olvx {
namespace {

// Holds the fixed option list as text and hands it out as a read-only view. The lines are kept by
// hand, so a changed switch or default must be changed here too. The array size is part of the
// type: a line too many does not compile, while a line too few leaves an empty line at the end.
constexpr std::array<std::string_view, 28> kLines = {
    "Switches (with '/' or '-'; a flag takes + to set, - to clear, nothing to set):",
    "     /W<n>\t\tLine width of text output (default 80)",
    "     /U[+|-]\t\tUnderscores in command names and labels (default off)",
    "     /T\t\tText output: create txtfile from macfile",
    "     /Q[+|-]\t\tStrings in double quotes, else single quotes (default on)",
    "     /M[+|-]\t\tMixed-case command names and labels (default on)",
    "     /I<n>\t\tColumn of the first item of a continued line (default 9)",
    "     /H\t\tThe usage text",
    "     /E<n>\t\tWarnings allowed before the run is cancelled (default 20)",
    "     /C[+|-]\t\tContinuation mark '&' at broken lines (default off)",
    "     /B\t\tBinary output: create macfile from txtfile",
    "     /A[+|-]\t\tAppend output to the existing file (default: asked)",
    "     /?\t\tThe usage text",
    "",
    "Long options:",
    "     --help\t\tThis text",
    "     --version\t\tThe program's version",
    "     --quiet\t\tNo banner, no progress dots, no final line break",
    "     --check\t\tRead and check the input file; write no file",
    "     --werror\t\tA warning counts as an error for the exit code",
    "     --diagnostics=gnu|json\tMessages as lines on standard error",
    "     --utf8\t\tThe text macro file is UTF-8 (characters of code page 437)",
    "     --eol=lf\t\tText output with LF line breaks (default CR LF)",
    "     --lock-wait=<s>\tSeconds to wait for a file locked by another program (default 30)",
    "     --list-commands\tEvery command name with its opcode and operand",
    "     --list-keys\tEvery key name with its key code",
    "     --\t\tEnds the switches: every later word is a name or a letter",
    "     -\t\tAs a file name: standard input or standard output",
};

}  // namespace

// The span points into a constant with static lifetime, so it stays valid for the whole run and
// nothing is copied. The lines carry tabs between option and description but no line breaks; the
// caller has to end each one.
std::span<const std::string_view> optionHelpLines() {
    return kLines;
}

}  // namespace olvx
