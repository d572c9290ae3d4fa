// The editor's view of a text macro file: the core's tokens placed on the document's lines,
// with the definitions and labels they make, for completion, hover, navigation, symbols,
// semantic tokens, formatting and diagnostic ranges.
#pragma once

#include <olvx/olvx.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace olvx::lsp {

struct Token {
    ScanKind kind;
    std::size_t line;   ///< document line, zero-based
    std::size_t begin;  ///< byte offsets within the line
    std::size_t end;
    int definition;              ///< index of the definition it belongs to, -1 before the first
    bool unclosed = false;       ///< a string that runs to the end of its line
    int code = -1;               ///< a command's opcode, a key's code
    std::string_view tableName;  ///< a command's or key's table spelling
};

struct Label {
    std::string name;  ///< as the compiler compares it (olvx::labelName)
    std::size_t tokenIndex;
};

struct Definition {
    std::size_t keyToken;           ///< index of its first token, the start of its key spec
    std::size_t firstLine;          ///< line of the key spec
    std::size_t lastLine;           ///< last line holding a token of the definition
    std::vector<Label> labels;      ///< definitions, in order
    std::vector<Label> references;  ///< jumps' label tokens, in order
};

/// The tokens and definitions of a whole document.
struct MacroText {
    std::vector<Token> tokens;
    std::vector<Definition> definitions;

    /// Index of the token whose bytes hold `byteInLine` of `line`, or -1.
    long tokenAt(std::size_t line, std::size_t byteInLine) const;
    /// Index of the last token that begins before `byteInLine` of `line` or on an earlier line,
    /// or -1.
    long tokenBefore(std::size_t line, std::size_t byteInLine) const;
    /// The end (a byte of the line) of the key spec that begins a definition on `line`, or npos
    /// when no definition begins there: every byte up to the first blank.
    std::size_t keySpecEnd(const Document& document, std::size_t line) const;
    /// The bytes of `token` in `document`.
    static std::string_view textOf(const Document& document, const Token& token) {
        return document.line(token.line).substr(token.begin, token.end - token.begin);
    }
};

MacroText scanMacroText(const Document& document, const ScanOptions& options = {});

}  // namespace olvx::lsp
