// The inspection against the loader, item by item on a fixture, and the salvage of every kind
// of damage: what it keeps, what it gives back, and that it makes nothing up.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/macro_file.h"
#include "olvx/olvx.h"
#include "reliability/damage.h"
#include "reliability/salvage_checks.h"
#include "support/bytes.h"
#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/xorshift.h"

namespace olvx {
namespace {

using reliability::DamageKind;
using testing::byteList;

using testing::bytes;
using testing::record;

const std::vector<std::uint8_t> kHeader = byteList(testing::kMacroFileHeader);

/// The header and the records, as bytes.
std::vector<std::uint8_t> fileOf(const std::vector<std::string>& records) {
    return byteList(testing::macroFile(records));
}

/// `file` as a text-mode transfer that makes every CR LF pair LF leaves it.
std::vector<std::uint8_t> collapsedCopy(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> collapsed;
    for (std::size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == 13 && i + 1 < file.size() && file[i + 1] == 10))
            collapsed.push_back(file[i]);
    return collapsed;
}

/// Generated files, their damaged copies, and every fuzz corpus file (whole, and without the
/// four layout bytes the text output targets take first).
std::vector<std::vector<std::uint8_t>> filesToInspect() {
    reliability::Random random(7);
    std::vector<std::vector<std::uint8_t>> files = reliability::filesAndDamagedCopies(random, 200);
    const auto corpus = std::filesystem::path(OLVX_SOURCE_DIR) / "fuzz" / "corpus";
    for (const auto& target : std::filesystem::directory_iterator(corpus)) {
        for (const auto& entry : std::filesystem::directory_iterator(target.path())) {
            std::vector<std::uint8_t> bytes = byteList(testing::readFile(entry.path().string()));
            if (bytes.size() > 4) files.emplace_back(bytes.begin() + 4, bytes.end());
            files.push_back(std::move(bytes));
        }
    }
    return files;
}

TEST(Inspect, AgreesWithTheLoaderOnGeneratedDamagedAndCorpusFiles) {
    int valid = 0, refused = 0;
    for (const std::vector<std::uint8_t>& file : filesToInspect()) {
        ASSERT_EQ(reliability::checkInspection(file), "") << "file of " << file.size() << " bytes";
        // The loader's own check, which the program's runs call, says the same.
        EXPECT_EQ(inspect(file).valid(), checkMacroFile(file) >= 0);
        (inspect(file).valid() ? valid : refused)++;
    }
    // Both verdicts were put to the test.
    EXPECT_GT(valid, 100);
    EXPECT_GT(refused, 100);
}

TEST(Inspect, EachCheckTellsWhereWhatAndWhatItTakes) {
    std::vector<std::uint8_t> large(4097, 0);
    std::copy(kHeader.begin(), kHeader.end(), large.begin());
    std::vector<std::uint8_t> wrongMark = kHeader;
    wrongMark[5] = 0x13;
    std::vector<std::uint8_t> overrun = fileOf({record(59, bytes({5})), record(60, bytes({5, 6}))});
    overrun.resize(overrun.size() - 1);
    std::vector<std::uint8_t> shortHead = fileOf({record(59, bytes({5}))});
    shortHead.insert(shortHead.end(), {3, 0, 1});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        FileCheck check;
        std::size_t offset;
        std::int64_t value, low, high;
        const char* text;
    };
    const Case cases[] = {
        {"4 bytes", byteList({0xFF, 0xFF, 'T', 'A'}), FileCheck::Size, 0, 4, 5, 4096,
         "the file holds 4 bytes; a binary macro file holds 5 to 4096"},
        {"4097 bytes", large, FileCheck::Size, 4096, 4097, 5, 4096,
         "the file holds 4097 bytes; a binary macro file holds 5 to 4096"},
        {"format mark", wrongMark, FileCheck::Header, 5, 0x13, 0x12, 0x12,
         "header byte 5 is 0x13; the header is ff ff 54 41 4b 12 (FF FF \"TAK\" 0x12), this "
         "byte 0x12"},
        {"5 bytes", byteList({0xFF, 0xFF, 'T', 'A', 'K'}), FileCheck::Header, 5, -1, 0x12, 0x12,
         "header byte 5 is missing; the header is ff ff 54 41 4b 12 (FF FF \"TAK\" 0x12), this "
         "byte 0x12"},
        {"6 bytes", byteList({0xFF, 0xFF, 'T', 'A', 'K', 0x12}), FileCheck::HeaderSize, 6, 6, 7, 7,
         "the data ends after 6 bytes, within the 7-byte header"},
        {"body past the end", overrun, FileCheck::RecordBody, 14, 2, 0, 1,
         "the body length 2 runs past the end of the data: 1 byte is left after the record's "
         "head"},
        {"head cut off", shortHead, FileCheck::RecordHead, 14, 3, 6, 6,
         "a record begins here, but only 3 bytes are left of the 6 of its head"},
    };
    for (const Case& c : cases) {
        const Inspection inspection = inspect(c.file);
        ASSERT_FALSE(inspection.valid()) << c.name;
        const FileBreak& first = inspection.breaks.front();
        EXPECT_EQ(first.check, c.check) << c.name;
        EXPECT_EQ(first.offset, c.offset) << c.name;
        EXPECT_EQ(first.value, c.value) << c.name;
        EXPECT_EQ(first.expectedLow, c.low) << c.name;
        EXPECT_EQ(first.expectedHigh, c.high) << c.name;
        EXPECT_EQ(first.text, c.text) << c.name;
    }
    // Every failing check is listed in the loader's order: here the size, then the walk.
    std::vector<std::uint8_t> both = fileOf({record(59, std::string(4090, 5))});
    both.push_back(9);
    const Inspection inspection = inspect(both);
    ASSERT_EQ(inspection.breaks.size(), 2u);
    EXPECT_EQ(inspection.breaks[0].check, FileCheck::Size);
    EXPECT_EQ(inspection.breaks[1].check, FileCheck::RecordHead);
    EXPECT_EQ(inspection.breaks[1].offset, 4103u);
    EXPECT_EQ(inspection.records.size(), 1u) << "the walk goes on past 4096 bytes";

