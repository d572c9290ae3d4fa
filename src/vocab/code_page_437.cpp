// Code page 437 glyphs and the UTF-8 encoding and decoding of single characters.
#include "vocab/code_page_437.h"

#include <algorithm>
#include <utility>

namespace olvx {
namespace {

// Builds the byte-to-glyph table at compile time from three runs that together fill all 256
// entries: 32 control pictures, 95 ASCII characters that stand for themselves, and 129 glyphs from
// 0x7F up. The reverse table is derived from this one, so a glyph changed here changes both
// directions.
constexpr std::array<char32_t, 256> makeGlyphs() {
    std::array<char32_t, 256> glyphs{};
    constexpr char32_t kControls[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    };
    // Entry i belongs to byte 127 + i, so byte 0x82 (130) is entry 3, 0x00E9. The table starts at
    // 0x7F because that byte has a glyph of its own.
    constexpr char32_t kHigh[129] = {
        0x2302,                                                          // 7F
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
    };
    for (std::size_t i = 0; i < 32; ++i) glyphs[i] = kControls[i];
    for (std::size_t i = 32; i < 127; ++i) glyphs[i] = static_cast<char32_t>(i);
    for (std::size_t i = 0; i < 129; ++i) glyphs[127 + i] = kHigh[i];
    return glyphs;
}

constexpr std::array<char32_t, 256> kGlyphs = makeGlyphs();

/// Every glyph outside ASCII with its byte, sorted by code point for a binary search, together
/// with two characters that are commonly written for the glyphs of 0xE1 and 0xE6.
constexpr std::size_t kReverseCount = 31 + 129 + 2;

// Inverts kGlyphs into pairs of code point and byte. The pairs must fill the array exactly, so
// kReverseCount has to change with the ranges skipped here or the extra pairs added below.
constexpr std::array<std::pair<char32_t, std::uint8_t>, kReverseCount> makeReverse() {
    std::array<std::pair<char32_t, std::uint8_t>, kReverseCount> reverse{};
    std::size_t n = 0;
    for (unsigned byte = 1; byte < 256; ++byte) {
        // Printable ASCII is left out because codePage437Byte answers it without the table. Byte 0
        // is left out by the loop's start, as its glyph is code point 0, which is answered the
        // same way.
        if (byte >= 32 && byte < 127) continue;
        reverse[n++] = {kGlyphs[byte], static_cast<std::uint8_t>(byte)};
    }
    // These two work in one direction only: 0x03B2 gives byte 0xE1, but 0xE1 is shown as 0x00DF.
    reverse[n++] = {0x03B2, 0xE1};  // Greek beta for the German sharp s
    reverse[n++] = {0x03BC, 0xE6};  // Greek mu for the micro sign
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

constexpr auto kReverse = makeReverse();

// After sorting, equal code points would be neighbours, so comparing each pair with the one before
// finds every duplicate. Without duplicates the binary search has a single answer for a code
// point.
constexpr bool reverseIsStrictlySorted() {
    for (std::size_t i = 1; i < kReverse.size(); ++i) {
        if (kReverse[i - 1].first >= kReverse[i].first) return false;
    }
    return true;
}
static_assert(reverseIsStrictlySorted(), "every glyph stands for one byte");
// Samples from the start, middle and end of the high range. A glyph dropped from kHigh would move
// the later ones down and leave the entry for 0xFF zero, which stops the build here.
static_assert(kGlyphs[0x82] == 0x00E9 && kGlyphs[0xB0] == 0x2591 && kGlyphs[0xFF] == 0x00A0);

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// The same values under a name outside the unnamed namespace; the functions below read kGlyphs
// itself.
const std::array<char32_t, 256> CodePage437Glyphs = kGlyphs;

char32_t codePage437Glyph(std::uint8_t byte) {
    return kGlyphs[byte];
}

// Picks the shortest form for the value. 0x00E9 is below 0x800 and becomes C3 A9; 0x2591 becomes
// E2 96 91.
Utf8Bytes encodeUtf8(char32_t codePoint) {
    // Surrogates and values past the Unicode range have no UTF-8 form, so they are written as the
    // replacement character U+FFFD. The branches below then need no failure case.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    Utf8Bytes out;
    auto put = [&out](unsigned value) { out.bytes[out.length++] = static_cast<char>(value); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Control bytes come out as their pictures: 0x0A gives the glyph 0x25D9, not a line feed. Every
// glyph lies below 0x10000, so the result is at most three bytes, the figure that the UTF-8 line
// width is based on.
Utf8Bytes codePage437ToUtf8(std::uint8_t byte) {
    return encodeUtf8(kGlyphs[byte]);
}

// Decodes the first character of `text`. When the bytes are malformed or cut short, `valid` is not
// set and `length` covers the lead byte and the continuation bytes accepted so far. E2 96 followed
// by 'A' gives length 2, so a caller that skips by `length` goes on at the 'A'.
Utf8Char decodeUtf8(std::string_view text) {
    Utf8Char result;
    if (text.empty()) return result;
    const auto lead = static_cast<unsigned char>(text[0]);
    result.length = 1;
    if (lead < 0x80) {
        result.codePoint = lead;
        result.valid = true;
        return result;
    }
    std::size_t need = 0;
    char32_t value = 0;
    // The range of the second byte rules out overlong forms, surrogates and values above
    // U+10FFFF; later continuation bytes are 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    // C2 is the lowest lead here because C2 80 is 0x80, the first value that needs two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        // E0 A0 80 is 0x800, the first value that needs three bytes. With lead ED, a second byte
        // of at most 9F ends the range at 0xD7FF, just before the surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        // F0 90 80 80 is 0x10000, the first value that needs four bytes, and F4 8F BF BF is
        // 0x10FFFF, the last code point.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return result;  // a continuation byte, C0, C1 or F5 to FF
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= text.size()) return result;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i == 1 ? (byte < low || byte > high) : !isContinuation(byte)) return result;
        // Each byte adds six bits: for E2 96 91 the value goes from 0x2 to 0x96 to 0x2591. The
        // length grows only after a byte has been accepted.
        value = (value << 6) | (byte & 0x3F);
        result.length = i + 1;
    }
    result.codePoint = value;
    result.valid = true;
    return result;
}

// ASCII code points, control characters among them, keep their own value. Two code points can thus
// give one byte: 0x0A and the picture 0x25D9 both give 0x0A.
std::optional<std::uint8_t> codePage437Byte(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                               [](const auto& entry, char32_t cp) { return entry.first < cp; });
    // The search stops at the first entry not below the code point, which may be a larger
    // neighbour. 0x00C0 is not in the table and lands on 0x00C4, so the equality test is what
    // turns it into no result.
    if (it == kReverse.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

}  // namespace olvx
