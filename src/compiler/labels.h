// Labels and jumps of one macro definition: the names with their body
// positions, the jumps that wait for an offset, and the fix-up at its end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "diag/reporter.h"

namespace olvx {

/// Labels and jumps that one definition may hold; later ones are dropped with a warning.
inline constexpr std::uint16_t kMaxLabels = 32;
inline constexpr std::uint16_t kMaxJumps = 32;
/// The characters of a label name that count.
inline constexpr std::size_t kMaxLabelNameLength = 32;
/// The position of a label that has only been used by jumps so far.
inline constexpr std::int16_t kUndefinedLabel = -1;
/// The offset a jump holds until its label is known: it leads to the item right after it.
inline constexpr std::uint16_t kJumpPlaceholder = 2;

/// A label name as the tables hold it: lower case, without the trailing ':', at most 32
/// characters.
struct LabelName {
    std::array<char, kMaxLabelNameLength> text{};
    std::uint8_t length = 0;

    std::string_view view() const { return std::string_view(text.data(), length); }
};

struct LabelEntry {
    LabelName name;
    std::int16_t position = kUndefinedLabel;  ///< body position, or kUndefinedLabel
};

struct LabelTable {
    std::array<LabelEntry, kMaxLabels> entries{};
    std::uint16_t count = 0;
};

struct JumpEntry {
    std::uint16_t label = 0;            ///< index in the LabelTable
    std::uint16_t operandPosition = 0;  ///< body position of the first offset byte
    Position at;                        ///< where the jump's label token stood
    std::uint16_t endColumn = 0;        ///< the column just past that token
};

struct JumpTable {
    std::array<JumpEntry, kMaxJumps> entries{};
    std::uint16_t count = 0;
};

/// Empties both tables; called at the start of every definition.
inline void resetLabels(LabelTable& labels, JumpTable& jumps) {
    labels.count = 0;
    jumps.count = 0;
}

/// The name as the tables hold it. A name longer than 32 characters (after the ':' is dropped)
/// is cut, with the warning "Only first 32 characters are significant in labels." at `at`
/// (about the token that ends before `endColumn`).
LabelName normalizeLabelName(Reporter& reporter, Position at, std::string_view name,
                             std::uint16_t endColumn = 0);

/// The index of the entry named `name` (already normalised), or -1.
int findLabel(const LabelTable& labels, std::string_view name);
/// The same for a name as normalizeLabelName gives it: compared as whole zero-padded names.
int findLabel(const LabelTable& labels, const LabelName& name);

/// Defines the label at `position` (a body position), or notes a use of it when `position` is
/// kUndefinedLabel. Returns the label's index, or kMaxLabels when the table was full and the
/// name was not entered ("Too many labels--ignored."). A second definition keeps the first one
/// and warns "Duplicate definition for label <name>.". Warnings point at `at`, the token that
/// ends before `endColumn`.
std::uint16_t enterLabel(Reporter& reporter, Position at, LabelTable& labels, std::string_view name,
                         std::int16_t position, std::uint16_t endColumn = 0);
/// enterLabel for a name as normalizeLabelName gives it.
std::uint16_t enterLabel(Reporter& reporter, Position at, LabelTable& labels, const LabelName& name,
                         std::int16_t position, std::uint16_t endColumn);

/// Notes a jump whose offset bytes start at `operandPosition`, to the label `name` written at
/// `at`. The label is entered even when the jump is dropped ("Too many jumps--ignored."); a
/// dropped jump keeps its placeholder.
void recordJump(Reporter& reporter, LabelTable& labels, JumpTable& jumps, std::string_view name,
                std::uint16_t operandPosition, Position at, std::uint16_t endColumn = 0);
/// recordJump for a name as normalizeLabelName gives it.
void recordJump(Reporter& reporter, LabelTable& labels, JumpTable& jumps, const LabelName& name,
                std::uint16_t operandPosition, Position at, std::uint16_t endColumn);

/// Ends a definition: warns "Label missing--jump ignored." at `here` when `jumpPending` and the
/// run is good, then writes every jump's offset (label position less operand position, in 16 bits)
/// into `body`, the bytes written so far. A jump to an undefined label keeps its placeholder;
/// a jump to its own opcode warns "Macro contains an infinite loop.". Never writes outside
/// `body`.
void finishJumps(Reporter& reporter, Position here, const LabelTable& labels,
                 const JumpTable& jumps, bool jumpPending, std::span<std::uint8_t> body);

}  // namespace olvx
