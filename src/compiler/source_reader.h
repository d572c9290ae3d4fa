// The source reader: the text macro file, read a block at a time from a block
// source, cut into numbered lines, and lines cut into typed tokens.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "compiler/block_source.h"
#include "compiler/line_scan.h"
#include "diag/reporter.h"

namespace olvx {

/// The most bytes one line holds, its line feed included: a line of 1,000 characters is read
/// whole, a longer one is cut after this many bytes and the rest read as further lines.
inline constexpr std::int16_t kMaxLineLength = 1001;
/// The column that the warning about a cut line names.
inline constexpr std::uint16_t kTruncationColumn = 1000;

/// The class of `byte`: blanks are 0, TAB, 11, 12, CR, space and 255; word characters are
/// letters, digits and # : @ \ ^ _.
CharClass charClass(std::uint8_t byte);

/// What a token is, by its first character.
enum class TokenKind : std::uint8_t {
    None,     ///< no token: the end of the input, or an empty line
    Word,     ///< a run of word characters (or, for a key spec, of non-blanks)
    Quote,    ///< '"' or '\'': a string follows, read with readString
    Comment,  ///< '*': the rest of the line is a comment
    Other,    ///< any other character, alone
};

namespace detail {

constexpr TokenKind kindOf(std::uint8_t first, bool wordMode) {
    switch (first) {
        case '"':
        case '\'':
            return TokenKind::Quote;
        case '*':
            return TokenKind::Comment;
        default:
            break;
    }
    if (!wordMode) return TokenKind::Word;
    return line_scan::kCharClasses[first] == CharClass::Word ? TokenKind::Word : TokenKind::Other;
}

/// The kind of a token by its first byte, in key-spec mode (row 0) and word mode (row 1).
constexpr std::array<std::array<TokenKind, 256>, 2> buildTokenKinds() {
    std::array<std::array<TokenKind, 256>, 2> kinds{};
    for (int b = 0; b < 256; ++b) {
        kinds[0][static_cast<std::size_t>(b)] = kindOf(static_cast<std::uint8_t>(b), false);
        kinds[1][static_cast<std::size_t>(b)] = kindOf(static_cast<std::uint8_t>(b), true);
    }
    return kinds;
}

inline constexpr std::array<std::array<TokenKind, 256>, 2> kTokenKinds = buildTokenKinds();

}  // namespace detail

struct Token {
    TokenKind kind = TokenKind::None;
    std::string_view text;
    /// Where the token stands. An empty token keeps the column of the token before it.
    Position at;
};

/// Reads the text once, from start to end. Holds the current line in a fixed buffer, over which
/// tokens are cut without a copy; nothing is allocated while reading. Read failures and cut
/// lines are reported through the reporter.
class SourceReader {
  public:
    SourceReader(BlockSource& source, Reporter& reporter) : source_(source), reporter_(reporter) {}
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    /// Prepares a fresh reading from the start of the source: line 0, no line read yet, no end
    /// of input, no continuation.
    void startSource();

    /// Reads the next line (at most kMaxLineLength bytes), trims trailing blanks, line feeds and
    /// end marks, and goes to its first character; the rest of the line before is dropped.
    /// Reports "Possible truncation of line." when a line is cut, and "Error reading input file"
    /// when the source fails. Reads nothing, leaving an empty line, once the run has stopped.
    void readSourceLine();

    /// With the current line empty and read, reads on over the empty lines after it that the
    /// block holds with a byte after them, as readSourceLine would read each: a run of empty
    /// lines at a few instructions a line. Stops before any other line.
    void passEmptyLines();

    /// True when the last line of the text has been read and its tokens are used up: nothing is
    /// left to read. (onLastLine says only that the current line is the last.)
    bool textUsedUp() const { return lastLineRead_ && scanIndex_ >= lineLength_; }

