// The loop that compiles a whole text macro file into the records of a binary
// macro image.
#pragma once

#include <cstdint>

#include "compiler/block_source.h"
#include "diag/reporter.h"
#include "format/macro_image.h"

namespace olvx {

/// Where the records end, and whether all of the text could be read.
struct CompiledImage {
    std::uint16_t end = kHeaderSize;
    bool inputLost = false;
};

/// Compiles the definitions of `source` into records of `image` from offset `start` on (the
/// end of the records already there), while the run is good, text is left and a record fits.
/// A definition with two keys is skipped with a warning. Unless part of the text could not be
/// read, the image then begins with the file header; its data is image.bytes up to `end`:
/// the records completed before the run stopped, never the macro during which it stopped.
/// With `utf8`, strings are read as UTF-8 (see CompilerState).
CompiledImage compileImage(BlockSource& source, Reporter& reporter, MacroImage& image,
                           std::uint16_t start = kHeaderSize, bool utf8 = false);

}  // namespace olvx
