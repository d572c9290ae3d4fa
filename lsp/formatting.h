// Lays out the user's own tokens: only the blanks between them, the indentation and the line
// breaks of long lines change, and only where the text then compiles exactly as before.
#pragma once

#include <olvx/olvx.h>

#include <cstddef>
#include <string>
#include <vector>

#include "document.h"
#include "macro_text.h"

namespace olvx::lsp {

struct Layout {
    /// The column (1-based) at which bodies start: the key spec is followed by blanks up to it,
    /// every further line of a body is indented to it. Below 2 it is 2, so that a body line
    /// never stands in column 1.
    int indent = 9;
    /// Lines longer than this are broken between tokens.
    int lineWidth = 80;
};

/// One line of the document replaced by the laid-out text (which may hold line breaks).
struct LineEdit {
    std::size_t line;
    std::string text;  ///< without the line's own line end
};

struct FormatResult {
    bool formatted = false;       ///< `edits` may be applied
    std::vector<LineEdit> edits;  ///< in line order, only lines that change
    std::string refusal;          ///< why nothing may be changed, when not formatted
    /// Lines left as written because laying them out would have changed what the text
    /// compiles to (a token the reader drops at the end of a line, for one).
    std::size_t keptAsWritten = 0;
};

/// Lays out the lines `firstLine` to `lastLine` (inclusive) of `document`. Lines the layout
/// cannot safely touch (before the first definition, past the length the reader takes, with
/// bytes between tokens other than spaces and tabs, a line that begins in column 1 without
/// starting a definition) stay as they are. The edits are offered only when the text after
/// them compiles to the same bytes with the same messages, holds the same tokens in the same
/// spelling and order, and the same characters apart from spaces, tabs and line breaks; a line
/// whose layout would break that is left as written. Refused (no edit) when the text has an
/// error.
FormatResult formatDocument(const Document& document, const MacroText& macros, const Layout& layout,
                            const CompileOptions& compile, std::size_t firstLine = 0,
                            std::size_t lastLine = SIZE_MAX);

/// `document` with `edits` applied.
std::string applyLineEdits(const Document& document, const std::vector<LineEdit>& edits);

}  // namespace olvx::lsp
