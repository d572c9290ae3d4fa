// What a command takes after it in a macro body, as the library and the reference lists name
// it.
//
// A plain type beneath every layer, as the message codes are.
#pragma once

namespace olvx {

/// What a command takes after it in a macro body.
enum class Operand { None, Character, Label };

}  // namespace olvx
