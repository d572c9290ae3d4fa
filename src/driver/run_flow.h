// The program's one pass: banner, command line, prompts, one run, exit code.
#pragma once

#include <string>
#include <vector>

#include "driver/config_file.h"
#include "fileio/platform.h"

namespace olvx {

/// Runs the whole program on `arguments` (the words after the program's name, one by one as
/// the host handed them over) and returns the exit code (0 or 1): the long options, the
/// banner, the command line, the prompts and checks, then the usage text or one of the two
/// runs. Memory that runs out on the way ends it with the Error "Not enough memory.", with
/// every file as it was.
int runProgram(Platform& platform, std::vector<std::string> arguments);

/// The same, with the long options of the configuration file that `environment` points at
/// taken before the arguments (unless they hold --no-config); a wrong configuration file ends
/// the program with exit code 1 and a line on standard error that names the file and line.
int runProgram(Platform& platform, std::vector<std::string> arguments,
               const ProgramEnvironment& environment);

}  // namespace olvx
