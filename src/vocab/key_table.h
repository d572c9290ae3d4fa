// The key names of the text macro file and the 16-bit key codes that stand for them.
//
// A name is an optional shift-state prefix ("#" Shift, "@" Alt, "^" Ctrl) followed by the key.
// Codes 0 to 166 are the keyboard's extended key codes, 256 to 286 are Ctrl with a character key
// (255 plus the control character), and 288 to 304 are keys told apart from the characters they
// would otherwise give. Every code is fixed by the binary macro file format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace olvx {

struct KeyEntry {
    std::string_view name;  ///< lower case, at most 16 characters
    std::uint16_t code;
};

inline constexpr std::size_t kKeyCount = 193;
inline constexpr unsigned kMaxKeyCode = 304;
/// The code of "main", which names no key: the compiler refuses it as the key of a macro.
inline constexpr std::uint16_t kKeyMain = 304;
inline constexpr std::string_view kMainKeyName = "main";

/// Every key, in ascending byte order of the names (bytes compared as unsigned), which is the
/// order the reference lists show. No two entries share a code; 287 has none.
inline constexpr std::array<KeyEntry, kKeyCount> KeyTable = {{
    // Shift
    {"#del", 296},
    {"#f1", 84},
    {"#f10", 93},
    {"#f11", 135},
    {"#f12", 136},
    {"#f2", 85},
    {"#f3", 86},
    {"#f4", 87},
    {"#f5", 88},
    {"#f6", 89},
    {"#f7", 90},
    {"#f8", 91},
    {"#f9", 92},
    {"#ins", 298},
    {"#tab", 15},
    {"/", 297},  // the unprefixed keys "/", "`" and "~" fall where their bytes sort
    // Alt
    {"@'", 40},
    {"@,", 51},
    {"@-", 130},
    {"@.", 52},
    {"@/", 53},
    {"@0", 129},
    {"@1", 120},
    {"@2", 121},
    {"@3", 122},
    {"@4", 123},
    {"@5", 124},
    {"@6", 125},
    {"@7", 126},
    {"@8", 127},
    {"@9", 128},
    {"@;", 39},
    {"@=", 131},
    {"@[", 26},
    {"@\\", 43},
    {"@]", 27},
    {"@`", 41},
    {"@a", 30},
    {"@b", 48},
    {"@backspace", 14},
    {"@c", 46},
    {"@d", 32},
    {"@e", 18},
    {"@enter", 28},
    {"@escape", 1},
    {"@f", 33},
    {"@f1", 104},
    {"@f10", 113},
    {"@f11", 139},
    {"@f12", 140},
    {"@f2", 105},
    {"@f3", 106},
    {"@f4", 107},
    {"@f5", 108},
    {"@f6", 109},
    {"@f7", 110},
    {"@f8", 111},
    {"@f9", 112},
    {"@g", 34},
    {"@grey*", 55},
    {"@grey+", 78},
    {"@grey-", 74},
    {"@grey/", 164},
    {"@greycursordown", 160},
    {"@greycursorleft", 155},
    {"@greycursorright", 157},
    {"@greycursorup", 152},
    {"@greydel", 163},
    {"@greyend", 159},
    {"@greyenter", 166},
    {"@greyhome", 151},
    {"@greyins", 162},
    {"@greypgdn", 161},
    {"@greypgup", 153},
    {"@h", 35},
    {"@i", 23},
    {"@j", 36},
    {"@k", 37},
    {"@l", 38},
    {"@m", 50},
    {"@n", 49},
    {"@o", 24},
    {"@p", 25},
    {"@q", 16},
    {"@r", 19},
    {"@s", 31},
    {"@t", 20},
    {"@tab", 165},
    {"@u", 22},
    {"@v", 47},
    {"@w", 17},
    {"@x", 45},
    {"@y", 21},
    {"@z", 44},
    // Ctrl
    {"^-", 286},
    {"^2", 3},
    {"^6", 285},
    {"^[", 282},
    {"^\\", 283},
    {"^]", 284},
    {"^a", 256},
    {"^b", 257},
    {"^backspace", 301},
    {"^break", 0},
    {"^c", 258},
    {"^centercursor", 143},
    {"^cursordown", 145},
    {"^cursorleft", 115},
    {"^cursorright", 116},
    {"^cursorup", 141},
    {"^d", 259},
    {"^del", 147},
    {"^e", 260},
    {"^end", 117},
    {"^enter", 290},
    {"^f", 261},
    {"^f1", 94},
    {"^f10", 103},
    {"^f11", 137},
    {"^f12", 138},
    {"^f2", 95},
    {"^f3", 96},
    {"^f4", 97},
    {"^f5", 98},
    {"^f6", 99},
    {"^f7", 100},
    {"^f8", 101},
    {"^f9", 102},
    {"^g", 262},
    {"^grey*", 150},
    {"^grey+", 144},
    {"^grey-", 142},
    {"^grey/", 149},
    {"^greyenter", 303},
    {"^h", 263},
    {"^home", 119},
    {"^i", 264},
    {"^ins", 146},
    {"^j", 265},
    {"^k", 266},
    {"^l", 267},
    {"^m", 268},
    {"^n", 269},
    {"^o", 270},
    {"^p", 271},
    {"^pgdn", 118},
    {"^pgup", 132},
    {"^prtsc", 114},
    {"^q", 272},
    {"^r", 273},
    {"^s", 274},
    {"^t", 275},
    {"^tab", 148},
    {"^u", 276},
    {"^v", 277},
    {"^w", 278},
    {"^x", 279},
    {"^y", 280},
    {"^z", 281},
    {"`", 299},  // the grave accent
    // no prefix
    {"backspace", 288},
    {"centercursor", 76},
    {"cursordown", 80},
    {"cursorleft", 75},
    {"cursorright", 77},
    {"cursorup", 72},
    {"del", 83},
    {"end", 79},
    {"enter", 291},
    {"escape", 292},
    {"f1", 59},
    {"f10", 68},
    {"f11", 133},
    {"f12", 134},
    {"f2", 60},
    {"f3", 61},
    {"f4", 62},
    {"f5", 63},
    {"f6", 64},
    {"f7", 65},
    {"f8", 66},
    {"f9", 67},
    {"grey*", 293},
    {"grey+", 294},
    {"grey-", 295},
    {"greyenter", 302},
    {"home", 71},
    {"ins", 82},
    {"main", 304},
    {"pgdn", 81},
    {"pgup", 73},
    {"tab", 289},
    {"~", 300},
}};

