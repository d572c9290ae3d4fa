// The binary output run: a text macro file compiled into a binary macro file.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// Compiles ctx.textFile into ctx.binaryFile (a new file, or the existing one with the new
/// macros after its own when appending), then closes both files.
void runBinaryOutput(RunContext& ctx);

}  // namespace olvx
