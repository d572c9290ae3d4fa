// The search for the records of a damaged binary macro file.
#include "format/salvage_plan.h"

#include <algorithm>

#include "format/macro_decoder.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

/// The longest body a record of a binary macro file can have.
constexpr std::size_t kMaxBodyLength = MaxBinaryFileSize - kHeaderSize - kRecordHeaderSize;
/// Plausible records in a row that make a chain worth taking when it does not reach the end.
constexpr int kTrustedRun = 3;

/// Where the record at `offset` ends, or 0 when no whole record begins there.
std::size_t recordEnd(std::span<const std::uint8_t> data, std::size_t offset) {
    if (offset > data.size() || data.size() - offset < kRecordHeaderSize) return 0;
    const std::size_t end = offset + kRecordHeaderSize + readWord(data, offset);
    return end <= data.size() ? end : 0;
}

/// Whole items only (a body that is the single byte InputCh is the one exception the format
/// allows), and, with `jumpsInside`, every jump into the body or to its end.
bool bodyDecodes(std::span<const std::uint8_t> body, bool jumpsInside = true) {
    if (body.size() == 1 && body[0] == kOpInputCh) return true;
    BodyDecoder decoder(body);
    BodyItem item;
    while (decoder.next(item)) {
        if (!item.complete) return false;
        if (jumpsInside && item.shape == OperandShape::JumpOffset &&
            item.jumpTarget() > body.size())
            return false;
    }
    return true;
}

bool emptyRecord(std::span<const std::uint8_t> data, std::size_t offset) {
    return readWord(data, offset) == 0 && readWord(data, offset + 2) == 0;
}

/// A record that the walk from the header may go on through: whole, with a body of 1 to 4089
/// bytes, a first key code other than 0 and a second that is 0 or a key's. Its body is not
/// looked into: the walk from the header vouches for where it begins.
bool acceptableRecord(std::span<const std::uint8_t> data, std::size_t offset) {
    const std::size_t end = recordEnd(data, offset);
    if (end == 0) return false;
    const std::size_t length = end - offset - kRecordHeaderSize;
    const std::uint16_t firstKey = readWord(data, offset + 2);
    const std::uint16_t secondKey = readWord(data, offset + 4);
    return length != 0 && length <= kMaxBodyLength && firstKey != 0 &&
           (secondKey == 0 || keyByCode(secondKey) != nullptr);
}

/// A record of the walk from the header: acceptable, or one whose second key code no key of
/// the table has (a macro may be put on a key by its code) when an acceptable record or the
/// end of the data follows it.
bool walkedRecord(std::span<const std::uint8_t> data, std::size_t offset) {
    if (acceptableRecord(data, offset)) return true;
    const std::size_t end = recordEnd(data, offset);
    if (end == 0) return false;
    const std::size_t length = end - offset - kRecordHeaderSize;
    return length != 0 && length <= kMaxBodyLength && readWord(data, offset + 2) != 0 &&
           (end == data.size() || acceptableRecord(data, end));
}

/// How many plausible records follow each other from `offset`, up to `enough`.
int plausibleRun(std::span<const std::uint8_t> data, std::size_t offset, int enough) {
    int run = 0;
    while (run < enough && plausibleRecord(data, offset)) {
        ++run;
        offset = recordEnd(data, offset);
    }
    return run;
}

/// For each offset, whether the chain of records from it ends exactly at the end of the data.
std::vector<std::uint8_t> chainsToEnd(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> reaches(data.size() + 1, 0);
    reaches[data.size()] = 1;
    for (std::size_t offset = data.size(); offset-- > 0;) {
        const std::size_t end = recordEnd(data, offset);
        reaches[offset] = end != 0 && reaches[end] != 0 ? 1 : 0;
    }
    return reaches;
}

class Planner {
  public:
    explicit Planner(std::span<const std::uint8_t> data) : data_(data) {}

