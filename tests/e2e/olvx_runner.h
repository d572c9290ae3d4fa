// Runs the built olvx as a user would and captures what it wrote.
#pragma once

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/macro_bytes.h"
#include "support/temp_dir.h"

namespace olvx::e2e {

/// What a finished process wrote, and how it ended.
struct RunResult {
    std::string console;  ///< every byte written to standard output
    int exitCode = -1;    ///< the exit status, or 128 plus the signal that ended it
    std::string errors;   ///< every byte written to standard error
};

struct RunOptions {
    std::string input;                ///< fed to standard input, which then ends
    std::string directory;            ///< working directory; the test's own when empty
    std::vector<std::string> prefix;  ///< a command that olvx runs under (e.g. setpriv ...)
};

/// Starts `argv` in the child of a fork: standard input, output and error from the three
/// descriptors (closed afterwards, as are the others in `close`), every signal at its default
/// action and none blocked (as a shell starts a command; the tests ignore SIGPIPE), in
/// `directory` when it is not empty. Never returns: exits with 126 when the directory cannot
/// be entered, 127 when the command cannot be run.
[[noreturn]] void startChild(char* const* argv, int in, int out, int err,
                             const std::vector<int>& close, const std::string& directory);

/// Runs the command (looked up on PATH) to its end with standard input fed from
/// options.input, and captures its standard output and standard error apart. A process silent
/// for 20 seconds is taken as hung: the run ends and the process is killed.
RunResult runProcess(const std::vector<std::string>& command, const RunOptions& options = {});

/// The command that olvx runs under, from the words of OLVX_E2E_WRAPPER (none when unset).
std::vector<std::string> wrapperCommand();

/// The program the tests run: the words of OLVX_TEST_PROGRAM (such as "wine /x/olvx.exe")
/// when set, else the olvx built beside the tests.
std::vector<std::string> programCommand();

/// True when the program the tests run is a Windows program (its file name ends in ".exe").
bool testingWindowsProgram();

/// The file name of the Windows program under test ("" when the program is no .exe).
std::string windowsProgramPath();

/// Runs the program under test with the arguments, under options.prefix and the wrapper,
/// standard input fed from options.input. Under a wrapper, what the run wrote to standard
/// error is passed on to the test's, where the wrapper's reports belong.
RunResult runOlvx(const std::vector<std::string>& args, const RunOptions& options = {});

/// A fresh directory for one test, removed with everything in it afterwards.
using testing::TempDir;

using testing::fileExists;
using testing::listDirectory;
/// The temporary files of the program (".olvx-" in their names) left in a directory.
std::vector<std::string> temporariesIn(const std::string& directory);
using testing::readFile;
using testing::writeFile;

/// The console bytes of the banner that every run begins with.
using testing::banner;
/// The usage text as olvx writes it after the banner (no leading error line break).
std::string usage();

/// A byte string written as its bytes: bytes({0xFF, 0xFF, 'T'}).
using testing::bytes;
/// The console form of a warning or an error.
using testing::error;
using testing::warning;

/// Binary macro files byte by byte: the header, words, records, literal bodies.
using testing::kMacroFileHeader;
using testing::literals;
using testing::macroFile;
using testing::record;
using testing::word;

}  // namespace olvx::e2e
