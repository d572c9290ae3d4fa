// The command line: file names and two letters by their position, switches by
// their letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "diag/reporter.h"
#include "driver/invocation.h"

namespace olvx {

/// Reads the arguments (without the long options) into the invocation's options and the two
/// file names, stopping at the first request for the usage text or switch error, which it
/// reports. Returns false when the usage text is due.
bool readCommandLine(std::span<const std::string> arguments, Reporter& reporter,
                     Invocation& invocation);

/// The flag rule: an empty value or '+' sets the flag, '-' clears it, anything else flips it.
void setSwitchFlag(bool& flag, std::string_view value);

/// The number rule for a non-empty value: blanks, an optional sign and decimal digits, kept
/// modulo 65536 as a signed 16-bit number; 0 without digits.
std::int16_t readSwitchNumber(std::string_view value);

}  // namespace olvx