    // A large file of empty records is listed up to the limit, and its verdict stays whole.
    std::vector<std::uint8_t> zeros = kHeader;
    zeros.resize(7 + 6 * 20000, 0);
    const Inspection many = inspect(zeros);
    EXPECT_TRUE(many.recordsCut);
    EXPECT_EQ(many.records.size(), (kMaxInspectedBytes - 7 + 5) / 6);
    EXPECT_LT(many.records.back().offset, kMaxInspectedBytes);
    EXPECT_EQ(many.end, zeros.size());
    ASSERT_EQ(many.breaks.size(), 1u);
    EXPECT_EQ(many.breaks[0].check, FileCheck::Size);
}

TEST(Inspect, ListsEveryItemWithItsPlaceBytesNameAndJumpTarget) {
    // MacroBegin, InputCh 'a', Jump -4 (to InputCh), JTrue to the end, Jump into InputCh's
    // character, JFalse past the end, opcode 54 (no command), 187 (the command without a
    // name), and an isCurrChar whose character the end of the body cuts off.
    const std::string body = bytes(
        {92, 40, 'a', 158, 0xFC, 0xFF, 157, 11, 0, 158, 0xF8, 0xFF, 156, 0x40, 0, 54, 187, 200});
    const std::vector<std::uint8_t> file = fileOf({record(59, 267, body)});
    const Inspection inspection = inspect(file);
    ASSERT_TRUE(inspection.valid());
    ASSERT_EQ(inspection.records.size(), 1u);
    const InspectedRecord& r = inspection.records[0];
    EXPECT_EQ(r.offset, 7u);
    EXPECT_EQ(r.length, 6 + body.size());
    EXPECT_EQ(r.firstKeyName, "f1");
    EXPECT_EQ(r.secondKey, 267);
    EXPECT_EQ(r.secondKeyName, "^l");
    struct Expected {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::string_view name;
        bool named, complete;
        int character, jumpTarget, targetItem;
    };
    const Expected expected[] = {
        {13, {92}, "MacroBegin", true, true, -1, -1, -1},
        {14, {40, 'a'}, "InputCh", true, true, 'a', -1, -1},
        {16, {158, 0xFC, 0xFF}, "Jump", true, true, -1, 0, 0},
        {19, {157, 11, 0}, "JTrue", true, true, -1, 18, 9},
        {22, {158, 0xF8, 0xFF}, "Jump", true, true, -1, 2, -1},
        {25, {156, 0x40, 0}, "JFalse", true, true, -1, 77, -1},
        {28, {54}, "", false, true, -1, -1, -1},
        {29, {187}, "", true, true, -1, -1, -1},
        {30, {200}, "isCurrChar", true, false, -1, -1, -1},
    };
    ASSERT_EQ(r.items.size(), std::size(expected));
    for (std::size_t i = 0; i < r.items.size(); ++i) {
        const InspectedItem& item = r.items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(item.offset, e.offset) << i;
        EXPECT_EQ(item.bytes, e.bytes) << i;
        EXPECT_EQ(item.name, e.name) << i;
        EXPECT_EQ(item.named, e.named) << i;
        EXPECT_EQ(item.complete, e.complete) << i;
        EXPECT_EQ(item.character, e.character) << i;
        EXPECT_EQ(item.jumpTarget, e.jumpTarget) << i;
        EXPECT_EQ(item.targetItem, e.targetItem) << i;
    }
    // The jump into InputCh's character leads to the file's byte 15, which starts no item.
    EXPECT_EQ(r.items[4].jumpTargetOffset, 15u);
    EXPECT_EQ(r.items[2].jumpOffset, -4);
}

