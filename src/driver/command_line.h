// The command line: file names and two letters by their position, switches by
// their letter.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_context.h"
#include "vocab/letter_case.h"

namespace olvx {

/// Reads ctx.arguments into the options and the two file names, stopping at the first request
/// for the usage text or switch error; then, unless the usage text is due, asks for what is
/// missing and checks both files. Returns true when a run may follow.
bool parseCommandLine(RunContext& ctx);

/// The reading alone: options and names from ctx.arguments, without prompts or checks.
/// Returns false when the usage text is due.
bool readCommandLine(RunContext& ctx);

/// The flag rule: an empty value or '+' sets the flag, '-' clears it, anything else flips it.
void setSwitchFlag(bool& flag, std::string_view value);

/// The number rule for a non-empty value: blanks, an optional sign and decimal digits, kept
/// modulo 65536 as a signed 16-bit number; 0 without digits.
std::int16_t readSwitchNumber(std::string_view value);

/// 'B' selects BinaryOutput, 'T' TextOutput, anything else AskMode (ShowUsage stays).
void takeModeLetter(Options& options, char firstUpper);

/// 'Y' and 'N' settle the append choice; anything else leaves it to be asked.
void takeAppendLetter(Options& options, char firstUpper);

}  // namespace olvx
