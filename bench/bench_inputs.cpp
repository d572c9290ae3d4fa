// The benchmark inputs: a text that fills the image, the image it compiles into, and two large
// texts that a binary output run reads to the end.
#include "bench_inputs.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "format/macro_image.h"
#include "vocab/key_table.h"

namespace olvx::bench {
namespace {

/// The keys of the generated macros, used in turn; bench/run.sh lists the same ones.
constexpr std::array<std::string_view, 74> kKeyNames = {
    "f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",   "f8",   "f9",   "f10",  "f11",  "f12", "#f1",
    "#f2", "#f3", "#f4", "#f5", "#f6", "#f7", "#f8",  "#f9",  "#f10", "#f11", "#f12", "^f1", "^f2",
    "^f3", "^f4", "^f5", "^f6", "^f7", "^f8", "^f9",  "^f10", "^f11", "^f12", "@f1",  "@f2", "@f3",
    "@f4", "@f5", "@f6", "@f7", "@f8", "@f9", "@f10", "@f11", "@f12", "^a",   "^b",   "^c",  "^d",
    "^e",  "^f",  "^g",  "^h",  "^i",  "^j",  "^k",   "^l",   "^m",   "^n",   "^o",   "^p",  "^q",
    "^r",  "^s",  "^t",  "^u",  "^v",  "^w",  "^x",   "^y",   "^z",
};

// Wraps around after 74 names, so any index is valid and keys repeat: record 102 of the full image
// gets entry 102 - 74 = 28, "^f5", which record 28 has already used.
std::string_view keyName(std::size_t index) {
    return kKeyNames[index % kKeyNames.size()];
}

// Goes through the same table as the compiler's key names, so that the image carries the codes of
// the names fillingText() writes. A name that findKey() does not hold gives 0.
std::uint16_t keyCode(std::size_t index) {
    int entry = findKey(keyName(index));
    return entry < 0 ? 0 : KeyTable[static_cast<std::size_t>(entry)].code;
}

/// The 10 characters that record `index` types.
std::string lineText(std::size_t index) {
    char text[16];
    std::snprintf(text, sizeof text, "Line %05zu", index % 100000);
    return text;
}

/// The key name followed by blanks up to column 9.
std::string keyColumn(std::string_view key) {
    std::string text(key);
    // A name of 8 characters or more still gets one blank, or it would run into the label after
    // it: "f1" gets 6 blanks, "zz1234567" gets 1.
    text.append(text.size() < 8 ? 8 - text.size() : 1, ' ');
    return text;
}

// Writes three 16-bit words, low byte first: the body length without the header, the key, and 0
// for the second key. A body of 34 bytes starts with 22 00.
void appendRecordHeader(std::string& image, std::uint16_t length, std::uint16_t key) {
    for (std::uint16_t word : {length, key, std::uint16_t{0}}) {
        image.push_back(static_cast<char>(word & 0xFF));
        image.push_back(static_cast<char>(word >> 8));
    }
}

}  // namespace

std::string fillingText() {
    std::string text = "* Macros that fill a binary macro file to its last byte.\r\n\r\n";
    for (std::size_t i = 0; i < kFullRecords; ++i) {
        text += "* Macro " + std::to_string(i) + ": skips a blank, types a line, moves down.\r\n";
        text += keyColumn(keyName(i)) + "again: BegLine isCurrChar \" \" JTrue done\r\n";
        text += "        \"" + lineText(i) + "\" #13 CursorDown DelCh Jump again\r\n";
        text += "        done: EndLine\r\n\r\n";
    }
    // The short last definition closes the gap: 7 header bytes + 102 * 40 = 4087, and 6 + 3 more
    // make 4096.
    text += keyColumn(keyName(kFullRecords)) + "BegLine EndLine CursorDown\r\n";
    return text;
}

std::string fullImage() {
    std::string image(kMacroFileHeader.begin(), kMacroFileHeader.end());
    for (std::size_t i = 0; i < kFullRecords; ++i) {
        appendRecordHeader(image, kRecordBytes - kRecordHeaderSize, keyCode(i));
        // BegLine, isCurrChar " ", JTrue +29 (to EndLine).
        image += std::string_view("\x01\xC8\x20\x9D\x1D\x00", 6);
        // Each typed character takes two bytes, the 0x28 prefix and the character, so the 10
        // characters fill offsets 6 to 25.
        for (char c : lineText(i)) {
            image.push_back('\x28');
            image.push_back(c);
        }
        // #13, CursorDown, DelCh, Jump -31 (to BegLine), EndLine.
        image += std::string_view("\x28\x0D\x03\x21\x9E\xE1\xFF\x08", 8);
    }
    appendRecordHeader(image, 3, keyCode(kFullRecords));
    image += std::string_view("\x01\x08\x03", 3);
    return image;
}

std::string unknownKeyText(std::size_t size) {
    std::string text;
    // The loop stops at the first block that reaches `size`, so the text overshoots by less than
    // one block. The spare 512 bytes hold that block without another allocation.
    text.reserve(size + 512);
    for (std::size_t n = 0; text.size() < size; ++n) {
        std::string number = std::to_string(n);
        text +=
            "* Block " + number + ": comments, and a definition of a key that is not there.\r\n";
        text += "* The quick brown fox jumps over the lazy dog; the reader passes over it.\r\n";
        text += keyColumn("zz" + number) +
                "again: BegLine \"Hello, world\" #13 CursorDown 3 EndLine\r\n";
        text += "        isCurrChar \" \" JTrue again Jump again DelCh MarkLine\r\n";
        text += "        done: WordRight WordLeft \"and more text\"\r\n\r\n";
    }
    return text;
}

std::string twoKeyText(std::size_t size) {
    std::string text;
    text.reserve(size + 512);
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += "* Two-key macro " + std::to_string(n) + ": compiled, then left out.\r\n";
        // The "_x" adds the second key to a name from the table. The names come round again every
        // 74 definitions.
        text += keyColumn(std::string(keyName(n)) + "_x") +
                "again: BegLine isCurrChar \" \" JTrue done\r\n";
        text += "        \"" + lineText(n) + "\" #13 CursorDown 3 DelCh Jump again\r\n";
        text += "        done: EndLine WordRight \"and more text here\" Return\r\n\r\n";
    }
    return text;
}

}  // namespace olvx::bench
