// The olvx program: converts Olvan editor macros between binary and text files.
#include "driver/run_flow.h"
#include "fileio/host_rules.h"
#include "fileio/platform.h"

int main(int argc, char** argv) {
    static olvx::RunContext ctx(olvx::hostPlatform());
    ctx.arguments = olvx::host::commandArguments(argc, argv);
    return olvx::runProgram(ctx);
}
