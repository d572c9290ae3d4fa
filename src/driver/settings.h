// The program's options (what the command line and the prompts chose) and the
// state of reading them, apart; and the record of each of the two files.
#pragma once

#include <cstdint>
#include <string>

#include "olvx/defaults.h"
#include "textout/output_layout.h"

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
    /// Named "-" on the command line: standard input as the input file, standard output as
    /// the output file. Never looked up, never asked about.
    bool standardStream = false;
    /// The name before it was resolved, as messages for tools show it.
    std::string givenName{};
};

inline constexpr std::uint8_t kReadOnlyAttribute = 1;

/// What the run is asked to do: the switch values, the direction and the append choice.
struct Options {
    std::int16_t warningLimit = kDefaultWarningLimit;
    bool mixedCase = kDefaultMixedCase;
    bool underscores = kDefaultUnderscores;
    std::int16_t lineWidth = kDefaultLineWidth;
    std::int16_t indent = kDefaultIndent;
    bool continuation = kDefaultContinuationMarks;
    bool doubleQuotes = kDefaultDoubleQuotes;
    RunMode runMode = RunMode::AskMode;
    bool append = false;
    /// The append choice was made (by /A, /A- or the fourth word), so it is not asked.
    bool appendGiven = false;

    /// The switches of the text layout.
    LayoutOptions layout() const {
        return LayoutOptions{lineWidth, indent, continuation, doubleQuotes, underscores, mixedCase};
    }
};

/// Where the reading of the command line and the prompts stand.
struct RunState {
    /// The positional words seen so far, less one (-1 before the first), at most 4.
    std::int16_t positionalCount = -1;
    /// Whether a prompt has been shown yet: the first one is set off from the banner.
    bool promptShown = false;
};

}  // namespace olvx
