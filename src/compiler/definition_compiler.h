// The macro definition compiler: one definition of the text macro file turned
// into the key codes and body bytes of one macro record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/block_source.h"
#include "compiler/command_lookup.h"
#include "compiler/labels.h"
#include "compiler/source_reader.h"
#include "compiler/token_observer.h"
#include "diag/reporter.h"

namespace olvx {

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
    /// Told every token as it is read, when there is one. With an observer, a key spec that
    /// ends the text is read as well (and its messages reported), which a compile passes over.
    TokenObserver* observer = nullptr;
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
/// by the next call. Call only while !textUsedUp(). Returns whether the run is still good.
/// Bytes of `body` after result.length may be written over too (strings go in 16 at a time).
/// The state's observer, if any, is told each token it reads, in order.
bool compileDefinition(CompilerState& state, std::span<std::uint8_t> body,
                       CompiledDefinition& result);

}  // namespace olvx
