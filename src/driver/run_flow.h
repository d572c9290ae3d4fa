// The program's one pass: banner, command line, prompts, one run, exit code.
#pragma once

#include <string>
#include <vector>

#include "fileio/platform.h"

namespace olvx {

/// Runs the whole program on `arguments` (the words after the program's name, one by one as
/// the host handed them over) and returns the exit code (0 or 1): the long options, the
/// banner, the command line, the prompts and checks, then the usage text or one of the two
/// runs. Memory that runs out on the way ends it with the Error "Not enough memory.", with
/// every file as it was.
int runProgram(Platform& platform, std::vector<std::string> arguments);

}  // namespace olvx
