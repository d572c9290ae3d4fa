// The search for the bytes a text-mode transfer changed: a walk over the damaged bytes that
// emits the file as it was, choosing at each LF whether it held a CR, and backing up to the
// last choice when the records cannot end exactly at the end of the data.
#include "format/text_transfer.h"

#include <algorithm>
#include <unordered_set>

#include "format/macro_decoder.h"
#include "format/macro_image.h"
#include "vocab/command_table.h"

namespace olvx {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
/// Header bytes that must match; byte 6 is not examined.
constexpr std::size_t kCheckedHeaderBytes = 6;
/// The bytes the search may emit in all, over every path it tries: it gives up past that.
constexpr std::size_t kSearchBudget = std::size_t{1} << 21;

/// The record structure of the bytes emitted so far: where the current record begins and, once
/// its length has been read, where it ends.
struct Structure {
    std::size_t emitted = 0;
    std::size_t start = kHeaderSize;
    std::size_t end = 0;  ///< 0 until the record's length is read
    std::uint8_t low = 0;

    /// Takes the next byte; false when the file can no longer be a binary macro file.
    bool take(std::uint8_t byte) {
        const std::size_t at = emitted++;
        if (at < kCheckedHeaderBytes && byte != kMacroFileHeader[at]) return false;
        if (at == start) {
            low = byte;
        } else if (at == start + 1) {
            end = start + kRecordHeaderSize + static_cast<std::size_t>(low | (byte << 8));
            if (end > MaxBinaryFileSize) return false;
        }
        if (end != 0 && emitted == end) {
            start = end;
            end = 0;
        }
        return emitted <= MaxBinaryFileSize;
    }
    /// The records end exactly here.
    bool complete() const { return emitted == start && end == 0; }

    std::uint64_t key(std::size_t damagedOffset) const {
        const std::uint64_t pending = end != 0 ? end : (emitted == start + 1 ? low : 0);
        return static_cast<std::uint64_t>(damagedOffset) |
               (static_cast<std::uint64_t>(emitted) << 14) |
               (static_cast<std::uint64_t>(start) << 27) | (pending << 44);
    }
};

/// A place where the damaged bytes leave two readings; the second is tried on backing up.
struct Choice {
    std::size_t damagedOffset;
    Structure structure;
    std::size_t emitted;
};

class Search {
  public:
    Search(std::span<const std::uint8_t> damaged, TransferKind kind, std::size_t walked = 0)
        : damaged_(damaged), kind_(kind), walked_(walked) {}

    std::optional<UndoneTransfer> run() {
        std::size_t d = 0;
        Structure structure;
        bool secondReading = false;
        for (;;) {
            bool fits = true;
            if (d == damaged_.size()) {
                if (structure.complete() && structure.emitted >= kHeaderSize)
                    return UndoneTransfer{kind_, std::move(bytes_), std::move(origin_)};
                fits = false;
            } else {
                fits = step(d, structure, secondReading);
            }
            secondReading = false;
            if (fits && spent_ <= kSearchBudget) continue;
            if (spent_ > kSearchBudget || choices_.empty()) return std::nullopt;
            // Back to the last choice, which now takes its second reading.
            const Choice choice = choices_.back();
            choices_.pop_back();
            d = choice.damagedOffset;
            structure = choice.structure;
            bytes_.resize(choice.emitted);
            origin_.resize(choice.emitted);
            secondReading = true;
        }
    }

  private:
    bool emit(Structure& structure, std::uint8_t byte, std::size_t from) {
        ++spent_;
        bytes_.push_back(byte);
        origin_.push_back(from);
        return structure.take(byte);
    }

    /// Reads the byte at d (and, where a choice is made, the one after it); false when the
    /// bytes emitted can no longer be a binary macro file.
    bool step(std::size_t& d, Structure& structure, bool secondReading) {
        const std::uint8_t byte = damaged_[d];
        const bool crLf = d + 1 < damaged_.size() && byte == kCr && damaged_[d + 1] == kLf;
        if (kind_ == TransferKind::CrInserted && crLf) {
            if (!secondReading && !enterChoice(d, structure)) return false;
            if (secondReading) {
                // The CR was there before the transfer.
                const std::size_t from = d++;
                return emit(structure, kCr, from);
            }
            d += 2;
            return emit(structure, kLf, d - 1);
        }
        if (kind_ == TransferKind::CrLfCollapsed && byte == kLf) {
            // A CR before an LF in the damaged bytes was not part of a pair, which would have
            // been made LF: the LF itself then stood for CR LF.
            const bool afterCr = d > 0 && damaged_[d - 1] == kCr;
            // An LF within the records the walk from the header vouches for stood alone.
            if (!afterCr && d < walked_) return emit(structure, byte, d++);
            if (!afterCr && !secondReading && !enterChoice(d, structure)) return false;
            const std::size_t from = d++;
            if (afterCr || secondReading) {
                if (!emit(structure, kCr, from)) return false;
            }
            return emit(structure, kLf, from);
        }
        return emit(structure, byte, d++);
    }

