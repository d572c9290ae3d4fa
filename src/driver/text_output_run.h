// The text output run: a binary macro file written as a laid-out text macro file.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// Writes every macro of ctx.binaryFile as text into ctx.textFile (a new file with a header
/// comment, or appended to the existing one), then closes both files.
void runTextOutput(RunContext& ctx);

}  // namespace olvx
