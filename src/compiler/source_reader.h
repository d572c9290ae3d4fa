// The source reader: the text macro file cut into numbered lines, and lines
// cut into key-spec tokens and body tokens.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/run_context.h"

namespace olvx {

/// The most bytes one line holds, its line feed included: a line of 1,000 characters is read
/// whole, a longer one is cut after this many bytes and the rest read as further lines.
inline constexpr std::int16_t kMaxLineLength = 1001;
/// The column that the warning about a cut line names.
inline constexpr std::uint16_t kTruncationColumn = 1000;

inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kEndMark = 26;  ///< Ctrl-Z

/// What a byte is to the tokenizer, by its unsigned value.
enum class CharClass : std::uint8_t { Blank, Word, LineFeed, EndMark, Other };

/// The class of `byte`: blanks are 0, TAB, 11, 12, CR, space and 255; word characters are
/// letters, digits and # : @ \ ^ _.
CharClass charClass(std::uint8_t byte);

/// Reads the text macro file once, from start to end, through ctx.stream. Holds the current
/// line in a fixed buffer and the last token in another; nothing is allocated while reading.
/// Advances ctx.settings.currentLine per line read and sets currentColumn to the column of
/// each token cut.
class SourceReader {
  public:
    explicit SourceReader(RunContext& ctx) : ctx_(ctx) {}
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    /// Prepares a fresh reading of the file that ctx.stream was tied to with beginReading: no
    /// line read yet, no end of input, no continuation.
    void startSource();

    /// Reads the next line (at most kMaxLineLength bytes) into the line buffer, trims trailing
    /// blanks, line feeds and end marks, and sets the scan position to its first character.
    /// Reports "Possible truncation of line." when a line is cut, and a read failure through
    /// checkIo. Reads nothing, leaving an empty line, while runIsGood is clear.
    void readSourceLine();

    /// Moves the scan position one on; past the end of the line the current character is a
    /// blank.
    void advanceChar();

    /// True when the last line of the file has been read and nothing of it is left.
    bool atEndOfInput() const { return endOfInput_ && scanIndex_ >= lineLength_; }

    /// Cuts the next token, reading the next line first when the current one is used up. In
    /// word mode a body token: a run of word characters, or one other character alone. Else a
    /// key-spec token: a run of non-blank characters. The token is empty at the end of the
    /// input and for an empty line, and currentColumn then keeps the column of the token
    /// before. Leaves the current character on the first character after the token.
    void nextToken(bool wordMode);

    /// Moves the scan position back to the column of the last token cut, so that the next
    /// nextToken cuts it again.
    void rewindToColumn();

    /// The reading of the current line met the end of the file.
    bool endOfInput() const { return endOfInput_; }

    /// A read of the file failed, so that part of the text was never seen.
    bool readFailed() const { return readFailed_; }

    /// True once a line has been read since startSource.
    bool hasLine() const { return hasLine_; }

    /// The last token cut.
    std::string_view token() const {
        return std::string_view(token_.data(), static_cast<std::size_t>(tokenLength_));
    }
    /// The last token cut, for rewriting in place.
    std::span<char> tokenBytes() {
        return std::span<char>(token_.data(), static_cast<std::size_t>(tokenLength_));
    }

    std::uint8_t currentChar() const { return currentChar_; }
    std::int16_t scanIndex() const { return scanIndex_; }
    std::int16_t lineLength() const { return lineLength_; }
    /// The current line ends with '&'.
    bool continues() const { return continues_; }
    /// The line before the current one ended with '&'.
    bool continued() const { return continued_; }
    /// The characters of the current line, after trimming.
    std::string_view line() const {
        return std::string_view(reinterpret_cast<const char*>(line_.data()),
                                static_cast<std::size_t>(lineLength_));
    }

    RunContext& context() { return ctx_; }

  private:
    std::uint8_t charAt(std::int16_t index) const {
        return index >= 0 && index < lineLength_ ? line_[static_cast<std::size_t>(index)]
                                                 : std::uint8_t{' '};
    }

    RunContext& ctx_;
    /// The line and the blank that follows it.
    std::array<std::uint8_t, kMaxLineLength + 1> line_{};
    std::int16_t lineLength_ = 0;
    std::int16_t scanIndex_ = 0;
    std::uint8_t currentChar_ = ' ';
    bool endOfInput_ = false;
    bool continues_ = false;
    bool continued_ = false;
    bool hasLine_ = false;
    bool readFailed_ = false;
    /// A token is at most a whole line; one more byte keeps it terminated.
    std::array<char, kMaxLineLength + 1> token_{};
    std::int16_t tokenLength_ = 0;
};

}  // namespace olvx
