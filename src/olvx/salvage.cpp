// The salvage of a damaged binary macro file: a text-mode transfer undone, the records found,
// and a valid binary macro file and a text macro file made of them.
#include "olvx/salvage.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "diag/printable_name.h"
#include "diag/reporter.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "format/salvage_plan.h"
#include "format/text_transfer.h"
#include "olvx/conversion.h"
#include "olvx/diagnostic_list.h"
#include "olvx/olvx.h"
#include "olvx/record_walk.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

std::string place(std::size_t offset) {
    return std::to_string(offset) + " (0x" + hexNumber(offset) + ")";
}

std::string_view stateText(RecordState state) {
    switch (state) {
        case RecordState::Intact:
            return "intact";
        case RecordState::EndsAtDamage:
            return "intact up to damage right after it; its last bytes may be damaged";
        case RecordState::Recovered:
            return "recovered past damage";
    }
    // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
    // warn when a new state lacks its text.
    return {};
}

std::string lossText(LossReason reason) {
    switch (reason) {
        case LossReason::Damaged:
            return "no record could be found in them";
        case LossReason::Overrun:
            return "a record that runs past the end of the data";
        case LossReason::EmptyRecord:
            return "a record of key code 0 with an empty body";
        case LossReason::NoRoom:
            return "a record past the 4096 bytes a binary macro file holds";
        case LossReason::Undecodable:
            return "a record whose body ends inside an item";
        case LossReason::NotSearched:
            return "past the first " + std::to_string(kMaxSalvageInput) +
                   " bytes, which are all a salvage searches";
    }
    return {};
}

// Reads the offset, length and reason but not `text`, so a caller fills those three first and then
// stores the line made here.
std::string lossLine(const LeftOut& lost) {
    std::string text = "Left out " + std::to_string(lost.length) +
                       (lost.length == 1 ? " byte" : " bytes") + " at offset " +
                       place(lost.offset) + ": ";
    text.append(lossText(lost.reason));
    text += '.';
    return text;
}

// Low byte first: 0x0102 is appended as 02 01.
void appendWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

/// The records the plan keeps, read from `data`; offsets told by `origin` where a transfer was
/// undone.
void takeRecords(std::span<const std::uint8_t> data, const SalvagePlan& plan,
                 const std::vector<std::size_t>* origin, SalvageResult& result) {
    // `origin` gives, for each byte of the repaired data, its offset in the damaged file. An
    // offset at or past the end of that map has no entry and is returned as it is, as is every
    // offset when no transfer was undone.
    auto damagedOffset = [origin](std::size_t offset) {
        return origin == nullptr || offset >= origin->size() ? offset : (*origin)[offset];
    };
    // A record whose bytes a transfer changed is not as the damaged file holds it.
    auto changed = [origin](std::size_t begin, std::size_t end) {
        if (origin == nullptr) return false;
        // Bytes untouched by the transfer have origins that rise by exactly one. A removed byte
        // leaves a gap, as in 10, 11, 13, and marks the record as changed. Only pairs inside the
        // record are compared, so a change just before its first byte does not count. The map is
        // indexed without a check: the record must lie wholly within the data.
        for (std::size_t k = begin; k + 1 < end; ++k)
            if ((*origin)[k + 1] != (*origin)[k] + 1) return true;
        return false;
    };
    for (const PlannedRecord& planned : plan.records) {
        const std::size_t p = planned.offset;
        // A record starts with three words: the body length at p, the first key at p + 2 and the
        // second key at p + 4. The plan must name only records that fit in `data`, because subspan
        // does not check its range.
        const std::size_t length = readWord(data, p);
        const auto body = data.subspan(p + kRecordHeaderSize, length);
        // A change by the transfer outweighs the state the plan gives. The cast needs the plan's
        // states and RecordState to keep the same numeric values; the cast of the loss reason
        // below needs the same.
        const RecordState state = changed(p, p + kRecordHeaderSize + length)
                                      ? RecordState::Recovered
                                      : static_cast<RecordState>(planned.state);
        // The body is copied because `data` may be the repaired bytes, which are gone once
        // salvageRecords returns.
        result.records.push_back(
            SalvagedRecord{damagedOffset(p), state, readWord(data, p + 2), readWord(data, p + 4),
                           std::vector<std::uint8_t>(body.begin(), body.end())});
    }
    for (const PlannedLossSpan& lost : plan.lost) {
        LeftOut shown{
            damagedOffset(lost.offset), lost.length, static_cast<LossReason>(lost.reason), {}};
        shown.text = lossLine(shown);
        result.leftOut.push_back(std::move(shown));
    }
}

// Writes back the layout that takeRecords reads: a record with a 3-byte body becomes 03 00, two
// key words and the body, 9 bytes in all. The length fits its word because each body was cut by a
// 16-bit length. Without records the result is the file header alone.
std::vector<std::uint8_t> buildBinary(const std::vector<SalvagedRecord>& records) {
    std::vector<std::uint8_t> out(kMacroFileHeader.begin(), kMacroFileHeader.end());
    for (const SalvagedRecord& record : records) {
        appendWord(out, static_cast<std::uint16_t>(record.body.size()));
        appendWord(out, record.firstKey);
        appendWord(out, record.secondKey);
        out.insert(out.end(), record.body.begin(), record.body.end());
    }
    return out;
}

}  // namespace

