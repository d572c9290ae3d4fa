// The characters of a string read as UTF-8 (--utf8): each whole sequence becomes its code page
// 437 byte, and what is no character, or one the code page lacks, is left out with a warning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diag/reporter.h"

namespace olvx {

/// The length of the UTF-8 sequence that `lead` begins, or 1 when it begins none.
std::size_t utf8SequenceLength(std::uint8_t lead);

/// The code page 437 byte of a whole UTF-8 sequence read at `at`; false, after a warning that
/// names what is left out (about the sequence's bytes), when it is no character or one that the
/// code page lacks.
bool utf8Character(Reporter& reporter, std::string_view sequence, Position at,
                   std::uint8_t& character);

/// The bytes of one string taken one at a time, with the sequence that is still open.
class Utf8StringDecoder {
  public:
    /// Takes the next byte of the string, which stands at `at`. True, with its byte in
    /// `character`, when a character is complete: ASCII at once, a sequence when it is whole.
    /// A byte that breaks the open sequence leaves that out (with its warning) and starts
    /// afresh.
    bool take(Reporter& reporter, std::uint8_t byte, Position at, std::uint8_t& character);
    /// Ends the open sequence, if any, at the end of the string: true with its byte, or false
    /// (after a warning when something was open).
    bool finish(Reporter& reporter, std::uint8_t& character);

  private:
    std::array<char, 4> sequence_{};
    std::size_t length_ = 0;
    Position at_;
};

}  // namespace olvx