/// In a key spec, a lone letter after a key already read names Ctrl and that letter: "^k_d"
/// names ^k and ^d. True when `lowerName`, one lower-case name of a key spec, is such a letter.
constexpr bool namesCtrlLetter(std::string_view lowerName, bool afterKey) {
    return afterKey && lowerName.size() == 1 && lowerName[0] >= 'a' && lowerName[0] <= 'z';
}

/// Entry index of `name`, which must already be lower case (compared byte by byte as unsigned),
/// or -1 when no entry has that name.
int findKey(std::string_view name);

/// A key name of at most 16 bytes as two words, its first byte lowest in `low`, zero bytes
/// after it: the form findKeyWords takes.
struct KeyNameWords {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

namespace detail {

/// The look-up of key names is a perfect hash, which key_table.cpp finds at compile time: a
/// slot for every name and no two names in one, so that a look-up reads one slot, compares two
/// words and the length, and stops.
inline constexpr unsigned kKeySlotBits = 12;
inline constexpr std::size_t kLongestKeyName = 16;

constexpr std::size_t keySlotOf(const KeyNameWords& words, std::size_t length, std::uint64_t seed) {
    std::uint64_t h =
        (words.low ^ seed ^ (words.high * 0xC2B2AE3D27D4EB4Full) ^ length) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> (64 - kKeySlotBits));
}

extern const std::uint64_t kKeySeed;
/// Entry index + 1 for each slot; 0 for a slot that no name has.
extern const std::array<std::uint8_t, std::size_t{1} << kKeySlotBits> kKeySlotEntries;
/// The words and the length of each entry's name, by entry index.
extern const std::array<KeyNameWords, kKeyCount> kKeyNameWords;
extern const std::array<std::uint8_t, kKeyCount> kKeyNameLengths;

}  // namespace detail

/// findKey for a lower-case name of `length` bytes that `words` holds; a name longer than 16
/// bytes finds nothing. Inline: it is the look-up of every key of every key spec.
inline int findKeyWords(const KeyNameWords& words, std::size_t length) {
    if (length > detail::kLongestKeyName) return -1;
    const int index =
        detail::kKeySlotEntries[detail::keySlotOf(words, length, detail::kKeySeed)] - 1;
    if (index < 0) return -1;
    const auto i = static_cast<std::size_t>(index);
    const KeyNameWords& found = detail::kKeyNameWords[i];
    // The length as well as the words, so that a name with a zero byte in it finds nothing.
    return found.low == words.low && found.high == words.high &&
                   detail::kKeyNameLengths[i] == length
               ? index
               : -1;
}

/// The entry whose key code is `code`, or nullptr when there is none (no entry, or a code above
/// kMaxKeyCode).
const KeyEntry* keyByCode(unsigned code);

}  // namespace olvx
