// The binary output run.
#include "binfile/binary_output_run.h"

#include "driver/run_flow.h"

namespace olvx {

void runBinaryOutput(RunContext& ctx) { closeFiles(ctx); }

}  // namespace olvx
