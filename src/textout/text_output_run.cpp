// The text output run.
#include "textout/text_output_run.h"

#include "driver/run_flow.h"

namespace olvx {

void runTextOutput(RunContext& ctx) { closeFiles(ctx); }

}  // namespace olvx
