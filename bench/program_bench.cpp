// Whole conversions through the library calls, as a program that links libolvx.a makes them:
// the compiler over large texts and over a text that fills the image, and the text writer
// over a full image. Everything stays in memory, so what is timed is the conversion and not
// the disk; bench/run.sh times the olvx program itself on real files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "format/macro_image.h"
#include "olvx/olvx.h"

namespace olvx::bench {
namespace {

/// Size of the large texts: big enough that a call takes milliseconds, small enough to copy.
constexpr std::size_t kLargeTextSize = std::size_t{4} << 20;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

/// Times `call`, and reports the heap allocations of one call.
template <typename Call>
void timeCalls(benchmark::State& state, Call&& call) {
    std::uint64_t before = allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    state.counters["allocs/run"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}

/// compileText with /E-1 over a text that it reads to its end: warnings are counted but not
/// kept, and the binary is the 7-byte header alone.
void compileLargeText(benchmark::State& state, const std::string& text) {
    CompileOptions options;
    options.warningLimit = -1;
    CompileResult first = compileText(text, options);
    if (!first.ok || first.binary.size() != kHeaderSize) {
        state.SkipWithError("the text does not compile to an empty binary macro file");
        return;
    }
    timeCalls(state, [&] { return compileText(text, options).ok; });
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

/// compileText over a text whose macros fill the image to its 4096 bytes: images per second.
void BM_CompileFullImage(benchmark::State& state) {
    const std::string text = fillingText();
    const std::string image = fullImage();
    CompileResult first = compileText(text);
    if (!first.ok || first.binary != std::vector<std::uint8_t>(image.begin(), image.end())) {
        state.SkipWithError("the filling text does not compile into the expected image");
        return;
    }
    timeCalls(state, [&] { return compileText(text).ok; });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel("items: images");
}
BENCHMARK(BM_CompileFullImage);

/// writeText over a full 4096-byte image: the checks and the text writer, images per second.
void BM_WriteFullImage(benchmark::State& state) {
    const std::string image = fullImage();
    TextOptions options;
    options.sourceName = "/work/full.mac";
    if (!writeText(bytesOf(image), options).ok) {
        state.SkipWithError("the full image is not written without a message");
        return;
    }
    timeCalls(state, [&] { return writeText(bytesOf(image), options).ok; });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxBinaryFileSize));
    state.SetLabel("items: images");
}
BENCHMARK(BM_WriteFullImage);

}  // namespace
}  // namespace olvx::bench
