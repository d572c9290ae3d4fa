// Entry point of the microbenchmarks. The context lines say whether the compiler's benchmarks
// count instructions per byte (instr/B) with the processor's counter.
#include <benchmark/benchmark.h>

#include "instruction_counter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const olvx::bench::InstructionCounter counter;
    benchmark::AddCustomContext(
        "instructions per byte",
        counter.available() ? "counted by the processor (instr/B)"
                            : "no processor counter here: bench/instructions.sh counts them "
                              "under callgrind");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