    /// Notes a choice to come back to; false when this state was tried before.
    bool enterChoice(std::size_t d, const Structure& structure) {
        if (!tried_.insert(structure.key(d)).second) return false;
        choices_.push_back(Choice{d, structure, bytes_.size()});
        return true;
    }

    std::span<const std::uint8_t> damaged_;
    TransferKind kind_;
    std::size_t walked_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> origin_;
    std::vector<Choice> choices_;
    std::unordered_set<std::uint64_t> tried_;
    std::size_t spent_ = 0;
};

/// The readings of one body tried when CR LF pairs were collapsed in it: past this many, the
/// search's own reading stays.
constexpr std::size_t kMaxReadings = 256;

/// How much a reading of a body looks like a body, best first when compared: jumps that lead
/// to no item's start and an operand cut off by the end (a body the editor wrote has none),
/// then the CRs put back as a typed character, then items without a command.
///
/// A CR put back that an item types or tests for, with the LF after it, counts for the reading:
/// on this platform a line ends with CR LF and the Enter key types CR, so a CR is the control
/// character a macro types most often and a typed LF the rarest, and a CR LF pair in a body was
/// most likely a typed CR followed by the command whose opcode is LF. Items without a command
/// count last: in a long body, where the reading between two LFs moves by a byte, their number
/// changes by chance.
struct Likeness {
    int broken = 0;    ///< jumps to no item's start, operands cut off
    int typedCrs = 0;  ///< CRs put back that an item types or tests for
    int unknown = 0;   ///< items whose opcode is no command

