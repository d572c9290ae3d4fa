// The line model of text output: the column of the next character, indent
// padding, and line breaks that keep items within the chosen width.
//
// The current line and column are the run's text position, ctx.settings.currentLine and
// ctx.settings.currentColumn; the layout moves them as it writes, so that warnings carry the
// place in the text being written. Everything goes to the text file through ctx.stream, and
// every write is followed by the write check (checkIo for writing).
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_context.h"

namespace olvx {

/// The widest line a text output run lays out; a wider /W works as this.
inline constexpr std::int16_t kMaxLineWidth = 1000;
/// The pad column that an /I outside 1 to kMaxPadColumn + 1 gives.
inline constexpr std::int16_t kFallbackPadColumn = 13;
inline constexpr std::int16_t kMaxPadColumn = 59;
/// Room kept at the end of a line for the continuation mark " &".
inline constexpr std::int16_t kContinuationRoom = 2;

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
    /// A string has been opened on the output and not yet closed by its writer. A line break
    /// closes it on the old line and opens it again on the new one, and leaves the flag set.
    bool stringOpen = false;
};

/// Turns the switch values into the layout's working values, once per run: the pad column is
/// indent - 1, or kFallbackPadColumn when that lies outside 0 to kMaxPadColumn; a width above
/// kMaxLineWidth becomes kMaxLineWidth (nothing bounds it from below). The normalised width and
/// the pad column replace settings.lineWidth and settings.indent.
void normaliseLayout(Settings& settings, OutputLayout& layout);

/// Writes `text` as it stands and advances the column by its length, with the write check,
/// whatever runIsGood says: for the key part and the pieces of strings and character codes.
void writeRaw(RunContext& ctx, std::string_view text);

/// Writes one item, a blank and `text`, when runIsGood is set; advances the column by the
/// text's length plus one either way.
void writeItem(RunContext& ctx, std::string_view text);

/// Writes the quote character and advances the column by one. Leaves stringOpen alone.
void writeQuote(RunContext& ctx, const OutputLayout& layout);

/// Fills the line with blanks up to the pad column when the column is below it and runIsGood is
/// set; otherwise writes nothing.
void padToIndent(RunContext& ctx, const OutputLayout& layout);

/// Called before an item of `length` characters (its leading blank included) is written: breaks
/// the line unless the item fits, or unless the line holds nothing yet but its key part or
/// indent (so that an item too long for any line still goes somewhere). Writes nothing when it
/// does not break.
void breakIfNoRoom(RunContext& ctx, OutputLayout& layout, std::int16_t length);

}  // namespace olvx