    SalvagePlan run() {
        std::optional<MacroFileBreak> header = headerBreak(data_);
        plan_.headerDamaged = header.has_value();
        if (data_.size() < kHeaderSize) {
            lose(0, data_.size(), PlannedLoss::Damaged);
            return finish();
        }
        const RecordWalkEnd walk = walkRecordsToEnd(data_);
        if (!walk.broken) {
            // The records fill the data (or end at a CR LF the loader drops): every one stays.
            RecordDecoder decoder(data_.first(walk.end));
            MacroFileRecord record;
            std::size_t offset = decoder.position();
            while (decoder.next(record)) {
                if (emptyRecord(data_, offset))
                    lose(offset, kRecordHeaderSize, PlannedLoss::EmptyRecord);
                else
                    keep(offset, PlannedState::Intact);
                offset = decoder.position();
            }
            return finish();
        }

        // The walk from the header, up to its break or its first record that cannot be one: the
        // walk has left the records there.
        RecordDecoder decoder(data_);
        MacroFileRecord record;
        std::size_t stop = decoder.position();
        while (walkedRecord(data_, stop) && decoder.next(record)) {
            keep(stop, PlannedState::Intact);
            stop = decoder.position();
        }
        const bool cutShort = stop == walk.end;
        std::size_t from = stop;
        // A header that lost or gained bytes moves every record: look from the damage on.
        if (plan_.records.empty() && header) from = std::min(from, header->offset);
        resynchronise(from, cutShort);
        return finish();
    }

  private:
    void keep(std::size_t offset, PlannedState state) { plan_.records.push_back({offset, state}); }
    void lose(std::size_t offset, std::size_t length, PlannedLoss reason) {
        if (length > 0) plan_.lost.push_back({offset, length, reason});
    }

    /// The first offset from `from` on where a chain worth taking begins, or the data's size.
    std::size_t findChain(std::size_t from, bool& toEnd) const {
        for (std::size_t offset = from; offset < data_.size(); ++offset) {
            // A chain that ends exactly at the end of the data needs a start whose keys can
            // be a record's; a shorter one, three plausible records in a row.
            toEnd = reachesEnd_[offset] != 0;
            if (toEnd && acceptableRecord(data_, offset)) return offset;
            toEnd = false;
            if (plausibleRun(data_, offset, kTrustedRun) >= kTrustedRun) return offset;
        }
        return data_.size();
    }

    /// Where the walk from `gap` through whole records of a key reaches `start` exactly, the
    /// records on the way are vouched for from both sides (the walk that led to them and the
    /// chain found after them) even when they do not look like records: they are kept.
    bool bridged(std::size_t gap, std::size_t start) {
        std::size_t offset = gap;
        while (offset < start) {
            const std::size_t end = recordEnd(data_, offset);
            if (end == 0 || end == offset + kRecordHeaderSize || readWord(data_, offset + 2) == 0)
                return false;
            offset = end;
        }
        if (offset != start) return false;
        for (offset = gap; offset < start; offset = recordEnd(data_, offset))
            keep(offset, PlannedState::Recovered);
        return true;
    }

