// The salvage of a damaged binary macro file: a text-mode transfer undone, the records found,
// and a valid binary macro file and a text macro file made of them.
#include <cstdint>
#include <exception>
#include <string>

#include "diag/reporter.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "format/salvage_plan.h"
#include "format/text_transfer.h"
#include "olvx/olvx.h"
#include "textout/text_file_writer.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// Keeps every message as a Diagnostic.
class CollectingSink : public DiagnosticSink {
  public:
    explicit CollectingSink(std::vector<Diagnostic>& list) : list_(list) {}
    void report(const Message& m) override {
        list_.push_back(
            Diagnostic{m.kind == MessageKind::Warning ? Severity::Warning : Severity::Error,
                       m.at.line, m.at.column, std::string(m.text)});
    }

  private:
    std::vector<Diagnostic>& list_;
};

std::string hex(std::size_t value) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + digits;
}

std::string place(std::size_t offset) {
    return std::to_string(offset) + " (" + hex(offset) + ")";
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
    return {};
}

std::string_view lossText(LossReason reason) {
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
    }
    return {};
}

std::string lossLine(const LeftOut& lost) {
    std::string text = "Left out " + std::to_string(lost.length) +
                       (lost.length == 1 ? " byte" : " bytes") + " at offset " +
                       place(lost.offset) + ": ";
    text.append(lossText(lost.reason));
    text += '.';
    return text;
}

/// The layout switches of a text output run as the writer takes them.
LayoutOptions layoutOf(const TextOptions& options) {
    LayoutOptions layout;
    layout.lineWidth = static_cast<std::int16_t>(static_cast<std::uint16_t>(options.lineWidth));
    layout.indent = static_cast<std::int16_t>(static_cast<std::uint16_t>(options.indent));
    layout.continuation = options.continuationMarks;
    layout.doubleQuotes = options.doubleQuotes;
    layout.underscores = options.underscores;
    layout.mixedCase = options.mixedCase;
    layout.utf8 = options.utf8;
    layout.lfLineEnds = options.lineEnd == LineEnd::Lf;
    return layout;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

/// The records the plan keeps, read from `data`; offsets told by `origin` where a transfer was
/// undone.
void takeRecords(std::span<const std::uint8_t> data, const SalvagePlan& plan,
                 const std::vector<std::size_t>* origin, SalvageResult& result) {
    auto damagedOffset = [origin](std::size_t offset) {
        return origin == nullptr || offset >= origin->size() ? offset : (*origin)[offset];
    };
    // A record whose bytes a transfer changed is not as the damaged file holds it.
    auto changed = [origin](std::size_t begin, std::size_t end) {
        if (origin == nullptr) return false;
        for (std::size_t k = begin; k + 1 < end; ++k)
            if ((*origin)[k + 1] != (*origin)[k] + 1) return true;
        return false;
    };
    for (const PlannedRecord& planned : plan.records) {
        const std::size_t p = planned.offset;
        const std::size_t length = readWord(data, p);
        const auto body = data.subspan(p + kRecordHeaderSize, length);
        const RecordState state = changed(p, p + kRecordHeaderSize + length)
                                      ? RecordState::Recovered
                                      : static_cast<RecordState>(planned.state);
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

void writeSalvagedText(SalvageResult& result, const TextOptions& options) {
    std::vector<std::string> notes;
    notes.reserve(result.records.size());
    for (const SalvagedRecord& record : result.records) {
        std::string note = "Offset " + place(record.offset) + " in the damaged file: ";
        note.append(stateText(record.state));
        notes.push_back(std::move(note));
    }
    CollectingSink sink(result.diagnostics);
    Reporter reporter(sink);
    // Every record the salvage found goes into the text, however many warnings its writing
    // gives: a salvage that stopped at the warning limit would leave macros out.
    reporter.setWarningLimit(INT16_MAX);
    StringSink text(result.text);
    const std::size_t size = static_cast<std::size_t>(std::max(checkMacroFile(result.binary), 0));
    writeAnnotatedTextFile(
        std::span<const std::uint8_t>(result.binary).first(size), layoutOf(options),
        TextFileStart{!options.headerComment, options.sourceName}, notes, reporter, text);
    result.ok = reporter.exitCode() == 0;
}

}  // namespace

SalvageResult salvage(std::span<const std::uint8_t> damaged, const TextOptions& options) {
    SalvageResult result{false, false, TextTransfer::None, {}, {}, {}, {}, {}, false};
    try {
        const int validSize = checkMacroFile(damaged);
        // A CR put before an LF that begins a record makes a CR LF trailer, which the loader
        // takes as the end of the records: more bytes after it may be records moved by a
        // text-mode transfer.
        std::optional<UndoneTransfer> undone;
        if (validSize < 0 || static_cast<std::size_t>(validSize) + 2 < damaged.size())
            undone = undoTextTransfer(damaged);
        result.valid = validSize >= 0 && !undone;
        if (result.valid) {
            takeRecords(damaged, planSalvage(damaged), nullptr, result);
            result.binary.assign(damaged.begin(), damaged.end());
        } else if (undone) {
            result.transfer = undone->kind == TransferKind::CrInserted
                                  ? TextTransfer::CrInserted
                                  : TextTransfer::CrLfCollapsed;
            takeRecords(undone->bytes, planSalvage(undone->bytes), &undone->origin, result);
            result.binary = buildBinary(result.records);
        } else {
            const SalvagePlan plan = planSalvage(damaged);
            result.headerDamaged = plan.headerDamaged;
            takeRecords(damaged, plan, nullptr, result);
            result.binary = buildBinary(result.records);
        }
        writeSalvagedText(result, options);
    } catch (const std::exception&) {
        // Only allocation can throw here.
        result = SalvageResult{false, false, TextTransfer::None, {}, {}, {}, {}, {}, false};
        try {
            result.diagnostics.push_back({Severity::Error, 0, 0, "Not enough memory."});
        } catch (const std::exception&) {
            result.diagnostics.clear();
        }
    }
    return result;
}

}  // namespace olvx
