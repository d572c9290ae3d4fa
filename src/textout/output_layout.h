// The line model of text output: the layout options, the column of the next
// character, indent padding, and line breaks that keep items within the width.
//
// The writer's place in the text it writes (line and column) moves with every write, so that
// warnings carry the place in that text. The writes build each line in place, and the text sink
// takes the line whole at its end, before a message, and at the end of the text. Every write
// to the sink is checked: a failed write is reported once, as "Error writing output file", and
// stops the run.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "diag/reporter.h"
#include "olvx/defaults.h"
#include "textout/text_sink.h"

namespace olvx {

/// The switches of the text layout: /W, /I, /C, /Q, /U and /M.
struct LayoutOptions {
    std::int16_t lineWidth = kDefaultLineWidth;
    std::int16_t indent = kDefaultIndent;
    bool continuation = kDefaultContinuationMarks;
    bool doubleQuotes = kDefaultDoubleQuotes;
    bool underscores = kDefaultUnderscores;
    bool mixedCase = kDefaultMixedCase;
    /// Characters 127 to 255 in strings are written as the UTF-8 form of their code page 437
    /// glyphs (--utf8); each still counts as one column, and lines hold at most
    /// kMaxUtf8LineWidth of them.
    bool utf8 = false;
    /// Lines end with LF alone (--eol=lf), not CR LF.
    bool lfLineEnds = false;
};

/// The line end of written text: CR LF, or LF alone with `lfLineEnds`.
constexpr std::string_view lineEndText(bool lfLineEnds) {
    return lfLineEnds ? std::string_view("\n") : std::string_view("\r\n");
}

/// The widest line a text output run lays out; a wider /W works as this.
inline constexpr std::int16_t kMaxLineWidth = 1000;
/// The widest line with utf8: 333 characters of at most three UTF-8 bytes each, and CR LF, fill
/// the 1,001 bytes that the compiler reads as one line.
inline constexpr std::int16_t kMaxUtf8LineWidth = 333;
/// The pad column that an /I outside 1 to kMaxPadColumn + 1 gives.
inline constexpr std::int16_t kFallbackPadColumn = 13;
inline constexpr std::int16_t kMaxPadColumn = 59;
/// Room kept at the end of a line for the continuation mark " &".
inline constexpr std::int16_t kContinuationRoom = 2;

/// Room for a line being built: the widest line (kMaxLineWidth characters, or kMaxUtf8LineWidth
/// of up to three bytes each), an item that runs past it, a continuation mark and the line end.
/// Anything longer goes to the sink in pieces.
inline constexpr std::size_t kLineBufferSize = 4096;

/// The working values of one text output run's layout.
struct OutputLayout {
    /// The bound of the fit test: the line width, less the room of a continuation mark.
    std::int16_t usableWidth = 80;
    /// padToIndent fills a line with blanks up to here; a continuation line's first item's
    /// text thus begins in column padColumn + 1, the column that /I names.
    std::int16_t padColumn = 8;
    /// Broken lines end with a blank and '&'.
    bool continuation = false;
    /// The character that opens and closes strings: '"', or '\'' with /Q-.
    char quote = '"';
    /// Generated labels are "Label3:" rather than "label3:", and "Label_3:" with underscores.
    bool mixedCase = true;
    bool underscores = false;
    bool utf8 = false;        ///< see LayoutOptions
    bool lfLineEnds = false;  ///< see LayoutOptions
    /// A string has been opened on the output and not yet closed by its writer. A line break
    /// closes it on the old line and opens it again on the new one, and leaves the flag set.
    bool stringOpen = false;
};

/// Turns the switch values into the layout's working values, once per run: the pad column is
/// indent - 1, or kFallbackPadColumn when that lies outside 0 to kMaxPadColumn; a width above
/// kMaxLineWidth becomes kMaxLineWidth (nothing bounds it from below).
OutputLayout normaliseLayout(const LayoutOptions& options);

/// The text being written: its layout, the place of the next character, the sink and the
/// reporter.
struct TextOutput {
    TextOutput(TextSink& textSink, Reporter& textReporter, const OutputLayout& textLayout)
        : sink(textSink), reporter(textReporter), layout(textLayout) {}

    TextSink& sink;
    Reporter& reporter;
    OutputLayout layout;
    Position at{1, 1};
    /// The text written and not yet handed to the sink: the line being built.
    std::array<char, kLineBufferSize> line{};
    std::size_t lineLength = 0;
};

/// Hands what has been written to the sink, with the write check. The text's writer calls it
/// at the end of the text, and the writes do at each line's end.
void flushLine(TextOutput& out);

/// For writeChecked: a text that does not fit in what is left of the line's room.
void writeLong(TextOutput& out, std::string_view text);

/// Writes `text` with the write check, leaving the column alone.
inline void writeChecked(TextOutput& out, std::string_view text) {
    if (text.size() > out.line.size() - out.lineLength) {
        writeLong(out, text);
        return;
    }
    std::memcpy(out.line.data() + out.lineLength, text.data(), text.size());
    out.lineLength += text.size();
}

/// Writes one character with the write check, leaving the column alone.
inline void writeByte(TextOutput& out, char c) {
    if (out.lineLength == out.line.size()) flushLine(out);
    out.line[out.lineLength++] = c;
}

/// Writes `text` as it stands and advances the column by its length, with the write check,
/// whatever the run's state: for the key part and the pieces of strings and character codes.
inline void writeRaw(TextOutput& out, std::string_view text) {
    writeChecked(out, text);
    out.at.column = static_cast<std::uint16_t>(out.at.column + text.size());
}

/// Writes `text`, which shows as `columns` characters, and advances the column by that many,
/// with the write check: for characters whose UTF-8 form is longer than one byte.
void writeCharacters(TextOutput& out, std::string_view text, std::size_t columns);

/// Writes one item, a blank and `text`, while the run is good; advances the column by the
/// text's length plus one either way.
void writeItem(TextOutput& out, std::string_view text);

/// Writes the quote character and advances the column by one. Leaves stringOpen alone.
inline void writeQuote(TextOutput& out) {
    writeByte(out, out.layout.quote);
    out.at.column = static_cast<std::uint16_t>(out.at.column + 1);
}

/// Fills the line with blanks up to the pad column when the column is below it and the run is
/// good; otherwise writes nothing.
void padToIndent(TextOutput& out);

/// Ends the line with CR LF (LF alone with lfLineEnds), hands it to the sink and goes on to the
/// next line's number.
void writeLineEnd(TextOutput& out);

/// Called before an item of `length` characters (its leading blank included) is written: breaks
/// the line unless the item fits, or unless the line holds nothing yet but its key part or
/// indent (so that an item too long for any line still goes somewhere). Writes nothing when it
/// does not break.
void breakLine(TextOutput& out);
inline void breakIfNoRoom(TextOutput& out, std::int16_t length) {
    const int current = static_cast<std::int16_t>(out.at.column);
    if (current + length <= out.layout.usableWidth) return;
    if (current <= out.layout.padColumn) return;
    breakLine(out);
}

}  // namespace olvx
