// Scans over the line buffer of the source reader: blanks and words found several bytes at a
// time, a word cut and folded for the command lookup in one pass, and runs of characters written
// as literal pairs. The only place of the processor's vector instructions: every function has
// its plain form, which a build without SSE2 (and the WebAssembly page) runs.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vocab/command_table.h"

namespace olvx {

/// The bytes that may be read after the start of any token that the source reader cuts: the
/// rest of the line buffer holds them, so that a token can be taken up a word at a time. Only
/// the token's own bytes count.
inline constexpr std::size_t kTokenReadAhead = 32;

inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kEndMark = 26;  ///< Ctrl-Z

/// What a byte is to the tokenizer, by its unsigned value.
enum class CharClass : std::uint8_t { Blank, Word, LineFeed, EndMark, Other };

}  // namespace olvx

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
constexpr bool trimmedClass(CharClass c) {
    return c == CharClass::Blank || c == CharClass::LineFeed || c == CharClass::EndMark;
}

constexpr std::array<bool, 256> buildTrimmed() {
    std::array<bool, 256> trimmed{};
    for (std::size_t b = 0; b < 256; ++b) trimmed[b] = trimmedClass(kCharClasses[b]);
    return trimmed;
}

inline constexpr std::array<bool, 256> kTrimmed = buildTrimmed();

/// Whether a trailing `byte` is no part of a line: one look in a table.
inline bool isTrimmed(std::uint8_t byte) {
    return kTrimmed[byte];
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

#if defined(__SSE2__)
/// Bit i set where the byte at p + i is a blank (0, TAB, 11 to 13, space and 255).
inline unsigned blankMask(const std::uint8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i fromEleven = _mm_sub_epi8(bytes, _mm_set1_epi8(11));
    __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(fromEleven, _mm_set1_epi8(2)), fromEleven);
    blank = _mm_or_si128(blank, _mm_or_si128(is(0), is(9)));
    blank = _mm_or_si128(blank, _mm_or_si128(is(' '), is(static_cast<char>(255))));
    return static_cast<unsigned>(_mm_movemask_epi8(blank));
}
#endif

/// The index of the first byte from `at` on that is not a blank; one stands before the end of
/// every line that has one at or after `at`, since lines carry no trailing blanks. With SSE2 it
/// reads 16 bytes at a time, past that byte at most 15 of them.
inline std::size_t endOfBlanks(const std::uint8_t* line, std::size_t at) {
    // Tokens are mostly one blank apart.
    if (kCharClasses[line[at]] != CharClass::Blank) return at;
    if (kCharClasses[line[++at]] != CharClass::Blank) return at;
#if defined(__SSE2__)
    for (;; at += 16) {
        const unsigned other = ~blankMask(line + at) & 0xFFFFu;
        if (other != 0) return at + static_cast<std::size_t>(std::countr_zero(other));
    }
#else
    while (kCharClasses[line[at]] == CharClass::Blank) ++at;
    return at;
#endif
}

/// The index of the first blank from `at` on: the end of a key-spec token. The blank after the
/// line stops it; with SSE2 it reads 16 bytes at a time, past the blank at most 15 of them.
inline std::size_t endOfNonBlanks(const std::uint8_t* line, std::size_t at) {
#if defined(__SSE2__)
    for (;; at += 16) {
        const unsigned found = blankMask(line + at);
        if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
    }
#else
    while (kCharClasses[line[at]] != CharClass::Blank) ++at;
    return at;
#endif
}

/// The index of the first `byte` of `line` from `at` on, or `end` when none comes before it.
/// With SSE2 it reads 16 bytes at a time, which the room after the line must allow.
inline std::size_t findByte(const std::uint8_t* line, std::uint8_t byte, std::size_t at,
                            std::size_t end) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    for (; at < end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        const unsigned hits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        if (hits != 0) return std::min(end, at + static_cast<std::size_t>(std::countr_zero(hits)));
    }
    return end;
#else
    const void* found = std::memchr(line + at, byte, end - at);
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - line)
               : end;
#endif
}

/// Whether any of the `n` bytes at `bytes` is above 127. With SSE2 it reads 16 bytes at a time,
/// past the last of them at most 15, which the room after the line must allow.
inline bool hasHighByte(const std::uint8_t* bytes, std::size_t n) {
#if defined(__SSE2__)
    // The whole 16s are or-ed together and looked at once; the bytes past the last are masked.
    __m128i any = _mm_setzero_si128();
    std::size_t at = 0;
    for (; n - at >= 16; at += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    auto high = static_cast<unsigned>(_mm_movemask_epi8(any));
    if (at < n)
        high |= static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)))) &
                ((1u << (n - at)) - 1);
    return high != 0;
#else
    return std::any_of(bytes, bytes + n, [](std::uint8_t b) { return b >= 0x80; });
#endif
}

