// Lays a document out as the text output run writes macros, definition by definition, and only
// where that changes nothing the compiler makes of it.
#pragma once

#include <olvx/olvx.h>

#include <string>

#include "document.h"
#include "macro_text.h"

namespace olvx::lsp {

struct FormatResult {
    bool formatted = false;  ///< `text` holds the laid-out document
    std::string text;
    std::string refusal;    ///< why nothing was laid out, when not formatted
    int keptAsWritten = 0;  ///< definitions left as they are (comments inside, warnings, ...)
};

/// Each definition that compiles cleanly and holds no comment is compiled and written back with
/// `layout`; comment lines between definitions and everything else stay as they are. The result
/// is only offered when the whole laid-out text compiles to the same bytes as the document.
FormatResult formatDocument(const Document& document, const MacroText& macros,
                            const TextOptions& layout, const CompileOptions& compile);

}  // namespace olvx::lsp
