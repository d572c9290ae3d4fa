// The run's settings and state: switch values, run mode, reporter counters and
// the two file records.
#pragma once

#include <cstdint>
#include <string>

namespace olvx {

enum class RunMode : std::uint8_t {
    ShowUsage = 0,
    AskMode = 1,
    TextOutput = 2,
    BinaryOutput = 3,
};

/// One of the two files of a run: the name as given, then the resolved full path, and what
/// the look-up found there.
struct FileInfo {
    std::string name;
    bool exists = false;
    std::uint8_t attribute = 0;  ///< 1 is read-only
    std::uint32_t size = 0;
};

inline constexpr std::uint8_t kReadOnlyAttribute = 1;

struct Settings {
    std::uint16_t exitCode = 0;
    std::int16_t warningLimit = 20;
    bool runIsGood = true;
    std::int16_t warningCount = 0;
    std::string messagePrefix;
    bool mixedCase = true;
    bool underscores = false;
    std::int16_t lineWidth = 80;
    std::int16_t indent = 9;
    bool continuation = false;
    bool doubleQuotes = true;
    std::uint16_t currentLine = 1;
    std::uint16_t currentColumn = 1;
    std::int16_t positionalCount = -1;
    RunMode runMode = RunMode::AskMode;
    bool append = false;
    bool appendGiven = false;
};

}  // namespace olvx
