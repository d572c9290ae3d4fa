// The console of the test hosts: what the program writes is kept in a string,
// and standard input is read from another, which then ends.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "fileio/platform.h"

namespace olvx::testing {

class CapturedConsolePlatform : public Platform {
  public:
    std::string console;  ///< everything written to standard output
    std::string input;    ///< what standard input holds
    std::size_t inputPosition = 0;

    bool writeConsole(std::span<const char> bytes) override {
        console.append(bytes.data(), bytes.size());
        return true;
    }
    long readConsole(std::span<char> bytes) override {
        std::size_t n = std::min(bytes.size(), input.size() - inputPosition);
        std::memcpy(bytes.data(), input.data() + inputPosition, n);
        inputPosition += n;
        return static_cast<long>(n);
    }
};

}  // namespace olvx::testing
