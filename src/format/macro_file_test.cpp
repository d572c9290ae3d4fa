// The checks of binary macro files: the size limits, the header, the record
// walk with its CR LF trailer; and the one decoder of records and body items.
#include "format/macro_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/macro_decoder.h"
#include "format/macro_image.h"
#include "support/bytes.h"
#include "support/macro_bytes.h"

namespace olvx {
namespace {

// Must hold all 7 header bytes, the closing zero included: the cases below count on it, as in 7 +
// 6 + 4083 = 4096.
const std::string kHeader = testing::kMacroFileHeader;

using testing::bytes;

// The span borrows the string's bytes and copies nothing, so it is good only while the string
// lives. The cast is needed because the decoders take unsigned bytes.
std::span<const std::uint8_t> view(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

/// A record with the body length written as given.
std::string record(int length, int key, const std::string& body) {
    // Words go low byte first, so 4083 (0x0FF3) becomes F3 0F; the second key is always 0. Nothing
    // ties `length` to the size of `body`, which lets a case announce more bytes than it holds.
    return bytes({length & 0xFF, length >> 8, key & 0xFF, key >> 8, 0, 0}) + body;
}

TEST(MacroFile, ChecksSizeHeaderAndRecords) {
    const std::string one = record(1, 59, "\x06");
    struct Case {
        const char* name;
        std::string data;
        bool valid;
        std::string image;  ///< when valid
    };
    // The lengths 65530 and 65535 catch offsets kept in 16 bits: 7 + 6 + 65530 is 65543, which
    // would wrap to 7, the start of the same record, and 65535 would wrap to 12, inside the data.
    // A CR LF read as a length would be 0x0A0D, 2573 bytes, so the trailer has to be recognised
    // before the record head is read.
    const Case cases[] = {
        {"header alone", kHeader, true, kHeader},
        {"any byte 6", kHeader.substr(0, 6) + "\xAB", true, kHeader.substr(0, 6) + "\xAB"},
        {"records to the end", kHeader + one + record(0, 60, ""), true,
         kHeader + one + record(0, 60, "")},
        {"4096 bytes exactly", kHeader + record(4083, 59, std::string(4083, '\x06')), true,
         kHeader + record(4083, 59, std::string(4083, '\x06'))},
        {"CR LF trailer dropped with what follows", kHeader + one + "\r\nrest", true,
         kHeader + one},
        {"CR LF right after the header", kHeader + "\r\n", true, kHeader},
        {"5 bytes", kHeader.substr(0, 5), false, ""},
        {"6 bytes", kHeader.substr(0, 6), false, ""},
        {"wrong format mark", kHeader.substr(0, 5) + "\x13" + '\0', false, ""},
        {"wrong letters", "\xFF\xFFTAX\x12" + std::string(1, '\0'), false, ""},
        {"record runs past the end", kHeader + record(5, 59, "\x06"), false, ""},
        {"a stray byte after the last record", kHeader + one + "\x01", false, ""},
        {"a lone CR after the last record", kHeader + one + "\r", false, ""},
        {"body length 65530", kHeader + record(65530, 59, "\x06"), false, ""},
        {"body length 65535", kHeader + record(65535, 59, "\x06"), false, ""},
    };
    for (const Case& c : cases) {
        int size = checkMacroFile(view(c.data));
        EXPECT_EQ(size >= 0, c.valid) << c.name;
        // A refused file gives -1, which must not reach the cast to an unsigned length below.
        if (c.valid) {
            EXPECT_EQ(c.data.substr(0, static_cast<std::size_t>(size)), c.image) << c.name;
        }
    }
}

TEST(MacroFile, SizeOutsideTheLimitsIsInvalid) {
    for (std::size_t size : {0u, 4u, 4097u, 10000u}) {
        // Sizes under 7 cut the header short; larger ones are filled with zeros, six of which read
        // as a record with no keys and no body.
        std::string data = size < kHeader.size() ? kHeader.substr(0, size)
                                                 : kHeader + std::string(size - kHeader.size(), 0);
        EXPECT_FALSE(macroFileSizeFits(size)) << size;
        EXPECT_EQ(checkMacroFile(view(data)), -1) << size;
    }
    // Both limits are inclusive. Fitting here is not yet being valid: the 5-byte case above passes
    // this check and still fails, as header byte 5 is absent.
    EXPECT_TRUE(macroFileSizeFits(5));
    EXPECT_TRUE(macroFileSizeFits(4096));
}

TEST(RecordDecoder, GivesWholeRecordsAndStopsBeforeOneThatOverruns) {
    // The third record is spelled out because record() cannot set a second key; its first key, 0A
    // 01, is 0x010A, or 266.
    std::string data = kHeader + record(2, 59, "\x06\x07") + record(0, 60, "") +
                       bytes({2, 0, 0x0A, 1, 0x3B, 0}) + "\x05\x05" + record(9, 61, "\x01");
    RecordDecoder records(view(data));
    MacroFileRecord r;
    ASSERT_TRUE(records.next(r));
    EXPECT_EQ(r.firstKey, 59);
    EXPECT_EQ(r.body.size(), 2u);
    ASSERT_TRUE(records.next(r));
    EXPECT_EQ(r.firstKey, 60);
    EXPECT_TRUE(r.body.empty());
    ASSERT_TRUE(records.next(r));
    EXPECT_EQ(r.firstKey, 266);
    EXPECT_EQ(r.secondKey, 59);
    EXPECT_FALSE(records.next(r));  // 9 body bytes announced, 1 there
    // A refused record leaves the position at its head: 6 head bytes and the 1 body byte present
    // make 7 from the end.
    EXPECT_EQ(records.position(), data.size() - 7);
    RecordDecoder nothing(view(kHeader.substr(0, 3)));
    EXPECT_FALSE(nothing.next(r));
}

TEST(BodyDecoder, ItemsFollowTheOperandShapesOfTheTable) {
    struct Seen {
        int position;
        int opcode;
        bool complete;
        int character;
        int target;  ///< jumps: where they lead; -1 otherwise
        bool operator==(const Seen&) const = default;
    };
    // A jump counts from the byte after its opcode: FF FF is -1, so the jump at 0 leads to 0 + 1 -
    // 1 = 0, and the one at 3 with operand 2 leads to 6, the end of the body, which is a legal
    // target.
    struct Case {
        const char* name;
        std::string body;
        std::vector<Seen> items;
    } cases[] = {
        {"commands and pairs",
         bytes({3, 40, 'a', 200, '"', 6}),
         {{0, 3, true, 0, -1},
          {1, 40, true, 'a', -1},
          {3, 200, true, '"', -1},
          {5, 6, true, 0, -1}}},
        {"jumps back and forward",
         bytes({158, 0xFF, 0xFF, 156, 2, 0}),
         {{0, 158, true, 0, 0}, {3, 156, true, 0, 6}}},
        {"an operand byte that looks like a jump",
         bytes({40, 158, 5}),
         {{0, 40, true, 158, -1}, {2, 5, true, 0, -1}}},
        {"a jump cut short", bytes({5, 157, 1}), {{0, 5, true, 0, -1}, {1, 157, false, 0, -1}}},
        {"a pair cut short", bytes({40}), {{0, 40, false, 0, -1}}},
        {"an opcode above the table",
         bytes({230, 40, 'x'}),
         {{0, 230, true, 0, -1}, {1, 40, true, 'x', -1}}},
    };
    for (const Case& c : cases) {
        BodyDecoder items(view(c.body));
        BodyItem item;
        std::vector<Seen> seen;
        while (items.next(item)) {
            // A jump cut short has no whole offset to work from, so its target is not asked for
            // and stays -1.
            bool jump = item.shape == OperandShape::JumpOffset && item.complete;
            seen.push_back({item.position, item.opcode, item.complete, item.character,
                            jump ? item.jumpTarget() : -1});
        }
        EXPECT_EQ(seen, c.items) << c.name;
        // Even an item cut off by the end uses up the bytes that are left, so the decoder finishes
        // at the body's size in each case.
        EXPECT_EQ(items.position(), c.body.size()) << c.name;
    }
}

}  // namespace
}  // namespace olvx