    /// Cuts the next token, reading the next line first when the current one is used up. In
    /// word mode a body token: a run of word characters, or one other character alone. Else a
    /// key-spec token: a run of non-blank characters. The token is empty at the end of the input
    /// and for an empty line. Leaves the scan on the first character after the token. The
    /// token's text is a view of the line, valid until the next line is read.
    Token nextToken(bool wordMode) {
        if (scanIndex_ >= lineLength_) readSourceLine();
        return cutToken(wordMode);
    }
    /// nextToken(false), quicker for the usual key spec: a token in column 1 of a line whose
    /// scan has not moved.
    Token nextKeySpecToken() {
        const std::uint8_t first = line_[0];
        if (scanIndex_ != 0 || lineLength_ == 0 ||
            line_scan::kCharClasses[first] == CharClass::Blank)
            return nextToken(false);
        const std::size_t at = line_scan::endOfNonBlanks(line_.data(), 1);
        column_ = 1;
        scanIndex_ = static_cast<std::int16_t>(at);
        currentChar_ = line_[at];
        return Token{detail::kTokenKinds[0][first],
                     std::string_view(reinterpret_cast<const char*>(line_.data()), at), position()};
    }
    /// nextToken without reading a line first: the token is cut from the current line, or is
    /// empty when that line is used up. Inline, as the token goes back in registers then.
    Token cutToken(bool wordMode) {
        if (textUsedUp() || scanIndex_ >= lineLength_)
            return Token{TokenKind::None, {}, position()};

        // The blank after the line stops every run below, and a non-blank stands before the end
        // of the line, since lines carry no trailing blanks.
        const std::uint8_t* line = line_.data();
        std::size_t at = line_scan::endOfBlanks(line, static_cast<std::size_t>(scanIndex_));
        const std::size_t start = at;
        const std::uint8_t first = line[at++];
        if (!wordMode) {
            at = line_scan::endOfNonBlanks(line, at);
        } else if (line_scan::kCharClasses[first] == CharClass::Word) {
            at = line_scan::endOfWord(line, at);
        }
        column_ = static_cast<std::uint16_t>(start + 1);
        scanIndex_ = static_cast<std::int16_t>(at);
        currentChar_ = line[at];
        const std::string_view text(reinterpret_cast<const char*>(line + start), at - start);
        return Token{detail::kTokenKinds[wordMode ? 1 : 0][first], text, position()};
    }

    /// For a caller that takes words off the line itself: the line (followed by its blank and
    /// kTokenReadAhead bytes that may be read), its length and the scan.
    const std::uint8_t* lineBytes() const { return line_.data(); }
    std::size_t lineSize() const { return static_cast<std::size_t>(lineLength_); }
    std::size_t scanIndex() const { return static_cast<std::size_t>(scanIndex_); }
    /// Puts the scan at `at`, after tokens that the caller took itself, the last of them in
    /// `column`, as nextToken would have left it.
    void tookTokens(std::size_t at, std::uint16_t column) {
        scanIndex_ = static_cast<std::int16_t>(at);
        currentChar_ = line_[at];
        column_ = column;
    }

    /// Goes back to `column` of the current line (clamped to it), so that the next nextToken
    /// cuts what stands there again.
    void rewindTo(std::uint16_t column);

    /// Reads the characters of a string whose opening `quote` was the last token, up to its
    /// closing quote, and hands them to `emit` in runs, each a span of the line: the characters
    /// up to the next quote, and a doubled quote as a run of one quote. Returns false, with the
    /// scan at the end of the line, when the line ends first.
    template <typename Emit>
    bool readString(std::uint8_t quote, Emit&& emit) {
        const std::uint8_t* line = line_.data();
        std::size_t at = static_cast<std::size_t>(scanIndex_);
        const std::size_t end = static_cast<std::size_t>(lineLength_);
        bool closed = false;
        while (at < end) {
            const std::size_t stop = line_scan::findByte(line, quote, at, end);
            if (stop > at) emit(std::span<const std::uint8_t>(line + at, stop - at));
            at = stop;
            if (at == end) break;
            // A quote: doubled, it stands for itself; alone (or last on the line), it closes.
            if (at + 1 < end && line[at + 1] == quote) {
                emit(std::span<const std::uint8_t>(line + at, 1));
                at += 2;
                continue;
            }
            ++at;
            closed = true;
            break;
        }
        scanIndex_ = static_cast<std::int16_t>(at);
        currentChar_ = line[at];  // the blank after the line when it has ended
        return closed;
    }

    /// The one character of a string after isCurrChar, taken literally (even the quote), and
    /// whether the closing quote followed it.
    struct QuotedChar {
        bool found = false;
        std::uint8_t character = 0;
        bool closed = false;
        Position at;  ///< where the closing quote was looked for
    };
    /// With `width` above 1 the character is that many bytes (a UTF-8 sequence); `character`
    /// is then its first byte.
    QuotedChar readQuotedChar(std::uint8_t quote, std::size_t width = 1);

