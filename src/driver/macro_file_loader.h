// An existing binary macro file read into the run's image and checked.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// Reads ctx.binaryFile into ctx.image, through `handle` (opened "r" in a text output run, as the
/// run's input, and "u" when appending in a binary output run, as the run's output), and
/// checks it; a file whose size is out of bounds is not opened. Returns true when the image
/// holds a valid file; otherwise it has reported an error, which stops the run.
bool loadBinaryMacroFile(RunContext& ctx, FileHandle& handle);

}  // namespace olvx
