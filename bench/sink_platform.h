// An in-memory host that drops whatever is written to files and to the console, so that a
// benchmark times the conversion and not the growth of strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/memory_platform.h"

namespace olvx::bench {

class SinkPlatform : public testing::MemoryPlatform {
  public:
    /// Bytes written to files so far.
    std::size_t fileBytes = 0;
    /// Bytes written to the console so far.
    std::size_t consoleBytes = 0;

    bool writeConsole(std::span<const char> bytes) override {
        consoleBytes += bytes.size();
        return true;
    }
    int writeHandle(PlatformHandle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        done = bytes.size();
        fileBytes += done;
        return 0;
    }
};

}  // namespace olvx::bench
