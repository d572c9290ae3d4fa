// Replays the seed corpora of the fuzz targets and every input a fuzzer found a fault with
// (fuzz/regressions/<target>/), through the same checks, so that a fixed fault stays fixed
// without a fuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/olvx_runner.h"
#include "reliability/fuzz_checks.h"
#include "reliability/salvage_checks.h"

namespace olvx::reliability {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    std::string (*check)(std::span<const std::uint8_t>);
};

constexpr Target kTargets[] = {{"compile", checkCompileInput},
                               {"text_output", checkTextOutputInput},
                               {"round_trip", checkRoundTripInput},
                               {"inspect", checkInspection},
                               {"salvage", checkSalvage}};

/// A target prints as its name, in test listings and failure messages.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EverySavedInputPassesItsCheck) {
    const Target& target = GetParam();
    std::size_t replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        fs::path dir = fs::path(OLVX_SOURCE_DIR) / "fuzz" / kind / target.name;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string input = e2e::readFile(entry.path().string());
            EXPECT_EQ(target.check(bytesOf(input)), "") << entry.path();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u) << "no seed corpus for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace olvx::reliability
