// The letter rules that the command line and the prompts share.
#include "driver/invocation.h"

namespace olvx {

void takeModeLetter(Options& options, char firstUpper) {
    if (firstUpper == 'B')
        options.runMode = RunMode::BinaryOutput;
    else if (firstUpper == 'T')
        options.runMode = RunMode::TextOutput;
    else if (options.runMode != RunMode::ShowUsage)
        options.runMode = RunMode::AskMode;
}

void takeAppendLetter(Options& options, char firstUpper) {
    options.appendGiven = true;
    if (firstUpper == 'N')
        options.append = false;
    else if (firstUpper == 'Y')
        options.append = true;
    else
        options.appendGiven = false;
}

}  // namespace olvx
