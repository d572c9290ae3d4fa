// Scans over the line buffer of the source reader: blanks and words found several bytes at a
// time, and a word cut and folded for the command lookup in one pass.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compiler/source_reader.h"
#include "vocab/command_table.h"

namespace olvx::line_scan {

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

inline constexpr std::array<CharClass, 256> kCharClasses = buildCharClasses();

/// Trailing characters of these classes are not part of a line.
inline bool isTrimmed(std::uint8_t byte) {
    CharClass c = kCharClasses[byte];
    return c == CharClass::Blank || c == CharClass::LineFeed || c == CharClass::EndMark;
}

/// The index of the first byte from `at` on that is not a word character. The blank after the
/// line stops it; with SSE2 it reads 16 bytes at a time, past the blank at most 15 of them.
inline std::size_t endOfWord(const std::uint8_t* line, std::size_t at) {
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (;; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        // A byte b lies in [lo, lo + span] when b - lo, without sign, is at most span.
        auto within = [](__m128i b, char lo, char span) {
            const __m128i offset = _mm_sub_epi8(b, _mm_set1_epi8(lo));
            return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
        };
        __m128i word = within(bytes, '0', ':' - '0');  // 0-9 and :
        word = _mm_or_si128(word, within(_mm_or_si128(bytes, caseBit), 'a', 'z' - 'a'));
        word = _mm_or_si128(word, within(bytes, '^', '_' - '^'));  // ^ and _
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('#')));
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('@')));
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(word)) & 0xFFFFu;
        if (other != 0) return at + static_cast<std::size_t>(std::countr_zero(other));
    }
#else
    while (kCharClasses[line[at]] == CharClass::Word) ++at;
    return at;
#endif
}

/// The index of the first byte from `at` on that is not a blank; one stands before the end of
/// every line that has one at or after `at`, since lines carry no trailing blanks. With SSE2 it
/// reads 16 bytes at a time, past that byte at most 15 of them.
inline std::size_t endOfBlanks(const std::uint8_t* line, std::size_t at) {
    // Tokens are mostly one blank apart.
    if (kCharClasses[line[at]] != CharClass::Blank) return at;
    if (kCharClasses[line[++at]] != CharClass::Blank) return at;
#if defined(__SSE2__)
    for (;; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        // 0, TAB, 11 to 13, space and 255.
        const __m128i fromEleven = _mm_sub_epi8(bytes, _mm_set1_epi8(11));
        __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(fromEleven, _mm_set1_epi8(2)), fromEleven);
        blank = _mm_or_si128(blank, _mm_or_si128(is(0), is(9)));
        blank = _mm_or_si128(blank, _mm_or_si128(is(' '), is(static_cast<char>(255))));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (other != 0) return at + static_cast<std::size_t>(std::countr_zero(other));
    }
#else
    while (kCharClasses[line[at]] == CharClass::Blank) ++at;
    return at;
#endif
}

#if defined(__SSE2__)
/// A word of a body line cut in one pass with its folding into a command key.
struct FoldedWord {
    std::size_t length = 0;  ///< 0 when the first byte is no word character
    /// 32 bytes or more: its end is past what was read, and no command has such a name.
    bool tooLong = false;
    /// An underscore after its first byte, which the lookup drops.
    bool underscore = false;
};

/// Cuts the word that begins at `line[start]`, reading 32 bytes from there: the line buffer
/// holds them (kTokenReadAhead), and the blank after the line ends every word. Unless the word
/// is too long, `key` then holds it in lower case, zero-padded, with its length.
inline FoldedWord foldWord(const std::uint8_t* line, std::size_t start, CommandKey& key) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + start));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    // A byte b lies in [lo, lo + span] when b - lo, without sign, is at most span.
    auto within = [](__m128i b, char lo, char span) {
        const __m128i offset = _mm_sub_epi8(b, _mm_set1_epi8(lo));
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
    };
    struct Half {
        __m128i folded;
        unsigned word;
        unsigned underscore;
    };
    auto half = [&](__m128i bytes) {
        const __m128i letter = within(_mm_or_si128(bytes, caseBit), 'a', 'z' - 'a');
        __m128i word = _mm_or_si128(letter, within(bytes, '0', ':' - '0'));  // 0-9 and :
        word = _mm_or_si128(word, within(bytes, '^', '_' - '^'));            // ^ and _
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('#')));
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('@')));
        word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
        return Half{
            _mm_or_si128(bytes, _mm_and_si128(letter, caseBit)),
            static_cast<unsigned>(_mm_movemask_epi8(word)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'))))};
    };
    const Half a = half(low);
    FoldedWord result;
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    static_assert(CommandKey::kSize == 32 && kTokenReadAhead >= 32);
    std::size_t length = 0;
    unsigned underscores = 0;
    if (a.word != 0xFFFFu) {
        // Most words end within their first 16 bytes: the second 16 are zeros in the key.
        length = static_cast<std::size_t>(std::countr_one(a.word));
        underscores = a.underscore & ((1u << length) - 1);
        const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)), index);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data()),
                         _mm_and_si128(a.folded, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + 16), _mm_setzero_si128());
    } else {
        const Half b = half(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + start + 16)));
        length = 16 + static_cast<std::size_t>(std::countr_one(b.word));  // at most 32
        underscores = a.underscore | ((b.underscore & ((1u << (length - 16)) - 1)) << 16);
        const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length - 16)), index);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data()), a.folded);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + 16),
                         _mm_and_si128(b.folded, keep));
    }
    result.length = length;
    result.tooLong = length >= 32;
    result.underscore = (underscores >> 1) != 0;
    key.length = length;
    return result;
}
#endif

}  // namespace olvx::line_scan