    /// Takes the chains past the damage that begins at `from`. `cutShort`: the damage begins
    /// with a record that runs past the end of the data.
    void resynchronise(std::size_t from, bool cutShort) {
        reachesEnd_ = chainsToEnd(data_);
        if (!plan_.records.empty()) {
            // Bytes lost or gained inside the last record of the walk leave its length pointing
            // past the records that follow it: a chain to the end that begins inside it shows
            // that it holds the start of the next record, so it is damaged and gives way.
            // A chain that would not fit in a binary macro file after the records before it
            // would not be kept, and shows nothing.
            const std::size_t last = plan_.records.back().offset;
            for (std::size_t offset = last + 1; offset < from; ++offset) {
                if (reachesEnd_[offset] == 0 || !acceptableRecord(data_, offset)) continue;
                if (last + (data_.size() - offset) > MaxBinaryFileSize) continue;
                plan_.records.pop_back();
                from = last;
                break;
            }
        }
        std::size_t gap = from;
        while (from < data_.size()) {
            bool toEnd = false;
            const std::size_t start = findChain(from, toEnd);
            if (start == data_.size()) {
                lose(gap, data_.size() - gap,
                     cutShort ? PlannedLoss::Overrun : PlannedLoss::Damaged);
                return;
            }
            if (!bridged(gap, start)) lose(gap, start - gap, PlannedLoss::Damaged);
            cutShort = false;
            std::size_t offset = start;
            if (toEnd) {
                // The chain ends exactly at the end of the data: its records are the file's, as
                // the walk of a file that fills its data finds them.
                while (offset < data_.size()) {
                    const std::size_t end = recordEnd(data_, offset);
                    if (emptyRecord(data_, offset))
                        lose(offset, end - offset, PlannedLoss::EmptyRecord);
                    else
                        keep(offset, PlannedState::Recovered);
                    offset = end;
                }
                return;
            }
            // Once three plausible records have shown where the records are, the chain goes on
            // as the walk from the header does.
            while (acceptableRecord(data_, offset)) {
                keep(offset, PlannedState::Recovered);
                offset = recordEnd(data_, offset);
            }
            from = offset;
            gap = offset;
        }
    }

    /// The states of the records of the walk from the header, the room of 4096 bytes, and the
    /// losses in the order of the data.
    SalvagePlan finish() {
        std::vector<PlannedRecord> kept;
        std::size_t size = kHeaderSize;
        for (std::size_t i = 0; i < plan_.records.size(); ++i) {
            PlannedRecord record = plan_.records[i];
            const std::size_t end = recordEnd(data_, record.offset);
            const bool followed = i + 1 < plan_.records.size()
                                      ? plan_.records[i + 1].offset == end
                                      : end == data_.size() || end == walkEnd();
            if (record.state == PlannedState::Intact && !followed)
                record.state = PlannedState::EndsAtDamage;
            if (size + (end - record.offset) > MaxBinaryFileSize) {
                lose(record.offset, end - record.offset, PlannedLoss::NoRoom);
                continue;
            }
            size += end - record.offset;
            kept.push_back(record);
        }
        plan_.records = std::move(kept);
        std::sort(
            plan_.lost.begin(), plan_.lost.end(),
            [](const PlannedLossSpan& a, const PlannedLossSpan& b) { return a.offset < b.offset; });
        return std::move(plan_);
    }

    /// Where a CR LF trailer stands, which ends the records as the end of the data does.
    std::size_t walkEnd() const {
        const RecordWalkEnd walk = walkRecordsToEnd(data_);
        return walk.crLfTrailer ? walk.end : data_.size();
    }

    std::span<const std::uint8_t> data_;
    SalvagePlan plan_;
    std::vector<std::uint8_t> reachesEnd_;
};

}  // namespace

bool plausibleRecord(std::span<const std::uint8_t> data, std::size_t offset) {
    const std::size_t end = recordEnd(data, offset);
    if (end == 0) return false;
    const std::size_t length = end - offset - kRecordHeaderSize;
    if (length == 0 || length > kMaxBodyLength) return false;
    const std::uint16_t firstKey = readWord(data, offset + 2);
    const std::uint16_t secondKey = readWord(data, offset + 4);
    if (firstKey == 0 || (secondKey != 0 && keyByCode(secondKey) == nullptr)) return false;
    return bodyDecodes(data.subspan(offset + kRecordHeaderSize, length));
}

std::size_t lastWalkedRecord(std::span<const std::uint8_t> data) {
    std::size_t last = 0;
    for (std::size_t offset = kHeaderSize; walkedRecord(data, offset);
         offset = recordEnd(data, offset))
        last = offset;
    return last;
}

SalvagePlan planSalvage(std::span<const std::uint8_t> data) {
    const std::span<const std::uint8_t> searched =
        data.first(std::min(data.size(), kMaxSalvageInput));
    SalvagePlan plan = Planner(searched).run();
    if (data.size() > searched.size())
        plan.lost.push_back(
            {searched.size(), data.size() - searched.size(), PlannedLoss::NotSearched});
    return plan;
}

}  // namespace olvx
