// A count of the heap allocations the benchmarks make, so that a run shows how many it needs.
#pragma once

#include <cstdint>

namespace olvx::bench {

/// The number of calls of the global operator new so far.
std::uint64_t allocationCount();

}  // namespace olvx::bench
