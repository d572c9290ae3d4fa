// One macro record of a binary macro file written as text: the key part, the
// body's commands, strings and character codes, and generated labels for its
// jumps, laid out through the output layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/macro_image.h"
#include "textout/display_names.h"
#include "textout/output_layout.h"

namespace olvx {

/// Jumps of one body that get a label at their target; later jumps get a reference only.
inline constexpr std::size_t kMaxJumpTargets = 128;

/// The targets of a body's jumps: entry k is where jump number k leads.
struct JumpTargets {
    std::array<std::uint16_t, kMaxJumpTargets> positions{};
    std::uint16_t count = 0;
    /// Bit p % 64 is set for every target position p: a position whose bit is clear has no
    /// label, without a look through the positions.
    std::uint64_t mask = 0;
};

/// Walks the body item by item and collects the target of each of the first kMaxJumpTargets
/// jumps: the position of the offset's first byte plus the signed offset, in 16 bits. A jump
/// whose offset is cut off by the end of the body has no target. Reads nothing past the body.
/// Sets the mask of the targets.
void collectJumpTargets(std::span<const std::uint8_t> body, JumpTargets& targets);

/// Writes the label of jump number `jumpNumber` ("Label3:", "label_3:", ... as /M and /U say)
/// as an item: at the jump's target as its definition, after the jump command as its
/// reference. Closes an open string first. A jump number without a target is reported as
/// "Too many jumps--label not generated."; the label is written all the same.
void writeLabel(TextOutput& out, const JumpTargets& targets, std::uint16_t jumpNumber);

/// Writes one record as text, followed by an empty line, and reports one progress step. An
/// empty body writes no text. Returns whether the run is still good: the caller stops when it
/// is not. Reads nothing past the body; an item cut short by the end of the body is written as
/// its command alone, with a warning.
bool writeMacroText(TextOutput& out, const DisplayNames& names, const MacroFileRecord& record);

}  // namespace olvx
