// The program's name and the default values of its switches, stated once for the program,
// the library and every layer beneath them.
//
// Plain constants beneath every layer, as the message codes are.
#pragma once

#include <string_view>

namespace olvx {

/// The first word of every message, and the name the header comment of a text gives.
inline constexpr std::string_view kProgramName = "OLVX";

/// The defaults of the switches: /E, /W, /I, /C, /Q, /U and /M.
inline constexpr int kDefaultWarningLimit = 20;
inline constexpr int kDefaultLineWidth = 80;
inline constexpr int kDefaultIndent = 9;
inline constexpr bool kDefaultContinuationMarks = false;
inline constexpr bool kDefaultDoubleQuotes = true;
inline constexpr bool kDefaultUnderscores = false;
inline constexpr bool kDefaultMixedCase = true;

}  // namespace olvx