    bool operator<(const Likeness& other) const {
        if (broken != other.broken) return broken < other.broken;
        if (typedCrs != other.typedCrs) return typedCrs > other.typedCrs;
        return unknown < other.unknown;
    }
};

/// `from` gives each byte of `body` its damaged offset: a CR put back shares its LF's.
Likeness likeness(std::span<const std::uint8_t> body, std::span<const std::size_t> from) {
    std::vector<std::uint16_t> starts;
    std::vector<std::uint16_t> targets;
    Likeness like;
    BodyDecoder decoder(body);
    BodyItem item;
    while (decoder.next(item)) {
        starts.push_back(item.position);
        if (commandByOpcode(item.opcode) == nullptr) ++like.unknown;
        if (!item.complete) like.broken += 2;
        if (item.complete && item.shape == OperandShape::JumpOffset)
            targets.push_back(item.jumpTarget());
        const std::size_t at = item.position + 1u;
        if (item.complete && item.shape == OperandShape::Character && item.character == kCr &&
            at + 1 < body.size() && body[at + 1] == kLf && from[at] == from[at + 1])
            ++like.typedCrs;
    }
    for (std::uint16_t target : targets) {
        const bool atStart = target == body.size() ||
                             std::find(starts.begin(), starts.end(), target) != starts.end();
        if (!atStart) ++like.broken;
    }
    return like;
}

/// Where several LF bytes of one body could each have been CR LF, the search took the first
/// reading that makes the records fit; every reading fits them, so the one whose items look
/// most like a body's is taken instead (the search's own on a tie).
void chooseCrPlaces(std::span<const std::uint8_t> damaged, UndoneTransfer& undone) {
    std::vector<std::uint8_t>& bytes = undone.bytes;
    std::vector<std::size_t>& origin = undone.origin;
    RecordDecoder records(bytes);
    MacroFileRecord record;
    std::size_t head = records.position();
    while (records.next(record)) {
        const std::size_t begin = head + kRecordHeaderSize;
        const std::size_t end = records.position();
        head = end;
        if (end - begin < 2) continue;
        // The damaged bytes of the body, whole: no pair may reach over its ends.
        const std::size_t first = origin[begin], last = origin[end - 1];
        if ((begin > 0 && origin[begin - 1] == first) ||
            (end < bytes.size() && origin[end] == last))
            continue;
        std::vector<std::size_t> candidates;
        std::size_t restored = 0;
        for (std::size_t d = first; d <= last; ++d) {
            if (damaged[d] != kLf || (d > 0 && damaged[d - 1] == kCr)) continue;
            candidates.push_back(d);
        }
        for (std::size_t k = begin; k + 1 < end; ++k)
            if (origin[k] == origin[k + 1] && !(origin[k] > 0 && damaged[origin[k] - 1] == kCr))
                ++restored;
        if (restored == 0 || restored == candidates.size()) continue;
        // The readings: every choice of `restored` of the candidates, while there are few.
        double readings = 1;
        for (std::size_t i = 0; i < restored; ++i)
            readings =
                readings * static_cast<double>(candidates.size() - i) / static_cast<double>(i + 1);
        if (readings > kMaxReadings) continue;
        auto bodyOf = [&](const std::vector<bool>& chosen, std::vector<std::uint8_t>& body,
                          std::vector<std::size_t>& from) {
            body.clear();
            from.clear();
            std::size_t c = 0;
            for (std::size_t d = first; d <= last; ++d) {
                const bool isCandidate = c < candidates.size() && candidates[c] == d;
                const bool forced = damaged[d] == kLf && d > 0 && damaged[d - 1] == kCr;
                if ((isCandidate && chosen[c]) || forced) {
                    body.push_back(kCr);
                    from.push_back(d);
                }
                body.push_back(damaged[d]);
                from.push_back(d);
                if (isCandidate) ++c;
            }
        };
        std::vector<std::uint8_t> body;
        std::vector<std::size_t> from;
        const auto current = std::span<const std::uint8_t>(bytes).subspan(begin, end - begin);
        std::vector<std::uint8_t> bestBody(current.begin(), current.end());
        std::vector<std::size_t> bestFrom(origin.begin() + static_cast<long>(begin),
                                          origin.begin() + static_cast<long>(end));
        Likeness best = likeness(current, bestFrom);
        std::vector<bool> chosen(candidates.size(), false);
        std::fill(chosen.begin(), chosen.begin() + static_cast<long>(restored), true);
        std::sort(chosen.begin(), chosen.end());
        do {
            bodyOf(chosen, body, from);
            if (body.size() != end - begin) continue;
            const Likeness like = likeness(body, from);
            if (like < best) {
                best = like;
                bestBody = body;
                bestFrom = from;
            }
        } while (std::next_permutation(chosen.begin(), chosen.end()));
        std::copy(bestBody.begin(), bestBody.end(), bytes.begin() + static_cast<long>(begin));
        std::copy(bestFrom.begin(), bestFrom.end(), origin.begin() + static_cast<long>(begin));
    }
}

/// True when one record got more than kMaxCrsPerRecord of the CRs put back. Bytes lost
/// inside one record can be made up for by putting CRs before as many of its LF bytes, which
/// fits the records as well as the transfer does: a collapsed transfer that many pairs in one
/// record explain is more likely such a loss, and is left to the record search.
bool crowdedRecord(const UndoneTransfer& undone) {
    constexpr std::size_t kMaxCrsPerRecord = 3;
    RecordDecoder records(undone.bytes);
    MacroFileRecord record;
    std::size_t head = records.position();
    while (records.next(record)) {
        std::size_t restored = 0;
        for (std::size_t k = head; k + 1 < records.position(); ++k)
            if (undone.origin[k] == undone.origin[k + 1]) ++restored;
        if (restored > kMaxCrsPerRecord) return true;
        head = records.position();
    }
    return false;
}

bool holdsCrLf(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == kCr && bytes[i + 1] == kLf) return true;
    return false;
}

bool holdsLf(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes)
        if (byte == kLf) return true;
    return false;
}

}  // namespace

std::optional<UndoneTransfer> undoTextTransfer(std::span<const std::uint8_t> damaged,
                                               std::size_t walked) {
    // A CR put before every LF at most doubles the file; a collapse only shortens it.
    if (damaged.size() <= 2 * std::size_t{MaxBinaryFileSize} && holdsCrLf(damaged)) {
        if (auto undone = Search(damaged, TransferKind::CrInserted).run()) return undone;
    }
    if (damaged.size() <= MaxBinaryFileSize && holdsLf(damaged)) {
        if (auto undone = Search(damaged, TransferKind::CrLfCollapsed, walked).run()) {
            chooseCrPlaces(damaged, *undone);
            if (!crowdedRecord(*undone)) return undone;
        }
    }
    return std::nullopt;
}

}  // namespace olvx
