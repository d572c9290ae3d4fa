// Entry point of the microbenchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
