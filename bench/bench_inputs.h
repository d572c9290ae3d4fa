// Input files for the benchmarks, built in memory. They have the shapes that bench/run.sh
// writes to disk, so that the microbenchmarks and the whole-program timings measure the same
// work.
#pragma once

#include <cstddef>
#include <string>

namespace olvx::bench {

/// Bytes of one record in the filling text and the full image: 6 bytes of record header and a
/// 34-byte body (a label at 0, BegLine, isCurrChar " ", JTrue, a 10-character string, #13,
/// CursorDown, DelCh, a Jump back to 0, a label and EndLine).
inline constexpr std::size_t kRecordBytes = 40;
/// Records of that size in a full image; one 9-byte record then makes it exactly 4096 bytes.
inline constexpr std::size_t kFullRecords = 102;

/// A text macro file of 103 definitions that compiles into exactly the 4096 bytes of
/// fullImage(), with no warning.
std::string fillingText();

/// A binary macro file of exactly 4096 bytes: the records that fillingText() compiles into.
std::string fullImage();

/// Comments and definitions whose key names are unknown, `size` bytes or a little more. A
/// binary output run passes over all of it: one warning per definition, nothing stored.
std::string unknownKeyText(std::size_t size);

/// Definitions with two keys and a full body each, `size` bytes or a little more. A binary
/// output run compiles every body, then leaves it out with a warning: the whole compiler runs
/// over the whole file while the image stays empty.
std::string twoKeyText(std::size_t size);

}  // namespace olvx::bench
