// Lines and tokens of the text macro file.
#include "compiler/source_reader.h"

#include <algorithm>
#include <cstring>

namespace olvx {
namespace {

constexpr std::array<CharClass, 256> buildCharClasses() {
    std::array<CharClass, 256> classes{};
    classes.fill(CharClass::Other);
    for (int b : {0, 9, 11, 12, 13, 32, 255})
        classes[static_cast<std::size_t>(b)] = CharClass::Blank;
    for (int b = '0'; b <= '9'; ++b) classes[static_cast<std::size_t>(b)] = CharClass::Word;
    for (int b = 'A'; b <= 'Z'; ++b) classes[static_cast<std::size_t>(b)] = CharClass::Word;
    for (int b = 'a'; b <= 'z'; ++b) classes[static_cast<std::size_t>(b)] = CharClass::Word;
    for (char c : {'#', ':', '@', '\\', '^', '_'})
        classes[static_cast<unsigned char>(c)] = CharClass::Word;
    classes[kLineFeed] = CharClass::LineFeed;
    classes[kEndMark] = CharClass::EndMark;
    return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = buildCharClasses();

/// Trailing characters of these classes are not part of a line.
bool isTrimmed(std::uint8_t byte) {
    CharClass c = kCharClasses[byte];
    return c == CharClass::Blank || c == CharClass::LineFeed || c == CharClass::EndMark;
}

TokenKind kindOf(char first, bool wordMode) {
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
    return kCharClasses[static_cast<std::uint8_t>(first)] == CharClass::Word ? TokenKind::Word
                                                                             : TokenKind::Other;
}

}  // namespace

CharClass charClass(std::uint8_t byte) {
    return kCharClasses[byte];
}

void SourceReader::startSource() {
    block_ = {};
    blockPosition_ = 0;
    sourceEnded_ = false;
    endOfInput_ = false;
    continues_ = false;
    continued_ = false;
    hasLine_ = false;
    readFailed_ = false;
    lineLength_ = 0;
    scanIndex_ = 0;
    currentChar_ = ' ';
    lineNumber_ = 0;
    column_ = 1;
    tokenLength_ = 0;
    token_[0] = '\0';
}

std::int16_t SourceReader::fillLine(std::int16_t stored) {
    while (stored < kMaxLineLength) {
        if (blockPosition_ >= block_.size()) {
            // The end is noticed only when a byte is asked for past it, as a line that ends in a
            // line feed at the very end of the text leaves an empty last line to read.
            if (sourceEnded_) {
                endOfInput_ = true;
                break;
            }
            block_ = source_.next();
            blockPosition_ = 0;
            if (block_.empty()) {
                if (source_.failed()) {
                    readFailed_ = true;
                    break;
                }
                sourceEnded_ = true;
                endOfInput_ = true;
                break;
            }
        }
        const std::size_t room = static_cast<std::size_t>(kMaxLineLength - stored);
        const std::uint8_t* from = block_.data() + blockPosition_;
        const std::size_t available = std::min(room, block_.size() - blockPosition_);
        const void* feed = std::memchr(from, kLineFeed, available);
        const std::size_t take =
            feed != nullptr
                ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - from) + 1
                : available;
        std::memcpy(line_.data() + stored, from, take);
        stored = static_cast<std::int16_t>(stored + take);
        blockPosition_ += take;
        if (feed != nullptr) break;
    }
    return stored;
}

void SourceReader::readSourceLine() {
    lineNumber_ = static_cast<std::uint16_t>(lineNumber_ + 1u);
    continued_ = continues_;
    hasLine_ = true;

    std::int16_t stored = 0;
    if (reporter_.runIsGood()) stored = fillLine(0);
    if (stored == kMaxLineLength) {
        std::uint8_t last = line_[kMaxLineLength - 1];
        if (last != kLineFeed && last != kEndMark)
            reporter_.warning("Possible truncation of line.", {lineNumber_, kTruncationColumn});
    }
    if (readFailed_) reporter_.failure("Error reading input file");

    while (stored > 0 && isTrimmed(line_[static_cast<std::size_t>(stored - 1)])) --stored;
    lineLength_ = stored;
    continues_ = stored > 0 && line_[static_cast<std::size_t>(stored - 1)] == '&';
    line_[static_cast<std::size_t>(stored)] = ' ';
    scanIndex_ = 0;
    currentChar_ = line_[0];
}

Token SourceReader::nextToken(bool wordMode) {
    tokenLength_ = 0;
    token_[0] = '\0';
    if (scanIndex_ >= lineLength_) readSourceLine();
    if (atEndOfInput() || scanIndex_ >= lineLength_) return Token{TokenKind::None, {}, position()};

    while (kCharClasses[currentChar_] == CharClass::Blank && scanIndex_ < lineLength_)
        advanceChar();
    // Lines carry no trailing blanks, so a non-blank character stands here.
    token_[static_cast<std::size_t>(tokenLength_++)] = static_cast<char>(currentChar_);
    column_ = static_cast<std::uint16_t>(scanIndex_ + 1);
    advanceChar();

    auto qualifies = [wordMode](std::uint8_t c) {
        CharClass cls = kCharClasses[c];
        return wordMode ? cls == CharClass::Word : cls != CharClass::Blank;
    };
    if (qualifies(static_cast<std::uint8_t>(token_[0]))) {
        while (scanIndex_ < lineLength_ && qualifies(currentChar_)) {
            token_[static_cast<std::size_t>(tokenLength_++)] = static_cast<char>(currentChar_);
            advanceChar();
        }
    }
    token_[static_cast<std::size_t>(tokenLength_)] = '\0';
    return Token{kindOf(token_[0], wordMode), tokenView(), position()};
}

SourceReader::QuotedChar SourceReader::readQuotedChar(std::uint8_t quote) {
    QuotedChar result;
    if (scanIndex_ < lineLength_) {
        result.found = true;
        result.character = currentChar_;
        advanceChar();
    }
    result.closed = currentChar_ == quote && scanIndex_ < lineLength_;
    result.at = scanPosition();
    advanceChar();
    return result;
}

void SourceReader::rewindTo(std::uint16_t column) {
    // The column can belong to an earlier, longer line when the run was stopped right after a
    // new line was read; the scan stays inside the current one.
    if (column == 0)
        scanIndex_ = 0;
    else if (column > static_cast<std::uint16_t>(lineLength_))
        scanIndex_ = lineLength_;
    else
        scanIndex_ = static_cast<std::int16_t>(column - 1);
    currentChar_ = charAt(scanIndex_);
}

}  // namespace olvx