// The salvage ----------------------------------------------------------------------------

TEST(Salvage, AValidFileIsTheFileItselfAndItsTextIsTheTextOutput) {
    reliability::Random random(11);
    for (int n = 0; n < 100; ++n) {
        const std::vector<std::uint8_t> file = reliability::generatedFile(random);
        const SalvageResult result = salvage(file);
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(result.binary, file);
        EXPECT_TRUE(result.leftOut.empty());
        for (const SalvagedRecord& r : result.records) EXPECT_EQ(r.state, RecordState::Intact);
        // The text is the text output's, with one comment line before each macro.
        std::string withoutNotes;
        std::size_t at = 0;
        while (at < result.text.size()) {
            std::size_t end = result.text.find('\n', at);
            end = end == std::string::npos ? result.text.size() : end + 1;
            if (result.text.compare(at, 9, "* Offset ") != 0)
                withoutNotes.append(result.text, at, end - at);
            at = end;
        }
        TextOptions options;
        options.warningLimit = INT16_MAX;
        EXPECT_TRUE(withoutNotes == writeText(file, options).text) << "file " << n;
    }
}

TEST(Salvage, ACutAtEveryOffsetKeepsEveryWholeRecordBeforeIt) {
    const std::vector<std::uint8_t> file =
        fileOf({record(59, bytes({92, 40, 'a', 158, 0xFC, 0xFF})), record(60, bytes({3})),
                record(305, bytes({40, 'x', 40, 'y', 200, 'z'})),
                record(61, bytes({1, 2, 3, 4, 5, 6, 7}))});
    const Inspection original = inspect(file);
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const std::vector<std::uint8_t> damaged(file.begin(),
                                                file.begin() + static_cast<long>(cut));
        const SalvageResult result = salvage(damaged);
        ASSERT_EQ(reliability::checkSalvage(damaged), "") << cut;
        std::size_t whole = 0;
        for (const InspectedRecord& r : original.records)
            if (r.offset + r.length <= cut) ++whole;
        ASSERT_EQ(result.records.size(), whole) << "cut at " << cut;
        for (std::size_t i = 0; i < whole; ++i) {
            const InspectedRecord& r = original.records[i];
            EXPECT_EQ(result.records[i].offset, r.offset);
            EXPECT_EQ(
                result.records[i].body,
                std::vector<std::uint8_t>(file.begin() + static_cast<long>(r.offset) + 6,
                                          file.begin() + static_cast<long>(r.offset + r.length)));
        }
        // What is left of the record the cut went through is said to run past the end.
        if (cut > 7 && !result.leftOut.empty()) {
            EXPECT_EQ(result.leftOut.back().reason, LossReason::Overrun) << cut;
        }
    }
}

