// Loading and checking an existing binary macro file into the image.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// Loads ctx.binaryFile into ctx.image and checks the header and the record walk (a CR LF where
/// a record would begin ends the data there). Opens the file with "r" in a text output run and
/// "u" when appending in a binary output run, into ctx.binaryHandle. On failure it has reported
/// an error, which clears runIsGood; when runIsGood is clear on entry it does nothing.
void loadBinaryMacroFile(RunContext& ctx);

/// The size the data really has: `size` when the records fill it exactly, the offset of a
/// CR LF trailer where one stands in place of a record, or -1 when the records do not fit.
int walkRecords(std::span<const std::uint8_t> data);

}  // namespace olvx
