// The converter as a library: a text macro file compiled into a binary macro
// file, and a binary macro file written as text, both held in memory.
//
// Each call does exactly what the program's run does with the same switches and
// returns the bytes the program would write, with every message it would show.
// No exception crosses these functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olvx {

enum class Severity { Warning, Error };

/// One message as the console shows it: its text, and its line and column (0 and 0 where the
/// console shows no position).
struct Diagnostic {
    Severity severity;
    int line;
    int column;
    std::string message;
};

/// The switches of the binary output run: /E (warningLimit; -1 keeps no warning) and, when
/// `appendTo` holds an existing binary macro file, /A: the new macros follow its records. An
/// `appendTo` that fails the loader's checks gives no binary and the error "appendTo is not a
/// valid Olvan binary macro file.".
struct CompileOptions {
    int warningLimit = 20;
    std::vector<std::uint8_t> appendTo;
};

struct CompileResult {
    std::vector<std::uint8_t> binary;     ///< what `olvx /B` writes; empty when it writes nothing
    std::vector<Diagnostic> diagnostics;  ///< every message, in order
    bool ok;                              ///< false when an Error was reported
};

/// Compiles a text macro file into the bytes of a binary macro file. The bytes are those of a
/// compile that stopped at an error, too, as `olvx /B` writes them.
CompileResult compileText(std::string_view text, const CompileOptions& options = {});

/// The switches of the text output run: /W, /I, /C, /Q, /U, /M and /E; `sourceName` is the
/// name the header comment gives the binary macro file, with every byte below 32, and 127,
/// shown as '?' (as in the messages).
struct TextOptions {
    int lineWidth = 80;
    int indent = 9;
    bool continuationMarks = false;
    bool doubleQuotes = true;
    bool underscores = false;
    bool mixedCase = true;
    int warningLimit = 20;
    std::string sourceName;
};

struct TextResult {
    std::string text;                     ///< what `olvx /T` writes; empty when it writes nothing
    std::vector<Diagnostic> diagnostics;  ///< every message, in order
    bool ok;                              ///< false when an Error was reported
};

/// Writes a binary macro file as text macro file; a file that fails the loader's checks gives
/// no text and the error "<sourceName> is not a valid Olvan binary macro file.".
TextResult writeText(std::span<const std::uint8_t> binary, const TextOptions& options = {});

}  // namespace olvx