/// For each kind of damage, on generated files: the records the damage did not touch come
/// back at their place, hardly any record is made up, and text-mode transfers are undone.
TEST(Salvage, EveryKindOfDamageGivesBackTheUntouchedRecords) {
    for (std::size_t k = 0; k < reliability::kDamageKinds; ++k) {
        const auto kind = static_cast<DamageKind>(k);
        reliability::Random random(100 + k);
        long untouched = 0, back = 0, recovered = 0, madeUp = 0, transfers = 0, undone = 0;
        for (int n = 0; n < 150; ++n) {
            const std::vector<std::uint8_t> file = reliability::fileToDamage(random, kind);
            const reliability::DamagedFile damaged = reliability::damageFile(random, file, kind);
            const SalvageResult result = salvage(damaged.bytes);
            ASSERT_EQ(reliability::checkSalvage(damaged.bytes), "")
                << reliability::damageName(kind);
            std::vector<long> place(file.size(), -1);
            for (std::size_t d = 0; d < damaged.original.size(); ++d)
                if (damaged.original[d] >= 0)
                    place[static_cast<std::size_t>(damaged.original[d])] = static_cast<long>(d);
            const Inspection original = inspect(file);
            for (const InspectedRecord& r : original.records) {
                const long at = place[r.offset];
                bool whole = at >= 0;
                for (std::size_t i = 1; whole && i < r.length; ++i)
                    whole = place[r.offset + i] == at + static_cast<long>(i);
                if (!whole) continue;
                ++untouched;
                for (const SalvagedRecord& s : result.records)
                    if (s.offset == static_cast<std::size_t>(at) && s.body.size() + 6 == r.length)
                        ++back;
            }
            for (const SalvagedRecord& s : result.records) {
                ++recovered;
                // A record of the original, or a damaged copy of one where one stood.
                bool known = false;
                for (const InspectedRecord& r : original.records) {
                    const auto first = file.begin() + static_cast<long>(r.offset);
                    known |= s.body == std::vector<std::uint8_t>(
                                           first + 6, first + static_cast<long>(r.length));
                    known |= s.offset < damaged.original.size() &&
                             damaged.original[s.offset] == static_cast<long>(r.offset);
                }
                if (!known) ++madeUp;
            }
            if (damaged.bytes != file &&
                (kind == DamageKind::CrInserted || kind == DamageKind::CrLfCollapsed)) {
                ++transfers;
                if (result.binary == file) ++undone;
            }
        }
        const std::string_view name = reliability::damageName(kind);
        // The goals are at most 1 in 1,000 made up and 99% back over many more copies (the
        // README's table); these few copies are held to a margin of them.
        EXPECT_LE(madeUp * 500, recovered) << name << ": " << madeUp << " of " << recovered;
        EXPECT_GE(back * 100, untouched * 95) << name << ": " << back << " of " << untouched;
        if (kind == DamageKind::CrInserted) {
            EXPECT_EQ(undone, transfers) << name;
        }
        if (kind == DamageKind::CrLfCollapsed) {
            EXPECT_GE(undone * 2, transfers) << name;
        }
    }
}

