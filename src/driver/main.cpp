// The olvx program: converts Olvan editor macros between binary and text files.
#include "driver/run_flow.h"
#include "fileio/platform.h"

int main(int argc, char** argv) {
    static olvx::RunContext ctx(olvx::hostPlatform());
    for (int i = 1; i < argc; ++i) ctx.arguments.emplace_back(argv[i]);
    return olvx::runProgram(ctx);
}
