// Lines and tokens of the text macro file.
#include "compiler/source_reader.h"

#include "diag/reporter.h"
#include "fileio/io_status.h"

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

}  // namespace

CharClass charClass(std::uint8_t byte) {
    return kCharClasses[byte];
}

void SourceReader::startSource() {
    endOfInput_ = false;
    continues_ = false;
    continued_ = false;
    hasLine_ = false;
    readFailed_ = false;
    lineLength_ = 0;
    scanIndex_ = 0;
    currentChar_ = ' ';
    tokenLength_ = 0;
    token_[0] = '\0';
}

void SourceReader::readSourceLine() {
    Settings& s = ctx_.settings;
    s.currentLine = static_cast<std::uint16_t>(s.currentLine + 1u);
    continued_ = continues_;
    hasLine_ = true;

    std::int16_t stored = 0;
    if (s.runIsGood) {
        while (stored < kMaxLineLength) {
            int b = ctx_.stream.readByte();
            if (b < 0) {
                // The end of the file or a failed read: nothing to store.
                if (b == IoReadFailed) readFailed_ = true;
                break;
            }
            line_[static_cast<std::size_t>(stored++)] = static_cast<std::uint8_t>(b);
            if (b == kLineFeed) break;
        }
    }
    if (stored == kMaxLineLength) {
        std::uint8_t last = line_[kMaxLineLength - 1];
        if (last != kLineFeed && last != kEndMark)
            reportMessage(ctx_, MessageKind::Warning, "Possible truncation of line.", s.currentLine,
                          kTruncationColumn);
    }
    endOfInput_ = ctx_.ioStatus == IoEndOfFile;
    checkIo(ctx_, false);

    while (stored > 0 && isTrimmed(line_[static_cast<std::size_t>(stored - 1)])) --stored;
    lineLength_ = stored;
    continues_ = stored > 0 && line_[static_cast<std::size_t>(stored - 1)] == '&';
    line_[static_cast<std::size_t>(stored)] = ' ';
    scanIndex_ = 0;
    currentChar_ = line_[0];
}

void SourceReader::advanceChar() {
    // The scan position never runs further than the blank after the line.
    if (scanIndex_ < lineLength_) ++scanIndex_;
    currentChar_ = charAt(scanIndex_);
}

void SourceReader::nextToken(bool wordMode) {
    tokenLength_ = 0;
    token_[0] = '\0';
    if (scanIndex_ >= lineLength_) readSourceLine();
    if (atEndOfInput() || scanIndex_ >= lineLength_) return;

    while (kCharClasses[currentChar_] == CharClass::Blank && scanIndex_ < lineLength_)
        advanceChar();
    // Lines carry no trailing blanks, so a non-blank character stands here.
    token_[static_cast<std::size_t>(tokenLength_++)] = static_cast<char>(currentChar_);
    ctx_.settings.currentColumn = static_cast<std::uint16_t>(scanIndex_ + 1);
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
}

void SourceReader::rewindToColumn() {
    // The column can belong to an earlier, longer line when the run was stopped right after a
    // new line was read; the scan position stays inside the current one.
    std::uint16_t column = ctx_.settings.currentColumn;
    if (column == 0)
        scanIndex_ = 0;
    else if (column > static_cast<std::uint16_t>(lineLength_))
        scanIndex_ = lineLength_;
    else
        scanIndex_ = static_cast<std::int16_t>(column - 1);
    currentChar_ = charAt(scanIndex_);
}

}  // namespace olvx
