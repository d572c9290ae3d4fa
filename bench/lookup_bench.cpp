// The vocabulary lookups: command by name and by opcode, key by name and by code.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx::bench {
namespace {

/// Names that no table holds: past the end, before the start, and one letter off a real name.
constexpr std::array<std::string_view, 6> kMissingNames = {
    "zzz", "", "CursorDownx", "aaaa", "@greycursorleftx", "f13",
};

// Looks up each name just as the table spells it, so every search is for a name that exists. One
// iteration is a pass over the whole table.
void BM_FindCommand(benchmark::State& state) {
    for (auto _ : state) {
        for (const CommandEntry& entry : CommandTable)
            benchmark::DoNotOptimize(findCommand(entry.name));
    }
    // Counts single lookups, not passes, so that the rates of tables of different sizes can be
    // compared.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CommandTable.size()));
}
// Registration happens during static initialization, before main() runs the benchmarks, so main()
// needs no list of them.
BENCHMARK(BM_FindCommand);

// Times the searches that end without a match; the six names, one of them empty, end the search at
// different places.
void BM_FindCommandMissing(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : kMissingNames) benchmark::DoNotOptimize(findCommand(name));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMissingNames.size()));
}
BENCHMARK(BM_FindCommandMissing);

void BM_CommandByOpcode(benchmark::State& state) {
    // Covers every value of one byte, 0 to 255, whatever the table holds for it.
    constexpr unsigned kOpcodes = 256;
    for (auto _ : state) {
        for (unsigned op = 0; op < kOpcodes; ++op) benchmark::DoNotOptimize(commandByOpcode(op));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kOpcodes));
}
BENCHMARK(BM_CommandByOpcode);

void BM_FindKey(benchmark::State& state) {
    for (auto _ : state) {
        for (const KeyEntry& entry : KeyTable) benchmark::DoNotOptimize(findKey(entry.name));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * KeyTable.size()));
}
BENCHMARK(BM_FindKey);

// Uses the same six names as the command benchmark, so the two miss rates rest on equal input.
void BM_FindKeyMissing(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : kMissingNames) benchmark::DoNotOptimize(findKey(name));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMissingNames.size()));
}
BENCHMARK(BM_FindKeyMissing);

void BM_KeyByCode(benchmark::State& state) {
    // Runs from 0 to kMaxKeyCode + 15, so the last 15 codes lie above the largest key code and
    // time the out-of-range case too.
    constexpr unsigned kCodes = kMaxKeyCode + 16;
    for (auto _ : state) {
        for (unsigned code = 0; code < kCodes; ++code) benchmark::DoNotOptimize(keyByCode(code));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCodes));
}
BENCHMARK(BM_KeyByCode);

}  // namespace
}  // namespace olvx::bench
