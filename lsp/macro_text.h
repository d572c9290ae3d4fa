// The editor's reading of a text macro file: its tokens, definitions and labels, cut the way
// the compiler cuts them, for completion, hover, navigation, symbols and diagnostic ranges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace olvx::lsp {

enum class TokenKind {
    KeySpec,   ///< the key spec in column 1 that starts a definition
    Command,   ///< a known command name
    Unknown,   ///< a word that names no command
    Number,    ///< a repeat count
    CharCode,  ///< `#n` or `\n`
    LabelDef,  ///< `name:`
    LabelRef,  ///< the label token after a jump
    String,    ///< a quoted string, its quotes included
    Comment,   ///< `*` and the rest of its line
    Other,     ///< any other single character (`&`, `;`, ...)
    Skipped,   ///< text the compiler passes over (indented lines before any key spec)
};

struct Token {
    TokenKind kind;
    std::size_t line;   ///< document line, zero-based
    std::size_t begin;  ///< byte offsets within the line
    std::size_t end;
    int definition;         ///< index of the definition it belongs to, -1 before the first
    bool unclosed = false;  ///< a string that runs to the end of its line
};

struct Label {
    std::string name;  ///< as the compiler compares it: lower case, no `:`, at most 32 characters
    std::size_t tokenIndex;
};

struct Definition {
    std::size_t keyToken;           ///< index of its key spec token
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
};

MacroText scanMacroText(const Document& document);

/// A label name as the compiler keeps it.
std::string normalizeLabel(std::string_view name);

/// The classes of the macro language's bytes.
bool isBlankByte(unsigned char c);
bool isWordByte(unsigned char c);

}  // namespace olvx::lsp