SalvageResult salvageRecords(std::span<const std::uint8_t> damaged, std::size_t inputSize) {
    SalvageResult result{false, false, TextTransfer::None, {}, {}, {}, {}, {}, true};
    const int validSize = checkMacroFile(damaged);
    // A CR put before an LF that begins a record makes a CR LF trailer, which the loader takes
    // as the end of the records: more bytes after it may be records moved by a text-mode
    // transfer.
    std::optional<UndoneTransfer> undone;
    // A negative size means the check failed, and testing it first keeps it out of the unsigned
    // cast. With a valid size of 100, a file of 102 bytes is left alone, while one of 103 is tried
    // for a transfer.
    if (validSize < 0 || static_cast<std::size_t>(validSize) + 2 < damaged.size())
        undone = undoTextTransfer(damaged, lastWalkedRecord(damaged));
    // A file that passes the check still counts as damaged when a transfer could be undone in it.
    result.valid = validSize >= 0 && !undone;
    if (result.valid) {
        takeRecords(damaged, planSalvage(damaged), nullptr, result);
        // A valid file is kept byte for byte instead of being rebuilt from its records.
        result.binary.assign(damaged.begin(), damaged.end());
    } else if (undone) {
        result.transfer = undone->kind == TransferKind::CrInserted ? TextTransfer::CrInserted
                                                                   : TextTransfer::CrLfCollapsed;
        takeRecords(undone->bytes, planSalvage(undone->bytes), &undone->origin, result);
        result.binary = buildBinary(result.records);
    } else {
        const SalvagePlan plan = planSalvage(damaged);
        result.headerDamaged = plan.headerDamaged;
        takeRecords(damaged, plan, nullptr, result);
        result.binary = buildBinary(result.records);
    }
    // With 100 bytes given of a 150-byte input, the last entry is 50 bytes at offset 100. The
    // default `inputSize` of 0 adds none.
    if (inputSize > damaged.size()) {
        LeftOut tail{damaged.size(), inputSize - damaged.size(), LossReason::NotSearched, {}};
        tail.text = lossLine(tail);
        result.leftOut.push_back(std::move(tail));
    }
    return result;
}

// One note for each record, in the same order, so that note and record share an index.
std::vector<std::string> salvageNotes(const SalvageResult& result) {
    std::vector<std::string> notes;
    notes.reserve(result.records.size());
    for (const SalvagedRecord& record : result.records) {
        std::string note = "Offset " + place(record.offset) + " in the damaged file: ";
        note.append(stateText(record.state));
        notes.push_back(std::move(note));
    }
    return notes;
}

// The span points into `result.binary`, so it must not outlive `result` or a change to that
// vector. A failed check gives an empty span.
std::span<const std::uint8_t> salvagedData(const SalvageResult& result) {
    const int size = checkMacroFile(result.binary);
    return std::span<const std::uint8_t>(result.binary)
        .first(static_cast<std::size_t>(std::max(size, 0)));
}

namespace {

std::string_view transferText(TextTransfer transfer) {
    switch (transfer) {
        case TextTransfer::CrInserted:
            return "A text-mode transfer had put a CR before LF bytes; it was undone.";
        case TextTransfer::CrLfCollapsed:
            return "A text-mode transfer had made CR LF pairs into LF; it was undone.";
        case TextTransfer::None:
            break;
    }
    return {};
}

}  // namespace

void reportSalvageFindings(const SalvageResult& result, std::string_view damagedName,
                           Reporter& reporter) {
    if (result.transfer != TextTransfer::None)
        reporter.warning(DiagnosticCode::TransferUndone, transferText(result.transfer), {});
    // With no records the error below tells the outcome, so the header is not mentioned.
    if (result.headerDamaged && !result.records.empty())
        reporter.warning(DiagnosticCode::HeaderReplaced,
                         "The header was damaged; the file written has a right one.", {});
    for (const LeftOut& lost : result.leftOut)
        reporter.warning(DiagnosticCode::BytesLeftOut, lost.text, {});
    if (result.records.empty())
        reporter.error(DiagnosticCode::NothingSalvaged,
                       "No macro could be got back from " + printableName(damagedName) + ".");
}

SalvageResult salvage(std::span<const std::uint8_t> damaged, const TextOptions& options) {
    SalvageResult result{false, false, TextTransfer::None, {}, {}, {}, {}, {}, false};
    try {
        result = salvageRecords(damaged);
        {
            // The findings get a Reporter of their own, so their warnings and errors do not enter
            // the exit code that decides `ok` below.
            ListSink findings(result.findings);
            Reporter reporter(findings);
            reporter.setWarningLimit(kSalvageWarningLimit);
            reportSalvageFindings(result, options.sourceName, reporter);
        }
        const std::vector<std::string> notes = salvageNotes(result);
        WriteSettings settings = writeSettingsFor(options);
        settings.recordNotes = notes;
        // Every record the salvage found goes into the text, however many warnings its writing
        // gives: a salvage that stopped at the warning limit would leave macros out.
        settings.warningLimit = kSalvageWarningLimit;
        ListSink sink(result.diagnostics);
        Reporter reporter(sink);
        StringSink text(result.text);
        writeMacroText(salvagedData(result), settings, reporter, text);
        // Replaces the true that salvageRecords set: success now depends on the writing of the
        // text alone.
        result.ok = reporter.exitCode() == 0;
    } catch (const std::exception&) {
        // Only allocation can throw here.
        result = SalvageResult{false, false, TextTransfer::None, {}, {}, {}, {}, {}, false};
        outOfMemory(result.diagnostics);
    }
    return result;
}

}  // namespace olvx
