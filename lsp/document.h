// One open text document: its bytes, its lines, and the editor's positions within it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace olvx::lsp {

/// How a position's character counts: the protocol's default is UTF-16 code units.
enum class PositionEncoding { Utf16, Utf8 };

/// A zero-based line and character, as the protocol writes it.
struct Position {
    long long line = 0;
    long long character = 0;
    bool operator==(const Position&) const = default;
};

struct Range {
    Position start;
    Position end;
    bool operator==(const Range&) const = default;
};

/// The text of a document with its line starts. Only a line feed ends a line (a carriage return
/// before it is an ordinary character of the line, as the macro language reads it).
class Document {
  public:
    explicit Document(std::string text = {}, PositionEncoding encoding = PositionEncoding::Utf16);

    const std::string& text() const { return text_; }
    std::size_t lineCount() const { return lineStarts_.size(); }
    /// The bytes of line `line` without its line feed (and without a CR before the line feed).
    std::string_view line(std::size_t line) const;
    /// Byte offset of the start of `line` in the text.
    std::size_t lineStart(std::size_t line) const { return lineStarts_[line]; }

    /// The byte offset that `position` names. Positions past the end of a line stand at its end,
    /// lines past the last at the end of the text; a position inside a character stands before it.
    std::size_t offsetAt(Position position) const;
    /// The position of byte `offset` of line `line` (clamped to the line).
    Position positionAt(std::size_t line, std::size_t byteInLine) const;

    /// Replaces the bytes between `start` and `end` (each clamped as offsetAt does) by `text`.
    void replace(Position start, Position end, std::string_view text);
    /// Replaces the whole text.
    void setText(std::string text);

  private:
    void indexLines();

    std::string text_;
    std::vector<std::size_t> lineStarts_;
    PositionEncoding encoding_;
};

}  // namespace olvx::lsp
