// A small, fixed-seed random source for the tests that feed arbitrary bytes to the
// core: the same sequence on every host, so a failure can be replayed.
#pragma once

#include <cstdint>

namespace olvx::testing {

class Xorshift {
  public:
    explicit Xorshift(std::uint32_t seed = 12345) : state_(seed) {}
    /// The next number of the sequence.
    std::uint32_t operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    std::uint32_t state_;
};

}  // namespace olvx::testing
