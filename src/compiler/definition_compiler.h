// The macro definition compiler: one definition of the text macro file turned
// into the key codes and body bytes of one macro record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/block_source.h"
#include "compiler/labels.h"
#include "compiler/source_reader.h"
#include "diag/reporter.h"

namespace olvx {

/// The value of a command found by name alone: no repeat count, no character code.
inline constexpr std::int16_t kNoValue = 32767;
/// The repeat counts that a number in a body may give (the count written is one less).
inline constexpr std::int16_t kMinRepeatCount = 1;
inline constexpr std::int16_t kMaxRepeatCount = 9999;
/// The highest character code that a body byte can hold.
inline constexpr std::int16_t kMaxCharCode = 255;

/// Everything the compiler keeps across the definitions of one run.
struct CompilerState {
    CompilerState(BlockSource& source, Reporter& reporter) : reader(source, reporter) {}

    SourceReader reader;
    LabelTable labels;
    JumpTable jumps;
    /// Strings are UTF-8 whose characters become their code page 437 bytes (--utf8).
    bool utf8 = false;
    /// A key spec in lower case, or a token as a message quotes it: at most a whole line.
    std::array<char, kMaxLineLength> scratch;
};

/// What compileDefinition hands back for one definition.
struct CompiledDefinition {
    std::uint16_t length = 0;             ///< body bytes written
    std::array<std::uint16_t, 2> keys{};  ///< 0 where no key was found
    std::int16_t keyCount = 0;            ///< 0 to 2
    Position keyAt;                       ///< where the key spec stood; kept when none was read
};

/// Compiles the next definition of the text, writing at most body.size() bytes into `body`:
/// reports one progress step, passes over comments, empty lines and definitions whose key spec
/// names no key, and reports every fault. Stops after an Error, leaving the bytes written so
/// far. When it ends on the token that begins the next definition, that token is read again
/// by the next call. Call only while !atEndOfInput(). Returns whether the run is still good.
/// Bytes of `body` after result.length may be written over too (strings go in 16 at a time).
bool compileDefinition(CompilerState& state, std::span<std::uint8_t> body,
                       CompiledDefinition& result);

/// The number that `text` begins with, its decimal digits accumulated in 16 bits (wrapping
/// modulo 65536) and taken as signed: "40000" is -25536, "12ab" is 12, "" is 0.
std::int16_t readNumber(std::string_view text);

struct KeyLookup {
    bool found = false;
    std::uint16_t code = 0;
};

/// The key code of a lower-case key name; a name that begins with a digit is a decimal code.
KeyLookup lookupKeyName(std::string_view name);

struct CommandLookup {
    bool found = false;
    std::uint8_t opcode = 0;
    std::int16_t value = kNoValue;  ///< a repeat count or character code, else kNoValue
};

/// Looks a body token up, taken as rewritten by rewriteToken: a token that begins with a digit
/// is a repeat count (RepeatCmd and the number), one that begins with '#' or '\' a character
/// code (InputCh and the number; "#", "#0" and "#000" are code 0, "#x" is not found), anything
/// else a command name. The token itself is left as it is.
CommandLookup lookupCommandName(std::string_view token);

/// The token as the messages about it quote it: lower case, every '_' after the first character
/// dropped, a leading '#' or '\' turned into '0'. Written into `out`, which has room for the
/// whole token.
std::string_view rewriteToken(std::string_view token, std::span<char> out);

}  // namespace olvx
