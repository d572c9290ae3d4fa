// Places the compiler's messages on the tokens they concern.
#include "diagnostics.h"

#include <algorithm>
#include <string_view>

namespace olvx::lsp {
namespace {

/// The reader takes at most this many bytes of a line at once, its line feed included.
constexpr std::size_t kReaderLineBytes = 1001;
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kCountLimit = 16 * kMaxBinarySize;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// The byte range within the line that a message at `byte` covers.
std::pair<std::size_t, std::size_t> extentAt(const MacroText& macros, std::string_view line,
                                             std::size_t lineIndex, std::size_t byte,
                                             std::string_view message) {
    const std::size_t n = line.size();
    if (startsWith(message, "Quoted string not closed")) {
        // The string from its opening quote to the end of its line.
        for (long i = macros.tokenBefore(lineIndex + 1, 0); i >= 0; --i) {
            const Token& token = macros.tokens[static_cast<std::size_t>(i)];
            if (token.line != lineIndex) break;
            if (token.kind == TokenKind::String && token.unclosed) return {token.begin, token.end};
        }
        const std::size_t end = std::min(byte, n);
        return {end > 0 ? end - 1 : 0, end};
    }
    const long index = macros.tokenAt(lineIndex, byte);
    if (index < 0) return {std::min(byte, n), std::min(byte + 1, n)};
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    if (token.kind == TokenKind::KeySpec && startsWith(message, "Unknown key")) {
        std::size_t end = byte;
        while (end < token.end && line[end] != '_') ++end;
        return {byte, std::max(end, byte + 1)};
    }
    if (token.kind == TokenKind::KeySpec || token.kind == TokenKind::String)
        return {byte, token.end};
    return {token.begin, token.end};
}

}  // namespace

ReaderLines::ReaderLines(const Document& document) {
    const std::string& text = document.text();
    std::size_t lineStart = 0;
    for (std::size_t line = 0; line < document.lineCount(); ++line) {
        const std::size_t next =
            line + 1 < document.lineCount() ? document.lineStart(line + 1) : text.size();
        // Bytes of the physical line, its line feed included.
        const std::size_t bytes = next - lineStart;
        if (bytes == 0) {
            pieces_.push_back({line, 0});  // the empty line the end of the text leaves
        } else {
            for (std::size_t start = 0; start < bytes; start += kReaderLineBytes)
                pieces_.push_back({line, start});
        }
        lineStart = next;
    }
}

bool ReaderLines::locate(int line, int column, std::size_t& documentLine,
                         std::size_t& byteInLine) const {
    if (line < 1 || static_cast<std::size_t>(line) > pieces_.size()) return false;
    const Piece& piece = pieces_[static_cast<std::size_t>(line) - 1];
    documentLine = piece.line;
    byteInLine = piece.start + static_cast<std::size_t>(std::max(column, 1) - 1);
    return true;
}

Analysis analyze(const Document& document, const MacroText& macros, const CompileOptions& options) {
    Analysis analysis;
    const CompileResult result = compileText(document.text(), options);
    const ReaderLines lines(document);
    bool overflow = false;
    for (const Diagnostic& diagnostic : result.diagnostics) {
        PlacedDiagnostic placed{{}, diagnostic.severity, diagnostic.message};
        std::size_t line = 0;
        std::size_t byte = 0;
        if (lines.locate(diagnostic.line, diagnostic.column, line, byte)) {
            const std::string_view content = document.line(line);
            const auto [begin, end] = extentAt(macros, content, line, byte, diagnostic.message);
            placed.range = {document.positionAt(line, begin), document.positionAt(line, end)};
        }
        if (diagnostic.message == "Macro too long!") overflow = true;
        analysis.diagnostics.push_back(std::move(placed));
    }
    if (overflow) {
        bool atLeast = false;
        analysis.neededSize = neededBinarySize(document, macros, atLeast);
        analysis.tooLarge = analysis.neededSize > kMaxBinarySize || atLeast;
        analysis.neededAtLeast = atLeast;
    }
    return analysis;
}

std::size_t neededBinarySize(const Document& document, const MacroText& macros, bool& atLeast) {
    atLeast = false;
    std::size_t total = kHeaderSize;
    CompileOptions options;
    options.warningLimit = 32767;
    const std::string& text = document.text();
    for (std::size_t i = 0; i < macros.definitions.size(); ++i) {
        const std::size_t from = document.lineStart(macros.definitions[i].firstLine);
        const std::size_t to = i + 1 < macros.definitions.size()
                                   ? document.lineStart(macros.definitions[i + 1].firstLine)
                                   : text.size();
        const CompileResult one =
            compileText(std::string_view(text).substr(from, to - from), options);
        if (one.binary.size() > kHeaderSize) total += one.binary.size() - kHeaderSize;
        for (const Diagnostic& d : one.diagnostics) {
            if (d.message == "Macro too long!") atLeast = true;
        }
        // Far past the limit the exact figure no longer matters, and a huge text would take long.
        if (total > kCountLimit && i + 1 < macros.definitions.size()) {
            atLeast = true;
            break;
        }
    }
    return total;
}

}  // namespace olvx::lsp
