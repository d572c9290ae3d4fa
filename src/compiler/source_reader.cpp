// Lines and tokens of the text macro file.
#include "compiler/source_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compiler/line_scan.h"

namespace olvx {

using line_scan::isTrimmed;
using line_scan::kCharClasses;

CharClass charClass(std::uint8_t byte) {
    return kCharClasses[byte];
}

void SourceReader::startSource() {
    block_ = {};
    blockPosition_ = 0;
    blocksBefore_ = 0;
    rawLength_ = 0;
    sourceEnded_ = false;
    lastLineRead_ = false;
    continues_ = false;
    continued_ = false;
    hasLine_ = false;
    readFailed_ = false;
    lineLength_ = 0;
    scanIndex_ = 0;
    currentChar_ = ' ';
    lineNumber_ = 0;
    lineWraps_ = 0;
    column_ = 1;
}

std::int16_t SourceReader::longLine() {
    std::int16_t stored = 16;
#if defined(__SSE2__)
    const __m128i feed16 = _mm_set1_epi8(static_cast<char>(kLineFeed));
    while (block_.size() - blockPosition_ >= 16 && stored + 16 <= kMaxLineLength) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_.data() + blockPosition_));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line_.data() + stored), bytes);
        const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed16)));
        if (feeds != 0) {
            const auto take = static_cast<std::int16_t>(std::countr_zero(feeds) + 1);
            blockPosition_ += static_cast<std::size_t>(take);
            return static_cast<std::int16_t>(stored + take);
        }
        stored = static_cast<std::int16_t>(stored + 16);
        blockPosition_ += 16;
    }
#endif
    return fillLine(stored);
}

std::int16_t SourceReader::fillLine(std::int16_t stored) {
    while (stored < kMaxLineLength) {
        if (blockPosition_ >= block_.size()) {
            // The end is noticed only when a byte is asked for past it, as a line that ends in a
            // line feed at the very end of the text leaves an empty last line to read.
            if (sourceEnded_) {
                lastLineRead_ = true;
                break;
            }
            blocksBefore_ += block_.size();
            block_ = source_.next();
            blockPosition_ = 0;
            if (block_.empty()) {
                if (source_.failed()) {
                    readFailed_ = true;
                    break;
                }
                sourceEnded_ = true;
                lastLineRead_ = true;
                break;
            }
        }
        const std::size_t room = static_cast<std::size_t>(kMaxLineLength - stored);
        const std::uint8_t* from = block_.data() + blockPosition_;
        std::size_t available = std::min(room, block_.size() - blockPosition_);
#if defined(__SSE2__)
        // The line is found and copied 16 bytes at a time, one load and one store each, while
        // 16 bytes are there to take (the bytes stored past its line feed are no part of it);
        // fewer are left to the search below.
        const __m128i feed16 = _mm_set1_epi8(static_cast<char>(kLineFeed));
        while (available >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line_.data() + stored), bytes);
            const auto feeds =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed16)));
            if (feeds != 0) {
                const auto take = static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
                blockPosition_ += take;
                return static_cast<std::int16_t>(stored + static_cast<std::int16_t>(take));
            }
            stored = static_cast<std::int16_t>(stored + 16);
            blockPosition_ += 16;
            from += 16;
            available -= 16;
        }
#endif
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
    if (lineNumber_ == 0) [[unlikely]]
        ++lineWraps_;
    continued_ = continues_;
    hasLine_ = true;

    // An empty line, a line feed or CR LF that the block holds with a byte after it, is taken
    // without a copy or a trim.
    if (block_.size() - blockPosition_ >= 2 && block_[blockPosition_] <= '\r') [[unlikely]] {
        const std::uint8_t* from = block_.data() + blockPosition_;
        const std::size_t take = from[0] == kLineFeed                      ? 1
                                 : from[0] == '\r' && from[1] == kLineFeed ? 2
                                                                           : 0;
        if (take != 0 && reporter_.runIsGood()) {
            blockPosition_ += take;
            rawLength_ = static_cast<std::int16_t>(take);
            lineLength_ = 0;
            continues_ = false;
            line_[0] = ' ';
            scanIndex_ = 0;
            currentChar_ = ' ';
            return;
        }
    }
    std::int16_t stored = 0;
    if (reporter_.runIsGood()) {
#if defined(__SSE2__)
        // The first 16 bytes of the line found and copied in one load and one store: the usual
        // short line ends within them (the bytes stored past it are no part of it). A longer one
        // goes on 16 bytes at a time alike; the last bytes of the block and of the longest line
        // are left to fillLine.
        if (block_.size() - blockPosition_ >= 16) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_.data() + blockPosition_));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line_.data()), bytes);
            const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kLineFeed)))));
            if (feeds != 0) {
                const auto take = static_cast<std::int16_t>(std::countr_zero(feeds) + 1);
                blockPosition_ += static_cast<std::size_t>(take);
                stored = take;
            } else {
                blockPosition_ += 16;
                stored = longLine();
            }
        } else {
            stored = fillLine(0);
        }
#else
        stored = fillLine(0);
#endif
    }
    rawLength_ = stored;
    if (stored == kMaxLineLength || readFailed_) [[unlikely]]
        reportLineTrouble(stored);

    while (stored > 0 && isTrimmed(line_[static_cast<std::size_t>(stored - 1)])) --stored;
    lineLength_ = stored;
    continues_ = stored > 0 && line_[static_cast<std::size_t>(stored - 1)] == '&';
    line_[static_cast<std::size_t>(stored)] = ' ';
    scanIndex_ = 0;
    currentChar_ = line_[0];
}

void SourceReader::reportLineTrouble(std::int16_t stored) {
    if (stored == kMaxLineLength) {
        std::uint8_t last = line_[kMaxLineLength - 1];
        if (last != kLineFeed && last != kEndMark)
            reporter_.warning(DiagnosticCode::LineTruncated, "Possible truncation of line.",
                              {shownLine(), kTruncationColumn});
    }
    if (readFailed_) {
        const MessageText text{kReadFailedMessage, source_.failureReason()};
        reporter_.failure(DiagnosticCode::ReadFailed, text.view());
    }
}

void SourceReader::passEmptyLines() {
    if (lineLength_ != 0 || continues_ || !reporter_.runIsGood()) return;
    const std::uint8_t* bytes = block_.data();
    const std::size_t size = block_.size();
    std::size_t at = blockPosition_;
    std::uint16_t line = lineNumber_;
    std::size_t take = 0;
    // The test of readSourceLine's own path for an empty line.
    while (size - at >= 2) {
        take = bytes[at] == kLineFeed ? 1 : bytes[at] == '\r' && bytes[at + 1] == kLineFeed ? 2 : 0;
        if (take == 0) break;
        at += take;
        line = static_cast<std::uint16_t>(line + 1u);
        if (line == 0) [[unlikely]]
            ++lineWraps_;
        rawLength_ = static_cast<std::int16_t>(take);
    }
    if (at == blockPosition_) return;
    blockPosition_ = at;
    lineNumber_ = line;
    // The line before each of them was empty too: it continued none.
    continued_ = false;
    scanIndex_ = 0;
    currentChar_ = ' ';
}

SourceReader::QuotedChar SourceReader::readQuotedChar(std::uint8_t quote, std::size_t width) {
    QuotedChar result;
    if (scanIndex_ < lineLength_) {
        result.found = true;
        result.character = currentChar_;
        for (std::size_t i = 0; i < width; ++i) advanceChar();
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
