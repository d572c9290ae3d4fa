// Line index and position arithmetic of an open document.
#include "document.h"

#include <algorithm>

namespace olvx::lsp {
namespace {

/// Length in bytes of the UTF-8 sequence that begins with `lead`, 1 for a byte that cannot
/// begin one (so that any byte sequence is walked one step at a time).
std::size_t sequenceLength(unsigned char lead) {
    // Covers ASCII and also the continuation bytes 0x80 to 0xBF, so a stray one counts as a
    // character of its own.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

}  // namespace

Document::Document(std::string text, PositionEncoding encoding)
    : text_(std::move(text)), encoding_(encoding) {
    indexLines();
}

void Document::setText(std::string text) {
    text_ = std::move(text);
    indexLines();
}

void Document::indexLines() {
    lineStarts_.clear();
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    }
}

// The view points into text_, so it must not be kept across replace or setText.
std::string_view Document::line(std::size_t line) const {
    if (line >= lineStarts_.size()) return {};
    const std::size_t start = lineStarts_[line];
    std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 1 : text_.size();
    // A carriage return that ends the text without a line feed stays in the line. The test against
    // start keeps an empty line from looking at the byte before it.
    if (end > start && end < text_.size() && text_[end] == '\n' && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(start, end - start);
}

std::size_t Document::offsetAt(Position position) const {
    if (position.line < 0) return 0;
    if (static_cast<unsigned long long>(position.line) >= lineStarts_.size()) return text_.size();
    const auto lineIndex = static_cast<std::size_t>(position.line);
    const std::string_view content = line(lineIndex);
    const std::size_t start = lineStarts_[lineIndex];
    if (position.character <= 0) return start;
    long long units = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        // Capping the length at the bytes left keeps a sequence cut off by the line's end from
        // carrying i past it.
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(content[i])), content.size() - i);
        const long long width = encoding_ == PositionEncoding::Utf8 ? static_cast<long long>(length)
                                                                    : (length == 4 ? 2 : 1);
        // In UTF-16, with one four-byte character after "a", character 2 falls inside its two
        // units: 1 + 2 exceeds 2, so the walk stops at byte 1.
        if (units + width > position.character) break;
        units += width;
        i += length;
    }
    return start + i;
}

Position Document::positionAt(std::size_t line, std::size_t byteInLine) const {
    if (lineStarts_.empty()) return {};
    line = std::min(line, lineStarts_.size() - 1);
    const std::string_view content = this->line(line);
    byteInLine = std::min(byteInLine, content.size());
    if (encoding_ == PositionEncoding::Utf8)
        return {static_cast<long long>(line), static_cast<long long>(byteInLine)};
    // A byte inside a sequence counts the whole sequence, so this rounds up where offsetAt rounds
    // down: byte 3 of that same line gives character 3.
    long long units = 0;
    std::size_t i = 0;
    while (i < byteInLine) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(content[i]));
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return {static_cast<long long>(line), units};
}

void Document::replace(Position start, Position end, std::string_view text) {
    // Both offsets are taken before the text changes, while lineStarts_ still describes it;
    // reversed ends are swapped so that the length cannot wrap around.
    std::size_t from = offsetAt(start);
    std::size_t to = offsetAt(end);
    if (to < from) std::swap(from, to);
    text_.replace(from, to - from, text);
    indexLines();
}

}  // namespace olvx::lsp