/// The lower-case form of an ASCII letter, any other byte as it is, without a branch.
constexpr unsigned char foldByte(unsigned char c) {
    return static_cast<unsigned char>(c | (static_cast<unsigned>(c - 'A') < 26u ? 0x20 : 0));
}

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
[[gnu::always_inline]] inline FoldedWord foldWord(const std::uint8_t* line, std::size_t start,
                                                  CommandKey& key) {
    static_assert(CommandKey::kSize == 32 && kTokenReadAhead >= 32);
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    // A byte b lies in [lo, lo + span] when b + 0x80 - lo, taken as signed, is below
    // -128 + span + 1: two instructions a range.
    auto within = [](__m128i b, int lo, int span) {
        const __m128i shifted = _mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
        return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + span + 1)), shifted);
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
    // 16 bytes read from kKeepMask + 16 - n keep the first n bytes of 16 and clear the rest.
    static constexpr std::array<std::uint8_t, 32> kKeepMask = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    auto keep = [](std::size_t n) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepMask.data() + 16 - n));
    };
    const Half a = half(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + start)));
    FoldedWord result;
    std::size_t length = 0;
    unsigned underscores = 0;
    if (a.word != 0xFFFFu) {
        // Most words end within their first 16 bytes: the second 16 are zeros in the key.
        length = static_cast<std::size_t>(std::countr_one(a.word));
        underscores = a.underscore & ((1u << length) - 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data()),
                         _mm_and_si128(a.folded, keep(length)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + 16), _mm_setzero_si128());
    } else {
        const Half b = half(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + start + 16)));
        length = 16 + static_cast<std::size_t>(std::countr_one(b.word));  // at most 32
        underscores = a.underscore | ((b.underscore & ((1u << (length - 16)) - 1)) << 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data()), a.folded);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + 16),
                         _mm_and_si128(b.folded, keep(length - 16)));
    }
    result.length = length;
    result.tooLong = length >= 32;
    result.underscore = (underscores >> 1) != 0;
    key.length = length;
    return result;
#else
    FoldedWord result;
    std::size_t length = 0;
    bool underscore = false;
    while (length < CommandKey::kSize && kCharClasses[line[start + length]] == CharClass::Word) {
        const std::uint8_t c = line[start + length];
        key.bytes[length] = foldByte(c);
        underscore |= length > 0 && c == '_';
        ++length;
    }
    for (std::size_t i = length; i < CommandKey::kSize; ++i) key.bytes[i] = 0;
    result.length = length;
    result.tooLong = length >= 32;
    result.underscore = underscore;
    key.length = length;
    return result;
#endif
}

/// Folds the `size` bytes at `from` (at most CommandKey::kSize) into `key`, zero-padded, and
/// tells whether they hold an underscore. With SSE2 it reads 32 bytes from `from`, of which
/// only the first `size` count.
inline bool foldShort(const unsigned char* from, std::size_t size, CommandKey& key) {
#if defined(__SSE2__)
    const __m128i firstSixteen =
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i sizes = _mm_set1_epi8(static_cast<char>(size));
    __m128i underscores = _mm_setzero_si128();
    for (std::size_t at = 0; at < size; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        const __m128i index = _mm_add_epi8(firstSixteen, _mm_set1_epi8(static_cast<char>(at)));
        bytes = _mm_and_si128(bytes, _mm_cmpgt_epi8(sizes, index));  // the token's bytes alone
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
        const __m128i capital =
            _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8('Z' - 'A')), offset);
        bytes = _mm_or_si128(bytes, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
        underscores = _mm_or_si128(underscores, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + at), bytes);
    }
    return _mm_movemask_epi8(underscores) != 0;
#else
    bool underscore = false;
    for (std::size_t i = 0; i < size; ++i) {
        key.bytes[i] = foldByte(from[i]);
        underscore |= key.bytes[i] == '_';
    }
    return underscore;
#endif
}

/// Writes `opcode` and each of the 16 bytes at `characters` into the 32 bytes at `out`.
inline void writePairs16(std::uint8_t opcode, const std::uint8_t* characters, std::uint8_t* out) {
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(opcode));
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(first, chars));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(first, chars));
#else
    for (std::size_t i = 0; i < 16; ++i) {
        out[2 * i] = opcode;
        out[2 * i + 1] = characters[i];
    }
#endif
}

/// Writes `opcode` and the character to `out` for each of the `n` bytes at `characters`, two
/// bytes for each and no more.
inline void writePairs(std::uint8_t opcode, const std::uint8_t* characters, std::size_t n,
                       std::uint8_t* out) {
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) writePairs16(opcode, characters + i, out + 2 * i);
        // The last 16 again, over pairs already written.
        if (i < n) writePairs16(opcode, characters + n - 16, out + 2 * (n - 16));
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = opcode;
        out[2 * i + 1] = characters[i];
    }
}

}  // namespace olvx::line_scan
