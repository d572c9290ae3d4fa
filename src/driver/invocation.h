// What one execution of the program is asked to do: the options that the command
// line and the prompts chose, and the two files. The command line and the prompts
// make it; the runs take it with the platform and the reporter.
#pragma once

#include "driver/long_options.h"
#include "driver/settings.h"

namespace olvx {

struct Invocation {
    /// The switches, the direction and the append choice.
    Options options;
    /// The long options (--quiet, --check, ...).
    LongOptions longOptions;
    FileInfo binaryFile;
    FileInfo textFile;

    bool textOutput() const { return options.runMode == RunMode::TextOutput; }
    /// The file the run reads: the text macro file of a binary output run, the binary macro
    /// file of a text output run.
    const FileInfo& input() const { return textOutput() ? binaryFile : textFile; }
    /// The file the run writes.
    const FileInfo& output() const { return textOutput() ? textFile : binaryFile; }
};

/// The third word and the answer to the direction question: 'B' selects BinaryOutput, 'T'
/// TextOutput, anything else AskMode (ShowUsage stays). `firstUpper` is the first letter in
/// upper case.
void takeModeLetter(Options& options, char firstUpper);

/// The fourth word and the answer to the append question: 'Y' and 'N' settle the append
/// choice; anything else leaves it to be asked.
void takeAppendLetter(Options& options, char firstUpper);

}  // namespace olvx
