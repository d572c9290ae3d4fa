// Which records of a damaged binary macro file can be got back: those of the walk from the
// header up to the damage, and those of chains of records found past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace olvx {

/// The most bytes of a damaged file that are searched for records: a binary macro file holds
/// 4096 bytes, and nothing past this many can belong to one.
inline constexpr std::size_t kMaxSalvageInput = std::size_t{1} << 20;

enum class PlannedState : std::uint8_t { Intact, EndsAtDamage, Recovered };
enum class PlannedLoss : std::uint8_t {
    Damaged,
    Overrun,
    EmptyRecord,
    NoRoom,
    Undecodable,
    NotSearched
};

struct PlannedRecord {
    std::size_t offset;  ///< of its head in the data
    PlannedState state;
};

struct PlannedLossSpan {
    std::size_t offset;
    std::size_t length;
    PlannedLoss reason;
};

struct SalvagePlan {
    bool headerDamaged = false;
    std::vector<PlannedRecord> records;  ///< in the order of the data; together at most 4096 bytes
    std::vector<PlannedLossSpan> lost;   ///< in the order of the data
};

/// The records worth keeping, where a record is plausible when its first key code is not 0,
/// its second is 0 or a key's, its body is 1 to 4089 bytes long, decodes to whole items and
/// every jump in it leads into the body or to its end. The walk from the header keeps its
/// records up to its break or its first record that is not plausible; past that, the search
/// resynchronises at the first offset where a plausible record begins a chain that ends
/// exactly at the end of the data (the chain that explains the most bytes), or else a chain of
/// three plausible records, and goes on from where such a chain stops.
SalvagePlan planSalvage(std::span<const std::uint8_t> data);

/// The head of the last record that the walk from the header takes before its break or its
/// first record that is not plausible in its head (the records planSalvage keeps as the walk
/// found them), or 0 when it takes none.
std::size_t lastWalkedRecord(std::span<const std::uint8_t> data);

/// True when the record at `offset` of `data` is whole and plausible (as planSalvage says).
bool plausibleRecord(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace olvx
