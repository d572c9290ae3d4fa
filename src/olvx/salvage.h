// The salvage in its two halves, so that the program writes the text of the records it got
// back through its own run, as it writes every text: the records and the losses, and the
// comment line before each record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diag/reporter.h"
#include "olvx/olvx.h"

namespace olvx {

/// The warning limit of writing a salvage's text: every record goes into the text, however
/// many warnings its writing gives.
inline constexpr std::int16_t kSalvageWarningLimit = INT16_MAX;

/// The salvage of `damaged` without its text: `text` and `diagnostics` are empty and `ok` is
/// true. `inputSize`, when larger, is the size of the whole input of which `damaged` holds
/// the first bytes (at least all that a salvage searches): the rest is told as left out.
/// May throw std::bad_alloc.
SalvageResult salvageRecords(std::span<const std::uint8_t> damaged, std::size_t inputSize = 0);

/// The comment line before each record of `result`: its offset in the damaged file and its
/// state.
std::vector<std::string> salvageNotes(const SalvageResult& result);

/// Reports what the salvage found, as `findings` holds it: a warning for the transfer undone,
/// for the header put right and for each run left out, and the Error "No macro could be got
/// back from <damagedName>." when no record was found.
void reportSalvageFindings(const SalvageResult& result, std::string_view damagedName,
                           Reporter& reporter);

/// The part of result.binary that the text is written from (all of it: it is a valid file).
std::span<const std::uint8_t> salvagedData(const SalvageResult& result);

}  // namespace olvx
