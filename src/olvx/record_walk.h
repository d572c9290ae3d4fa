// The pieces of the inspection that the salvage shares: a break in words and one record laid
// open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/macro_file.h"
#include "olvx/olvx.h"

namespace olvx {

/// The public form of a failed check, with its reason in words.
FileBreak describeBreak(const MacroFileBreak& found);

/// The record whose head is at `offset` of `data`, its items decoded; a record of length 0
/// (offset 0) when no whole record begins there.
InspectedRecord inspectRecord(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace olvx
