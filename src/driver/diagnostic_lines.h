// Messages as single lines for tools: the form compilers use ("FILE:LINE:COLUMN: warning: TEXT")
// and one JSON object a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olvx {

/// One message as the line formats need it.
struct DiagnosticLine {
    std::string_view file;  ///< the name of the file that line and column count in
    bool error = false;     ///< an error, else a warning (or a note)
    std::uint16_t line = 0;
    std::uint16_t column = 0;  ///< line and column both 0: the message has no position
    std::string_view message;
    /// A message without a place still names the file ("FILE: error: TEXT").
    bool fileWithoutPosition = false;
    /// What may help (the name that was most likely meant); empty when there is nothing.
    std::string_view hint{};
    /// A remark, neither a warning nor an error.
    bool note = false;
    /// The kebab-case name of the message's code ("unknown-command"); empty for a note.
    std::string_view code{};
    /// The column just past the token the message is about; 0 when it is about no one token.
    std::uint16_t endColumn = 0;
};

/// "FILE:LINE:COLUMN: warning: TEXT" or "... error: TEXT", or "olvx: warning: TEXT" when the
/// message has no position (or no file), ended by LF; a hint follows as a line of its own,
/// "FILE:LINE:COLUMN: note: HINT". A byte below 32, or 127, in the file name
/// or the text is written as '?', so that the message stays one line.
std::string gnuDiagnosticLine(const DiagnosticLine& diagnostic);

/// {"file":...,"line":...,"column":...,"severity":"warning","message":...,"code":...} ended by
/// LF; "file" is null when the message has no position; "endColumn" follows "code" for a message
/// about one token; a hint is a last member "hint".
std::string jsonDiagnosticLine(const DiagnosticLine& diagnostic);

/// Appends `bytes` as a JSON string with its quotes. Valid UTF-8 is copied; '"', '\\', every
/// byte below 32 and 127 are escaped; a byte 0xHH that is not part of valid UTF-8 is written as
/// the escape of the lone low surrogate U+DCHH (\udc80 to \udcff), which no real character
/// is, so that a reader can tell such a byte from the character U+00HH and map it back. The
/// result is always valid UTF-8 and JSON.
void appendJsonString(std::string& out, std::string_view bytes);

}  // namespace olvx
