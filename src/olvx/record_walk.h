// The pieces of the inspection that the salvage and the program's listing share: a break in
// words, one record laid open, and numbers in hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "format/macro_file.h"
#include "olvx/olvx.h"

namespace olvx {

/// `value` in lower-case hexadecimal digits, at least `digits` of them (leading zeros).
std::string hexNumber(std::uint64_t value, std::size_t digits = 1);

/// The public form of a failed check, with its reason in words.
FileBreak describeBreak(const MacroFileBreak& found);

/// The record whose head is at `offset` of `data`, its items decoded; a record of length 0
/// (offset 0) when no whole record begins there.
InspectedRecord inspectRecord(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace olvx
