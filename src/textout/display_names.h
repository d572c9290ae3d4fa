// The command and key names that a text output run writes, in the display form
// chosen with /U and /M, indexed by opcode and by key code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textout/output_layout.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {

/// Room for the longest command name (25 characters) and the three underscores it can gain.
inline constexpr std::size_t kMaxDisplayNameLength = 28;

/// One command name in its display form, held in place.
struct DisplayName {
    std::array<char, kMaxDisplayNameLength> text{};
    std::uint8_t length = 0;

    std::string_view view() const { return {text.data(), length}; }
};

/// Row p is the display form of the command with opcode p; empty where no command has it.
using CommandDisplayNames = std::array<DisplayName, kMaxOpcode + 1>;
/// Row k is the key table's own spelling of the key with code k; empty where no key has it.
using KeyDisplayNames = std::array<std::string_view, kMaxKeyCode + 1>;

/// The two name tables of one text output run.
struct DisplayNames {
    CommandDisplayNames commands{};
    KeyDisplayNames keys{};
};

/// The display form of a command name: with `underscores` an underscore goes in front of
/// every word start from the third character on, and without `mixedCase` capitals become
/// small letters. A result that would pass kMaxDisplayNameLength is cut there.
DisplayName makeDisplayName(std::string_view name, const LayoutOptions& options);

/// Empties both tables, then fills every key row from the key table and every command row
/// with makeDisplayName of the command table's name.
void buildDisplayNames(const LayoutOptions& options, DisplayNames& names);

}  // namespace olvx
