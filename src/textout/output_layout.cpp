// The line model of text output.
#include "textout/output_layout.h"

#include <algorithm>
#include <array>

namespace olvx {
namespace {

constexpr char kBlank = ' ';
// Two columns, for which normaliseLayout holds back room in the usable width.
constexpr std::string_view kContinuationMark = " &";

/// The column as the signed 16-bit number that the fit test compares.
std::int16_t column(const TextOutput& out) {
    return static_cast<std::int16_t>(out.at.column);
}

// The column wraps at 16 bits.
void advanceColumn(TextOutput& out, std::size_t count) {
    out.at.column = static_cast<std::uint16_t>(out.at.column + count);
}

}  // namespace

OutputLayout normaliseLayout(const LayoutOptions& options) {
    // An indent of 9 gives pad column 8. An indent of 0 gives -1 and takes the fallback, as does
    // one that is too large; an indent of 1 gives 0, which means no padding.
    std::int16_t pad = static_cast<std::int16_t>(options.indent - 1);
    if (pad < 0 || pad > kMaxPadColumn) pad = kFallbackPadColumn;
    // Only the upper end is limited: zero and negative widths pass through.
    const std::int16_t width =
        std::min(options.lineWidth, options.utf8 ? kMaxUtf8LineWidth : kMaxLineWidth);

    OutputLayout layout;
    layout.padColumn = pad;
    layout.usableWidth =
        options.continuation ? static_cast<std::int16_t>(width - kContinuationRoom) : width;
    layout.continuation = options.continuation;
    layout.quote = options.doubleQuotes ? '"' : '\'';
    layout.mixedCase = options.mixedCase;
    layout.underscores = options.underscores;
    layout.utf8 = options.utf8;
    layout.lfLineEnds = options.lfLineEnds;
    // This field is state of the run rather than an option; breakLine reads it to carry a string
    // across lines.
    layout.stringOpen = false;
    return layout;
}

/// Hands `text` to the sink, with the write check.
void pass(TextOutput& out, std::string_view text) {
    if (!text.empty() && !out.sink.write(text))
        out.reporter.failure(DiagnosticCode::WriteFailed, kWriteFailedMessage);
}

void flushLine(TextOutput& out) {
    const std::size_t length = out.lineLength;
    // Cleared before the write, so that a failed write does not leave bytes to be handed over
    // again.
    out.lineLength = 0;
    pass(out, std::string_view(out.line.data(), length));
}

// Flushing first keeps the bytes in order. Text larger than the buffer goes straight to the sink;
// other text becomes the new buffer content.
void writeLong(TextOutput& out, std::string_view text) {
    flushLine(out);
    if (text.size() > out.line.size()) {
        pass(out, text);
        return;
    }
    std::memcpy(out.line.data(), text.data(), text.size());
    out.lineLength = text.size();
}

// The column moves even when the run has failed and nothing is written. "Jump" moves it by 5, its
// blank included.
void writeItem(TextOutput& out, std::string_view text) {
    if (out.reporter.runIsGood()) {
        writeByte(out, kBlank);
        writeChecked(out, text);
    }
    advanceColumn(out, text.size() + 1);
}

void padToIndent(TextOutput& out) {
    const std::int16_t current = column(out);
    const std::int16_t padColumn = out.layout.padColumn;
    if (current >= padColumn || !out.reporter.runIsGood()) return;

    // At most kMaxPadColumn blanks: one write does them all.
    static constexpr std::array<char, kMaxPadColumn + 1> kBlanks = [] {
        std::array<char, kMaxPadColumn + 1> blanks{};
        blanks.fill(kBlank);
        return blanks;
    }();
    // The column can read as negative after passing 32767, so the count is capped at the size of
    // the array.
    const auto count = std::min(static_cast<std::size_t>(padColumn - current), kBlanks.size());
    writeChecked(out, std::string_view(kBlanks.data(), count));
    out.at.column = static_cast<std::uint16_t>(padColumn);
}

// The columns are given separately because a character may take more bytes than columns in UTF-8.
void writeCharacters(TextOutput& out, std::string_view text, std::size_t columns) {
    writeChecked(out, text);
    advanceColumn(out, columns);
}

// Leaves the column alone; breakLine resets it.
void writeLineEnd(TextOutput& out) {
    writeChecked(out, lineEndText(out.layout.lfLineEnds));
    flushLine(out);
    out.at.line = static_cast<std::uint16_t>(out.at.line + 1);
}

void breakLine(TextOutput& out) {
    const OutputLayout& layout = out.layout;
    // stringOpen stays set across the break, which tells the second check to reopen the string.
    if (layout.stringOpen) writeQuote(out);
    if (layout.continuation) writeChecked(out, kContinuationMark);
    writeLineEnd(out);
    out.at.column = 1;
    padToIndent(out);
    if (layout.stringOpen) {
        writeByte(out, kBlank);
        // Counts the blank only.
        advanceColumn(out, 1);
        writeQuote(out);
    }
}

}  // namespace olvx
