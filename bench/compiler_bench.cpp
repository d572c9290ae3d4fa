// The compile direction without the driver: the compiler over large texts held in memory,
// read as one block, with the messages counted and dropped.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "compiler/block_source.h"
#include "compiler/definition_compiler.h"
#include "diag/reporter.h"
#include "format/macro_image.h"
#include "instruction_counter.h"
#include "text_kinds.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx::bench {
namespace {

constexpr std::size_t kLargeTextSize = std::size_t{4} << 20;

/// Room of the first record of a new image, the most that one definition may use.
constexpr std::size_t kFirstRecordRoom = MaxBinaryFileSize - kHeaderSize - kRecordHeaderSize;

/// Drops messages, counts the definitions compiled.
struct CountingSink : DiagnosticSink {
    std::size_t steps = 0;
    void report(const Message&) override {}
    void progress() override { ++steps; }
};

/// Compiles every definition of `text`, as a binary output run with /E-1 would if it stored
/// none of them, so that the whole text is read.
void compileWholeText(benchmark::State& state, const std::string& text) {
    CountingSink sink;
    std::array<std::uint8_t, kFirstRecordRoom> body{};

    InstructionCounter instructions;
    std::uint64_t allocationsBefore = allocationCount();
    std::uint64_t instructionsBefore = instructions.read();
    for (auto _ : state) {
        Reporter reporter(sink);
        reporter.setWarningLimit(-1);
        MemorySource source(text);
        CompilerState compiler(source, reporter);
        compiler.reader.startSource();
        while (reporter.runIsGood() && !compiler.reader.textUsedUp()) {
            CompiledDefinition compiled;
            compileDefinition(compiler, body, compiled);
        }
        if (!reporter.runIsGood()) {
            state.SkipWithError("the compiler reported an error");
            break;
        }
    }
    const std::uint64_t instructionsAfter = instructions.read();
    auto iterations = static_cast<double>(state.iterations());
    if (instructions.available()) {
        state.counters["instr/B"] = static_cast<double>(instructionsAfter - instructionsBefore) /
                                    (iterations * static_cast<double>(text.size()));
    }
    state.counters["allocs/run"] =
        static_cast<double>(allocationCount() - allocationsBefore) / iterations;
    state.counters["calls/run"] = static_cast<double>(sink.steps) / iterations;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompilerUnknownKeys(benchmark::State& state) {
    compileWholeText(state, unknownKeyText(kLargeTextSize));
}
BENCHMARK(BM_CompilerUnknownKeys)->Unit(benchmark::kMillisecond);

void BM_CompilerTwoKeyBodies(benchmark::State& state) {
    compileWholeText(state, twoKeyText(kLargeTextSize));
}
BENCHMARK(BM_CompilerTwoKeyBodies)->Unit(benchmark::kMillisecond);

/// Each kind of large text of bench/run.sh (text_kinds.h): BM_CompilerKind/<kind>. A text is
/// made on the first run of its benchmark, so that a filter that leaves it out costs nothing.
const bool kKindsRegistered = [] {
    static std::array<std::string, kTextKinds.size()> texts;
    for (std::size_t i = 0; i < kTextKinds.size(); ++i) {
        const std::string name = "BM_CompilerKind/" + std::string(kTextKinds[i].name);
        benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State& state) {
            if (texts[i].empty()) texts[i] = kTextKinds[i].generate(kLargeTextSize);
            compileWholeText(state, texts[i]);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

/// The lookups the compiler makes for every body word: command names as they are written.
void BM_LookupCommandName(benchmark::State& state) {
    std::array<char, 32> token{};
    std::size_t lookups = 0;
    for (auto _ : state) {
        for (const CommandEntry& entry : CommandTable) {
            std::size_t length = entry.name.copy(token.data(), token.size());
            benchmark::DoNotOptimize(lookupCommandName(std::string_view(token.data(), length)));
            ++lookups;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lookups));
}
BENCHMARK(BM_LookupCommandName);

void BM_LookupKeyName(benchmark::State& state) {
    for (auto _ : state) {
        for (const KeyEntry& entry : KeyTable) benchmark::DoNotOptimize(lookupKeyName(entry.name));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * KeyTable.size()));
}
BENCHMARK(BM_LookupKeyName);

}  // namespace
}  // namespace olvx::bench
