// The kinds of large text that the benchmarks read to their end, the same shapes as
// bench/gen_texts.py writes for bench/run.sh and bench/instructions.sh.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace olvx::bench {

struct TextKind {
    std::string_view name;
    /// Writes about `size` bytes of whole definitions of this kind, the same each time.
    std::string (*generate)(std::size_t size);
};

/// The seven kinds of the compiler's benchmarks: one definition of comment lines and unknown
/// names with line-end comments; unknown command names; known commands; mixed items (labels,
/// jumps, strings, codes, counts); comment lines in bodies; comment lines between definitions;
/// quoted strings. Every one compiles under /E-1 to the 7-byte header alone.
extern const std::array<TextKind, 7> kTextKinds;

}  // namespace olvx::bench