    /// The current line is the last: reading it met the end of the text. Its tokens may still be
    /// left (textUsedUp tells).
    bool onLastLine() const { return lastLineRead_; }
    /// A read of the source failed, so that part of the text was never seen.
    bool readFailed() const { return readFailed_; }
    /// True once a line has been read since startSource.
    bool hasLine() const { return hasLine_; }
    /// The current line ends with '&'.
    bool continues() const { return continues_; }
    /// The line before the current one ended with '&'.
    bool continued() const { return continued_; }

    /// The current line and the column of the last token: where warnings point.
    Position position() const { return {shownLine(), column_}; }
    /// The current line and the column of the scan.
    Position scanPosition() const {
        return {shownLine(), static_cast<std::uint16_t>(scanIndex_ + 1)};
    }
    /// Where a byte of the current line stands, for a byte that readString handed over.
    Position positionOf(const std::uint8_t* byte) const {
        return {shownLine(), static_cast<std::uint16_t>(byte - line_.data() + 1)};
    }
    /// The number of the current line in 32 bits (messages show its low 16 bits).
    std::uint32_t lineCount() const {
        return static_cast<std::uint32_t>(lineWraps_) << 16 | lineNumber_;
    }
    /// Where the current line begins: the bytes of the source read before it.
    std::size_t lineOffset() const {
        return blocksBefore_ + blockPosition_ - static_cast<std::size_t>(rawLength_);
    }
    /// Moves the column that warnings name, as a key spec does for each key it holds.
    void setColumn(std::uint16_t column) { column_ = column; }

    /// The characters of the current line, after trimming.
    std::string_view line() const {
        return std::string_view(reinterpret_cast<const char*>(line_.data()),
                                static_cast<std::size_t>(lineLength_));
    }

    Reporter& reporter() { return reporter_; }

  private:
    std::uint16_t shownLine() const { return lineNumber_; }
    std::uint8_t charAt(std::int16_t index) const {
        return index >= 0 && index < lineLength_ ? line_[static_cast<std::size_t>(index)]
                                                 : std::uint8_t{' '};
    }
    /// Moves the scan one on; past the end of the line the current character is a blank.
    void advanceChar() {
        if (scanIndex_ < lineLength_) ++scanIndex_;
        currentChar_ = charAt(scanIndex_);
    }
    /// Copies bytes of the source into the line buffer from `stored` on, up to a line feed or
    /// the buffer's end; returns the new count.
    std::int16_t fillLine(std::int16_t stored);
    /// The rest of a line whose first 16 bytes, none of them a line feed, are stored; returns
    /// the new count, as fillLine(16) would.
    std::int16_t longLine();
    /// After a line of `stored` bytes was read: the warning about a cut line, and the failure
    /// of a read. Kept apart, so that reading the usual line needs no room for a message.
    [[gnu::cold, gnu::noinline]] void reportLineTrouble(std::int16_t stored);

    BlockSource& source_;
    Reporter& reporter_;
    std::span<const std::uint8_t> block_;
    std::size_t blockPosition_ = 0;
    /// The bytes of the blocks before the current one.
    std::size_t blocksBefore_ = 0;
    /// The bytes the current line took from the source, before trimming.
    std::int16_t rawLength_ = 0;
    bool sourceEnded_ = false;

    /// Bytes after the blank that the scans of nextToken may read a block at a time, and that
    /// a token may be read ahead by (kTokenReadAhead); only the bytes up to the blank count.
    static constexpr std::size_t kScanPadding = kTokenReadAhead;
    static_assert(kScanPadding >= 16, "findByte reads 16 bytes at a time");
    /// The line, the blank that follows it, and room for the scans.
    std::array<std::uint8_t, kMaxLineLength + 1 + kScanPadding> line_{};
    std::int16_t lineLength_ = 0;
    std::int16_t scanIndex_ = 0;
    std::uint8_t currentChar_ = ' ';
    /// The line as messages show it, in 16 bits. It stands beside column_ so that a position is
    /// read and written as one word; lineWraps_ counts the times it went round.
    std::uint16_t lineNumber_ = 0;
    std::uint16_t column_ = 1;
    std::uint16_t lineWraps_ = 0;
    bool lastLineRead_ = false;
    bool continues_ = false;
    bool continued_ = false;
    bool hasLine_ = false;
    bool readFailed_ = false;
};

}  // namespace olvx
