// What --help lists after the usage text: every switch with its default and every long option.
#pragma once

#include <span>
#include <string_view>

namespace olvx {

/// The lines of the option list, without line breaks, in the order they are shown: a heading,
/// the switches in the order of the switch table, a heading, the long options.
std::span<const std::string_view> optionHelpLines();

}  // namespace olvx
