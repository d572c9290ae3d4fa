// Definition-by-definition layout through the compiler and the text writer.
#include "formatting.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace olvx::lsp {
namespace {

constexpr std::size_t kHeaderSize = 7;

/// The lines of `text` without their line ends.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// True when laying the definition out would lose text the compiler makes nothing of: a
/// comment, or lines after an empty line (which the compiler may pass over).
bool holdsUnsavedText(const Document& document, const MacroText& macros,
                      const Definition& definition) {
    for (std::size_t i = definition.keyToken; i < macros.tokens.size(); ++i) {
        const Token& token = macros.tokens[i];
        if (token.line > definition.lastLine) break;
        if (token.kind == TokenKind::Comment) return true;
    }
    for (std::size_t line = definition.firstLine + 1; line < definition.lastLine; ++line) {
        if (document.line(line).find_first_not_of(" \t\r\v\f") == std::string_view::npos)
            return true;
    }
    return false;
}

/// The one definition of `source` laid out with `layout`, lines joined by `eol`; empty when it
/// does not come out as exactly one clean macro.
std::string layOut(std::string_view source, const TextOptions& layout,
                   const CompileOptions& compile, std::string_view eol) {
    const CompileResult compiled = compileText(source, compile);
    if (!compiled.ok || !compiled.diagnostics.empty() || compiled.binary.size() <= kHeaderSize)
        return {};
    const TextResult written = writeText(compiled.binary, layout);
    if (!written.ok || !written.diagnostics.empty()) return {};
    std::vector<std::string_view> lines = splitLines(written.text);
    std::size_t first = 0;
    while (first < lines.size() && (lines[first].empty() || lines[first][0] == '*')) ++first;
    std::size_t last = lines.size();
    while (last > first && lines[last - 1].find_first_not_of(' ') == std::string_view::npos) --last;
    if (first == last) return {};
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view line = lines[i];
        // A second line in column 1 would be a second macro.
        if (i > first && !line.empty() && line[0] != ' ') return {};
        out.append(line);
        out.append(eol);
    }
    return out;
}

/// `laidOut` with the writer's generated label names replaced by the names the user gave the same
/// places, matched jump by jump (the jumps come in the same order); generated labels that stand
/// for one label of the user's become one. Empty when the names do not match, or when a label
/// of the user's would vanish.
std::string restoreLabels(const std::string& laidOut, const Document& document,
                          const MacroText& macros, const Definition& definition) {
    const Document written(laidOut);
    const MacroText writtenMacros = scanMacroText(written);
    if (writtenMacros.definitions.size() != 1) return {};
    const Definition& generated = writtenMacros.definitions[0];
    if (generated.references.empty() && definition.labels.empty()) return laidOut;
    if (generated.references.size() != definition.references.size()) return {};

    // The user's spelling of each label, from its definition.
    std::map<std::string, std::string> spelling;
    for (const Label& label : definition.labels) {
        const Token& token = macros.tokens[label.tokenIndex];
        std::string_view text =
            document.line(token.line).substr(token.begin, token.end - token.begin);
        text.remove_suffix(1);
        spelling.emplace(label.name, std::string(text));
    }
    std::map<std::string, std::string> toUser;
    std::map<std::string, std::string> toGenerated;
    for (std::size_t k = 0; k < generated.references.size(); ++k) {
        const std::string& g = generated.references[k].name;
        const std::string& u = definition.references[k].name;
        if (!spelling.contains(u)) return {};
        // The writer gives each jump a label of its own, so several may stand for one of the
        // user's.
        const auto [gi, gNew] = toUser.emplace(g, u);
        if (gi->second != u) return {};
        toGenerated.emplace(u, g);
    }
    for (const auto& [name, text] : spelling) {
        if (!toGenerated.contains(name)) return {};  // a label no jump leads to
    }
    for (const Label& label : generated.labels) {
        if (!toUser.contains(label.name)) return {};
    }

    std::string out;
    std::vector<std::string> defined;
    std::size_t copiedLine = 0;
    std::size_t copiedByte = 0;
    const std::string& text = written.text();
    for (const Token& token : writtenMacros.tokens) {
        if (token.kind != TokenKind::LabelDef && token.kind != TokenKind::LabelRef) continue;
        const std::size_t at = written.lineStart(token.line) + token.begin;
        const std::size_t from = written.lineStart(copiedLine) + copiedByte;
        out.append(text, from, at - from);
        const std::string name =
            normalizeLabel(written.line(token.line).substr(token.begin, token.end - token.begin));
        const std::string& user = toUser[name];
        if (token.kind == TokenKind::LabelDef) {
            if (std::find(defined.begin(), defined.end(), user) != defined.end()) {
                if (!out.empty() && out.back() == ' ') out.pop_back();  // the item's own blank
            } else {
                defined.push_back(user);
                out.append(spelling[user]);
                out.push_back(':');
            }
        } else {
            out.append(spelling[user]);
        }
        copiedLine = token.line;
        copiedByte = token.end;
    }
    out.append(text, written.lineStart(copiedLine) + copiedByte, std::string::npos);
    return out;
}

}  // namespace

FormatResult formatDocument(const Document& document, const MacroText& macros,
                            const TextOptions& layout, const CompileOptions& compile) {
    FormatResult result;
    const std::string& text = document.text();
    const CompileResult whole = compileText(text, compile);
    if (!whole.ok) {
        result.refusal = "The macros were not formatted: the text has errors.";
        return result;
    }
    const std::string_view eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string out;
    std::size_t copied = 0;  // bytes of the document already in `out`
    for (std::size_t i = 0; i < macros.definitions.size(); ++i) {
        const Definition& definition = macros.definitions[i];
        const std::size_t from = document.lineStart(definition.firstLine);
        const std::size_t to = definition.lastLine + 1 < document.lineCount()
                                   ? document.lineStart(definition.lastLine + 1)
                                   : text.size();
        std::string laidOut;
        if (!holdsUnsavedText(document, macros, definition))
            laidOut = layOut(std::string_view(text).substr(from, to - from), layout, compile, eol);
        if (!laidOut.empty()) laidOut = restoreLabels(laidOut, document, macros, definition);
        if (laidOut.empty()) {
            ++result.keptAsWritten;
            continue;
        }
        // The last line of the document may have no line end; keep it so.
        if (to == text.size() && (text.empty() || text.back() != '\n'))
            laidOut.resize(laidOut.size() - eol.size());
        out.append(text, copied, from - copied);
        out.append(laidOut);
        copied = to;
    }
    out.append(text, copied, std::string::npos);
    const CompileResult check = compileText(out, compile);
    if (check.binary != whole.binary || !check.ok) {
        result.refusal =
            "The macros were not formatted: the laid-out text would compile to different bytes.";
        return result;
    }
    result.formatted = true;
    result.text = std::move(out);
    return result;
}

}  // namespace olvx::lsp
