// The core's tokens of a document, placed on its lines and grouped into definitions.
#include "macro_text.h"

#include <algorithm>
#include <tuple>

namespace olvx::lsp {

// Walks tokens and lines together in one pass, turning offsets in the text into places within a
// line and filling each definition as its tokens arrive.
MacroText scanMacroText(const Document& document, const ScanOptions& options) {
    MacroText out;
    const std::vector<ScannedToken> scanned = scanTokens(document.text(), options);
    out.tokens.reserve(scanned.size());
    std::size_t line = 0;
    for (const ScannedToken& t : scanned) {
        // Tokens come in order, so the line only moves on.
        while (line + 1 < document.lineCount() && document.lineStart(line + 1) <= t.offset) ++line;
        const std::size_t begin = t.offset - document.lineStart(line);
        // A token never runs past its line (the reader cuts lines before it cuts tokens).
        const std::size_t end = std::min(begin + t.length, document.line(line).size());
        // Taken before the push, so it is the new token's own index, which definitions and labels
        // store.
        const std::size_t index = out.tokens.size();
        out.tokens.push_back(
            {t.kind, line, begin, end, t.definition, t.unclosed, t.code, t.tableName});
        if (t.definition < 0) continue;
        const auto d = static_cast<std::size_t>(t.definition);
        while (out.definitions.size() <= d) out.definitions.push_back({index, line, line, {}, {}});
        Definition& definition = out.definitions[d];
        // Comments do not extend a definition, so one standing below the last command leaves
        // `lastLine` where it was.
        if (t.kind != ScanKind::Comment) definition.lastLine = line;
        const std::string_view text = MacroText::textOf(document, out.tokens.back());
        if (t.kind == ScanKind::LabelDef) definition.labels.push_back({labelName(text), index});
        if (t.kind == ScanKind::LabelRef) definition.references.push_back({labelName(text), index});
    }
    return out;
}

// The binary search relies on definitions being in ascending order of `firstLine`.
std::size_t MacroText::keySpecEnd(const Document& document, std::size_t line) const {
    const auto it =
        std::lower_bound(definitions.begin(), definitions.end(), line,
                         [](const Definition& d, std::size_t l) { return d.firstLine < l; });
    if (it == definitions.end() || it->firstLine != line) return std::string_view::npos;
    const Token& key = tokens[it->keyToken];
    // A key spec has to begin in the first column of its line.
    if (key.line != line || key.begin != 0) return std::string_view::npos;
    const std::string_view content = document.line(line);
    std::size_t end = 0;
    while (end < content.size() &&
           byteClass(static_cast<std::uint8_t>(content[end])) != ByteClass::Blank)
        ++end;
    // Without a blank this is the length of the line; for "ab cd" it is 2.
    return end;
}

// Asking for the byte after the place makes a token that begins exactly there count. For a token
// at bytes 4-7, byte 4 finds it, while byte 7 gives -1 because the end is exclusive.
long MacroText::tokenAt(std::size_t line, std::size_t byteInLine) const {
    const long before = tokenBefore(line, byteInLine + 1);
    if (before < 0) return -1;
    const Token& token = tokens[static_cast<std::size_t>(before)];
    return token.line == line && byteInLine < token.end ? before : -1;
}

// The result may lie on an earlier line, so a caller that needs the same line must check, as
// tokenAt does.
long MacroText::tokenBefore(std::size_t line, std::size_t byteInLine) const {
    // The first token that begins at or after the place, then one back.
    const auto it =
        std::lower_bound(tokens.begin(), tokens.end(), std::make_pair(line, byteInLine),
                         [](const Token& t, const std::pair<std::size_t, std::size_t>& p) {
                             // Ordering by line, then by start, matches the order in which
                             // scanMacroText stores the tokens.
                             return std::tie(t.line, t.begin) < std::tie(p.first, p.second);
                         });
    if (it == tokens.begin()) return -1;
    return static_cast<long>(it - tokens.begin()) - 1;
}

}  // namespace olvx::lsp
