// Places the compiler's messages on the tokens they concern.
#include "diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace olvx::lsp {
namespace {

/// Past this many bytes the size of macros that do not fit is only given as "at least".
constexpr std::size_t kCountLimit = 16 * kMaxBinaryFileSize;

/// The byte range within the line of a message at `byte` that ends before `endByte` (when the
/// message is about one token) or is about the token at `byte`.
std::pair<std::size_t, std::size_t> extentAt(const Document& document, const MacroText& macros,
                                             std::size_t lineIndex, std::size_t byte,
                                             std::size_t endByte, DiagnosticCode code) {
    const std::size_t lineLength = document.line(lineIndex).size();
    if (code == DiagnosticCode::UnclosedString) {
        // The string from its opening quote to the end of its line.
        for (long i = macros.tokenBefore(lineIndex + 1, 0); i >= 0; --i) {
            const Token& token = macros.tokens[static_cast<std::size_t>(i)];
            if (token.line != lineIndex) break;
            if (token.kind == ScanKind::String && token.unclosed) return {token.begin, token.end};
        }
    }
    if (code == DiagnosticCode::TwoKeyMacro) {
        // About the whole key spec.
        const std::size_t keyEnd = macros.keySpecEnd(document, lineIndex);
        if (keyEnd != std::string_view::npos && byte == 0) return {0, keyEnd};
    }
    if (endByte > byte) return {std::min(byte, lineLength), std::min(endByte, lineLength)};
    const long index = macros.tokenAt(lineIndex, byte);
    if (index < 0) {
        const std::size_t at = std::min(byte, lineLength);
        return {at > 0 && at == lineLength ? at - 1 : at, std::min(at + 1, lineLength)};
    }
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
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
            for (std::size_t start = 0; start < bytes; start += kMaxTextLineLength)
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
        PlacedDiagnostic placed{{}, diagnostic.severity, diagnostic.code, diagnostic.message};
        std::size_t line = 0;
        std::size_t byte = 0;
        if (lines.locate(diagnostic.line, diagnostic.column, line, byte)) {
            std::size_t endByte = 0;
            if (diagnostic.endColumn > diagnostic.column)
                endByte = byte + static_cast<std::size_t>(diagnostic.endColumn - diagnostic.column);
            const auto [begin, end] =
                extentAt(document, macros, line, byte, endByte, diagnostic.code);
            placed.range = {document.positionAt(line, begin), document.positionAt(line, end)};
        }
        if (diagnostic.code == DiagnosticCode::MacroTooLong) overflow = true;
        analysis.diagnostics.push_back(std::move(placed));
    }
    if (overflow) {
        bool atLeast = false;
        analysis.neededSize = neededBinarySize(document, macros, atLeast, options);
        analysis.tooLarge = analysis.neededSize > kMaxBinaryFileSize || atLeast;
        analysis.neededAtLeast = atLeast;
    }
    return analysis;
}

std::size_t neededBinarySize(const Document& document, const MacroText& macros, bool& atLeast,
                             const CompileOptions& options) {
    atLeast = false;
    std::size_t total = kBinaryHeaderSize;
    CompileOptions one = options;
    one.warningLimit = std::numeric_limits<std::int16_t>::max();  // every warning kept
    one.appendTo.clear();
    const std::string& text = document.text();
    for (std::size_t i = 0; i < macros.definitions.size(); ++i) {
        const std::size_t from = document.lineStart(macros.definitions[i].firstLine);
        const std::size_t to = i + 1 < macros.definitions.size()
                                   ? document.lineStart(macros.definitions[i + 1].firstLine)
                                   : text.size();
        const CompileResult compiled =
            compileText(std::string_view(text).substr(from, to - from), one);
        if (compiled.binary.size() > kBinaryHeaderSize)
            total += compiled.binary.size() - kBinaryHeaderSize;
        for (const Diagnostic& d : compiled.diagnostics) {
            if (d.code == DiagnosticCode::MacroTooLong) atLeast = true;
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
