// For the text output tests: a run context whose text file is a string in
// memory, and whose writes to it can be made to fail.
#pragma once

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "support/test_platform.h"

namespace olvx::textout_test {

/// A handle number that no host file has in a test: writes to it go to `text`.
inline constexpr PlatformHandle kMemoryHandle = 1 << 20;

class MemoryTextPlatform : public testing::TestPlatform {
  public:
    std::string text;           ///< what was written to the memory handle
    int failMemoryWriteAt = 0;  ///< the nth write to the memory handle fails (0: none)
    int memoryWrites = 0;

    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        if (handle != kMemoryHandle) return TestPlatform::writeHandle(handle, bytes, done);
        done = 0;
        if (++memoryWrites == failMemoryWriteAt) return EIO;
        text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        done = bytes.size();
        return 0;
    }
};

/// A fresh run context writing its text output to memory.
struct MemoryRun {
    MemoryTextPlatform platform;
    RunContext ctx{platform};

    MemoryRun() {
        ctx.settings.messagePrefix = "OLVX";
        ctx.settings.runMode = RunMode::TextOutput;
        ctx.textHandle.handle = kMemoryHandle;
        ctx.stream.beginWriting(ctx.textHandle);
    }
    /// Everything written to the text file so far.
    std::string text() {
        ctx.stream.flushOutput();
        return platform.text;
    }
    /// Everything written to the console so far.
    std::string console() {
        ctx.console.flush();
        return platform.console;
    }
};

inline std::vector<std::uint8_t> byteList(std::initializer_list<int> values) {
    std::vector<std::uint8_t> result;
    for (int v : values) result.push_back(static_cast<std::uint8_t>(v));
    return result;
}

}  // namespace olvx::textout_test