TEST(Salvage, TheRecordsBeforeBytesLostComeBackAsTheWalkFoundThem) {
    // Bytes taken out of a file can often be made up for by putting CRs before LF bytes, as
    // undoing a collapsing transfer does; where that puts them before the records the walk from
    // the header finds in their places, the records after them come out wrong. The records
    // before the loss come back as they were, every one where a transfer was undone. (Now and
    // then the last of them gives way to a chain that begins inside it, as a record that lost
    // bytes inside it must.)
    reliability::Random random(4);
    long before = 0, back = 0, transfers = 0;
    for (int n = 0; n < 1500; ++n) {
        const std::vector<std::uint8_t> file = reliability::generatedFile(random);
        const reliability::DamagedFile damaged =
            reliability::damageFile(random, file, DamageKind::Deletion);
        const SalvageResult result = salvage(damaged.bytes);
        const bool transfer = result.transfer != TextTransfer::None;
        transfers += transfer ? 1 : 0;
        std::size_t i = 0;
        for (const InspectedRecord& r : inspect(file).records) {
            if (r.offset + r.length > damaged.lost.front()) break;
            ++before;
            const bool same = i < result.records.size() && result.records[i].offset == r.offset &&
                              result.records[i].body.size() == r.bodyLength &&
                              result.records[i].state != RecordState::Recovered;
            if (same) ++i;
            back += same ? 1 : 0;
            EXPECT_TRUE(same || !transfer) << "copy " << n << ", record at " << r.offset;
        }
    }
    EXPECT_GE(back * 1000, before * 995) << back << " of " << before;
    EXPECT_LT(transfers * 10, 1500) << transfers << " losses taken for a transfer";
}

TEST(Salvage, ADamagedHeaderIsPutRightWhenTheRecordsAreSound) {
    const std::vector<std::uint8_t> file =
        fileOf({record(59, bytes({3, 4})), record(60, bytes({40, 'q'}))});
    for (std::size_t i = 0; i < 7; ++i) {
        std::vector<std::uint8_t> damaged = file;
        damaged[i] ^= 0x5A;
        const SalvageResult result = salvage(damaged);
        // Byte 6 is not examined: that file is valid, and its salvage is the file itself.
        EXPECT_EQ(result.binary, i < 6 ? file : damaged) << "byte " << i;
        EXPECT_EQ(result.records.size(), 2u) << "byte " << i;
        EXPECT_EQ(result.headerDamaged, i < 6) << "byte 6 is not examined";
    }
}

