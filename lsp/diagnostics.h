// Compiles a document and places every message of the compiler on the token it concerns.
#pragma once

#include <olvx/olvx.h>

#include <cstddef>
#include <string>
#include <vector>

#include "document.h"
#include "macro_text.h"

namespace olvx::lsp {

struct PlacedDiagnostic {
    Range range;
    Severity severity;
    DiagnosticCode code;
    std::string message;  ///< the console's text
};

struct Analysis {
    std::vector<PlacedDiagnostic> diagnostics;
    bool tooLarge = false;       ///< the definitions do not fit in one binary macro file
    std::size_t neededSize = 0;  ///< when tooLarge: the bytes they would need
    bool neededAtLeast = false;  ///< neededSize is a lower bound
};

/// Compiles `document` and places the compiler's messages.
Analysis analyze(const Document& document, const MacroText& macros, const CompileOptions& options);

/// Maps the compiler's line numbers, which count the pieces of lines longer than the reader
/// takes at once, onto document lines.
class ReaderLines {
  public:
    explicit ReaderLines(const Document& document);
    /// The document line and the byte within it of `column` (1-based) of reader line `line`
    /// (1-based); false when the reader never read that line.
    bool locate(int line, int column, std::size_t& documentLine, std::size_t& byteInLine) const;

  private:
    struct Piece {
        std::size_t line;
        std::size_t start;
    };
    std::vector<Piece> pieces_;
};

/// The bytes the definitions of `document` would take in a binary macro file, header included,
/// each compiled on its own; `atLeast` is set when one of them alone does not fit, or when the
/// count stopped far past the limit.
std::size_t neededBinarySize(const Document& document, const MacroText& macros, bool& atLeast,
                             const CompileOptions& options);

}  // namespace olvx::lsp
