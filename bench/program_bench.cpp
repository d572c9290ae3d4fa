// Whole runs of the program on an in-memory host: the compiler over large texts and over a
// text that fills the image, and the loader with the text writer over a full image. Files
// stay in memory from run to run, so what is timed is the program and not the disk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "binfile/macro_image.h"
#include "driver/run_context.h"
#include "driver/run_flow.h"
#include "support/memory_platform.h"

namespace olvx::bench {
namespace {

/// Size of the large texts: big enough that a run takes milliseconds, small enough to copy.
constexpr std::size_t kLargeTextSize = std::size_t{4} << 20;

/// Runs olvx once on `host` with `arguments`; files written stay for the next run.
int runOnce(testing::MemoryPlatform& host, const std::vector<std::string>& arguments) {
    host.console.clear();
    RunContext ctx(host);
    ctx.arguments = arguments;
    return runProgram(ctx);
}

/// Times runs of olvx with `arguments`, and reports the heap allocations of one run.
void timeRuns(benchmark::State& state, testing::MemoryPlatform& host,
              const std::vector<std::string>& arguments) {
    std::uint64_t before = allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(runOnce(host, arguments));
    state.counters["allocs/run"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}

/// Runs once outside the timing and checks the outcome, so that a run that fails (or a run
/// that is not written yet) is reported instead of timed.
bool checkFirstRun(benchmark::State& state, testing::MemoryPlatform& host,
                   const std::vector<std::string>& arguments, const std::string& output,
                   std::size_t expectedSize) {
    int exitCode = runOnce(host, arguments);
    auto it = host.files.find(output);
    std::size_t size = it == host.files.end() ? 0 : it->second.size();
    if (exitCode != 0 || size == 0 || (expectedSize != 0 && size != expectedSize)) {
        std::string why = "exit code " + std::to_string(exitCode) + ", " + output + " of " +
                          std::to_string(size) + " bytes";
        if (expectedSize != 0) why += " (expected " + std::to_string(expectedSize) + ")";
        state.SkipWithError(why.c_str());
        return false;
    }
    return true;
}

/// `/B /E-1` over a text that the binary output run reads to its end: warnings are counted
/// but not shown, and the output is the 7-byte header alone.
void compileLargeText(benchmark::State& state, const std::string& text) {
    testing::MemoryPlatform host;
    host.files["/work/large.txt"] = text;
    const std::vector<std::string> arguments = {"out.mac", "large.txt", "/B", "/A-", "/E-1"};
    if (!checkFirstRun(state, host, arguments, "/work/out.mac", kHeaderSize)) return;
    timeRuns(state, host, arguments);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompileUnknownKeys(benchmark::State& state) {
    compileLargeText(state, unknownKeyText(kLargeTextSize));
}
BENCHMARK(BM_CompileUnknownKeys)->Unit(benchmark::kMillisecond);

void BM_CompileTwoKeyBodies(benchmark::State& state) {
    compileLargeText(state, twoKeyText(kLargeTextSize));
}
BENCHMARK(BM_CompileTwoKeyBodies)->Unit(benchmark::kMillisecond);

/// `/B` over a text whose macros fill the image to its 4096 bytes: images per second.
void BM_CompileFullImage(benchmark::State& state) {
    testing::MemoryPlatform host;
    const std::string text = fillingText();
    host.files["/work/full.txt"] = text;
    const std::vector<std::string> arguments = {"full.mac", "full.txt", "/B", "/A-"};
    if (!checkFirstRun(state, host, arguments, "/work/full.mac", MaxBinaryFileSize)) return;
    if (host.files["/work/full.mac"] != fullImage()) {
        state.SkipWithError("full.txt does not compile into the expected image");
        return;
    }
    timeRuns(state, host, arguments);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel("items: images");
}
BENCHMARK(BM_CompileFullImage);

/// `/T` over a full 4096-byte image: the loader and the text writer, images per second.
void BM_WriteFullImage(benchmark::State& state) {
    testing::MemoryPlatform host;
    host.files["/work/full.mac"] = fullImage();
    const std::vector<std::string> arguments = {"full.mac", "full.txt", "/T", "/A-"};
    if (!checkFirstRun(state, host, arguments, "/work/full.txt", 0)) return;
    timeRuns(state, host, arguments);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxBinaryFileSize));
    state.SetLabel("items: images");
}
BENCHMARK(BM_WriteFullImage);

/// The fixed cost of one run, without any file: banner, command line and the usage text.
void BM_UsageRun(benchmark::State& state) {
    testing::MemoryPlatform host;
    const std::vector<std::string> arguments = {"/H"};
    timeRuns(state, host, arguments);
}
BENCHMARK(BM_UsageRun);

}  // namespace
}  // namespace olvx::bench
