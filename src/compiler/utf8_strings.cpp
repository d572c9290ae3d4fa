// The characters of strings read as UTF-8.
#include "compiler/utf8_strings.h"

#include "diag/message_text.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

/// Adds `value` as `digits` upper-case hexadecimal digits.
void appendHex(FixedText<16>& text, char32_t value, int digits) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    // Goes from the highest digit down: 20AC in 4 digits is shifted by 12, 8, 4 and 0 bits.
    for (int i = digits - 1; i >= 0; --i) text.append(kHex[(value >> (4 * i)) & 0xF]);
}

}  // namespace

// Bytes that can't begin a longer sequence, such as 80 to C1 and F5 to FF, also give 1, so the
// decoder does not wait for more after them.
std::size_t utf8SequenceLength(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

bool utf8Character(Reporter& reporter, std::string_view sequence, Position at,
                   std::uint8_t& character) {
    // The column just behind the sequence: three bytes from column 5 end at 8.
    const auto end = static_cast<std::uint16_t>(at.column + sequence.size());
    Utf8Char decoded = decodeUtf8(sequence);
    // The sequence must be one character exactly; bytes left over make it invalid. Both failures
    // warn, return false and leave `character` untouched.
    if (decoded.valid && decoded.length == sequence.size()) {
        if (auto byte = codePage437Byte(decoded.codePoint)) {
            character = *byte;
            return true;
        }
        FixedText<16> codePoint;
        codePoint.append("U+");
        appendHex(codePoint, decoded.codePoint, decoded.codePoint > 0xFFFF ? 5 : 4);
        reporter.warning(
            DiagnosticCode::NotInCodePage,
            MessageText{"Character ", codePoint.view(), " is not in code page 437--left out."}
                .view(),
            at, end);
        return false;
    }
    FixedText<16> bytes;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (i > 0) bytes.append(' ');
        appendHex(bytes, static_cast<std::uint8_t>(sequence[i]), 2);
    }
    reporter.warning(DiagnosticCode::InvalidUtf8,
                     MessageText{"Invalid UTF-8 <", bytes.view(), ">--left out."}.view(), at, end);
    return false;
}

// Gives at most one character per byte. E2 82 AC returns false twice, and at AC the three bytes
// are judged together. If 41 comes instead of AC, E2 82 is reported as left out and 41 is returned
// at once.
bool Utf8StringDecoder::take(Reporter& reporter, std::uint8_t byte, Position at,
                             std::uint8_t& character) {
    if (length_ > 0) {
        sequence_[length_++] = static_cast<char>(byte);
        std::string_view sequence(sequence_.data(), length_);
        Utf8Char decoded = decodeUtf8(sequence);
        if (decoded.valid || decoded.length == length_) {
            // Whole, or a well-formed start that waits for its next byte.
            if (length_ < utf8SequenceLength(static_cast<std::uint8_t>(sequence_[0]))) return false;
            return finish(reporter, character);
        }
        // The byte breaks the sequence: what came before it is left out, and the byte starts
        // afresh.
        length_ = decoded.length;
        // Takes the result of the broken sequence, so that `character` is set only by the new
        // byte.
        std::uint8_t leftOut = 0;
        finish(reporter, leftOut);
    }
    if (byte < 0x80) {
        character = byte;
        return true;
    }
    sequence_[0] = static_cast<char>(byte);
    length_ = 1;
    // Kept for the warnings, which point to the first byte of a sequence, not to the one that
    // ended it.
    at_ = at;
    if (utf8SequenceLength(byte) == 1) return finish(reporter, character);
    return false;
}

// Also settles a sequence still waiting for bytes, and does nothing if there is none. Setting
// length_ to 0 leaves the bytes in sequence_, so the view stays usable while the decoder is ready
// for the next character.
bool Utf8StringDecoder::finish(Reporter& reporter, std::uint8_t& character) {
    if (length_ == 0) return false;
    const std::string_view sequence(sequence_.data(), length_);
    length_ = 0;
    return utf8Character(reporter, sequence, at_, character);
}

}  // namespace olvx
