// The program's options (what the command line and the prompts chose), and the
// record of each of the two files.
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
    bool readOnly = false;  ///< the user may not write it
    std::uint32_t size = 0;
    /// Named "-" on the command line: standard input as the input file, standard output as
    /// the output file. Never looked up, never asked about.
    bool standardStream = false;
    /// The name before it was resolved, as messages for tools show it.
    std::string givenName{};
};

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

}  // namespace olvx
