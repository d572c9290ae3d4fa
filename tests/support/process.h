// A process run to its end as a shell user runs it, with what it wrote to standard output and
// standard error captured apart, for the tests that run a built program.
#pragma once

#include <string>
#include <vector>

namespace olvx::testing {

/// What a finished process wrote, and how it ended.
struct RunResult {
    std::string console;  ///< every byte written to standard output
    int exitCode = -1;    ///< the exit status, or 128 plus the signal that ended it
    std::string errors;   ///< every byte written to standard error
};

struct RunOptions {
    std::string input;                ///< fed to standard input, which then ends
    std::string directory;            ///< working directory; the test's own when empty
    std::vector<std::string> prefix;  ///< a command that the command runs under (setpriv ...)
};

/// Starts `argv` in the child of a fork: standard input, output and error from the three
/// descriptors (closed afterwards, as are the others in `close`), every signal at its default
/// action and none blocked (as a shell starts a command; the tests ignore SIGPIPE), in
/// `directory` when it is not empty. Never returns: exits with 126 when the directory cannot
/// be entered, 127 when the command cannot be run.
[[noreturn]] void startChild(char* const* argv, int in, int out, int err,
                             const std::vector<int>& close, const std::string& directory);

/// Runs the command (looked up on PATH) under options.prefix to its end, with standard input
/// fed from options.input, and captures its standard output and standard error apart. A
/// process silent for 20 seconds is taken as hung: the run ends and the process is killed.
RunResult runProcess(const std::vector<std::string>& command, const RunOptions& options = {});

}  // namespace olvx::testing