TEST(Salvage, FindingsAreToldWithTheirCodesAsTheProgramTellsThem) {
    const std::vector<std::uint8_t> file =
        fileOf({record(59, bytes({3, 4})), record(60, bytes({40, '\n'}))});
    // A CR before every LF, as a text-mode transfer puts it.
    std::vector<std::uint8_t> crInserted;
    for (std::uint8_t b : file) {
        if (b == '\n') crInserted.push_back('\r');
        crInserted.push_back(b);
    }
    std::vector<std::uint8_t> badHeader = file;
    badHeader[2] ^= 0x5A;
    std::vector<std::uint8_t> cut = file;
    cut.resize(cut.size() - 1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<DiagnosticCode> codes;
    } cases[] = {
        {"valid", file, {}},
        {"CR inserted", crInserted, {DiagnosticCode::TransferUndone}},
        {"header", badHeader, {DiagnosticCode::HeaderReplaced}},
        {"cut", cut, {DiagnosticCode::BytesLeftOut}},
        {"nothing",
         byteList("\xff\xffTAK\x12\x00\x01"),
         {DiagnosticCode::BytesLeftOut, DiagnosticCode::NothingSalvaged}},
    };
    TextOptions options;
    options.sourceName = "old\n.mac";
    for (const Case& c : cases) {
        const SalvageResult result = salvage(c.bytes, options);
        std::vector<DiagnosticCode> codes;
        for (const Diagnostic& d : result.findings) {
            codes.push_back(d.code);
            EXPECT_EQ(d.line, 0) << c.what;
            EXPECT_EQ(d.severity, d.code == DiagnosticCode::NothingSalvaged ? Severity::Error
                                                                            : Severity::Warning)
                << c.what;
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        if (!codes.empty() && codes.back() == DiagnosticCode::NothingSalvaged) {
            EXPECT_EQ(result.findings.back().message, "No macro could be got back from old?.mac.");
        }
    }
}

TEST(Salvage, BytesLostInARecordOfManyLineFeedsAreNoTextModeTransfer) {
    // Putting a CR before four of the ten LF bytes (GotoBlockEnd) would make the records fit
    // again; four bytes lost in one record are the likelier damage, and no byte is made up.
    const std::string body = std::string(10, 10) + bytes({40, 'a', 40, 'b', 40, 'c', 40, 'd', 3});
    const std::vector<std::uint8_t> file =
        fileOf({record(59, bytes({3})), record(60, body), record(61, bytes({4, 5})),
                record(62, bytes({6}))});
    std::vector<std::uint8_t> damaged = file;
    damaged.erase(damaged.begin() + 30, damaged.begin() + 34);
    const SalvageResult result = salvage(damaged);
    EXPECT_EQ(result.transfer, TextTransfer::None);
    ASSERT_EQ(reliability::checkSalvage(damaged), "");
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[0].firstKey, 59);
    EXPECT_EQ(result.records[1].firstKey, 61);
    EXPECT_EQ(result.records[2].firstKey, 62);

    // Three CR LF pairs of one record that a transfer collapsed are undone.
    const std::string pairs = bytes({40, 13, 10, 40, 13, 10, 40, 13, 10, 3});
    const std::vector<std::uint8_t> typed = fileOf({record(59, pairs), record(60, bytes({4}))});
    const SalvageResult undone = salvage(collapsedCopy(typed));
    EXPECT_EQ(undone.transfer, TextTransfer::CrLfCollapsed);
    EXPECT_EQ(undone.binary, typed);
    EXPECT_EQ(undone.records[0].state, RecordState::Recovered);
    EXPECT_EQ(undone.records[1].state, RecordState::Intact);
}

TEST(Salvage, ACollapsedPairIsPutBackWhereTheBodyReadsBest) {
    // Each body holds a CR LF pair and a second LF; collapsed, either LF could have held the
    // CR, and the records fit either way.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        // Only the typed CR tells: the other reading types LF and pages down half a page.
        {"a typed CR before GotoBlockEnd", bytes({40, 'a', 40, 13, 10, 1, 10, 3})},
        {"a CR tested for before GotoBlockEnd", bytes({200, 13, 10, 157, 2, 0, 1, 10})},
        // Both readings type a CR; the jump lands on an item in one of them only.
        {"a jump that lands on an item", bytes({158, 6, 0, 40, 13, 10, 1, 40, 10})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> file =
            fileOf({record(59, bytes({3})), record(60, c.body), record(61, bytes({4}))});
        const SalvageResult result = salvage(collapsedCopy(file));
        EXPECT_EQ(result.transfer, TextTransfer::CrLfCollapsed);
        EXPECT_EQ(result.binary, file);
    }
}

TEST(Salvage, ArbitraryBytesGiveAValidFileOfRecordsTakenAsTheyStand) {
    testing::Xorshift next(99);
    for (int n = 0; n < 400; ++n) {
        std::vector<std::uint8_t> bytes(next() % 3000);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(next() % (n % 2 == 0 ? 256 : 12));
        if (n % 3 == 0 && bytes.size() >= 7)
            std::copy(kHeader.begin(), kHeader.end(), bytes.begin());
        ASSERT_EQ(reliability::checkSalvage(bytes), "") << n;
    }
    // Nothing at all, or nothing but zeros, gives no record.
    EXPECT_TRUE(salvage({}).records.empty());
    EXPECT_TRUE(salvage(std::vector<std::uint8_t>(2048, 0)).records.empty());
}

}  // namespace
}  // namespace olvx
