// The one reporter of warnings and errors: their console form, the warning
// limit, the exit code and the run-is-good flag.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_context.h"

namespace olvx {

enum class MessageKind : std::uint8_t { Warning = 1, Error = 2 };

/// Writes CR LF, the prefix, " Warning" or " Error", " (line,column)" unless both are 0,
/// ":  " and the text, leaving the line open. A warning past the limit is dropped; the one that
/// reaches it is followed by "Too many errors.  Cancelling!". An error adds a BEL, sets the exit
/// code to 1 and clears runIsGood. Returns `kind`.
MessageKind reportMessage(RunContext& ctx, MessageKind kind, std::string_view text,
                          std::uint16_t line, std::uint16_t column);

/// A warning about the current text position (currentLine, currentColumn).
inline void reportWarningHere(RunContext& ctx, std::string_view text) {
    reportMessage(ctx, MessageKind::Warning, text, ctx.settings.currentLine,
                  ctx.settings.currentColumn);
}

/// Reports a failed file operation (ioStatus other than 0 and IoEndOfFile) once per run, as
/// "Error writing output file" when `write` is set or "Error reading input file" otherwise.
void checkIo(RunContext& ctx, bool write);

/// Sets the first word of every message; a name longer than 16 characters is not taken.
void setMessagePrefix(Settings& settings, std::string_view name);

}  // namespace olvx
