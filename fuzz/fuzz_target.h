// The one entry point every fuzz target shares: a failed check is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

/// Runs `check` on the input and aborts, with what went wrong, when it fails.
#define OLVX_FUZZ_TARGET(check)                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        std::string failure = check(std::span<const std::uint8_t>(data, size));         \
        if (!failure.empty()) {                                                         \
            std::fprintf(stderr, "olvx check failed: %s\n", failure.c_str());           \
            std::abort();                                                               \
        }                                                                               \
        return 0;                                                                       \
    }
