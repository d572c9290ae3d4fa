// Runs the built olvx as a user would and captures what it wrote.
#pragma once

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/macro_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace olvx::e2e {

using testing::RunOptions;
using testing::runProcess;
using testing::RunResult;
using testing::startChild;

/// The command that olvx runs under, from the words of OLVX_E2E_WRAPPER (none when unset).
std::vector<std::string> wrapperCommand();

/// The program the tests run: the words of OLVX_TEST_PROGRAM (such as "wine /x/olvx.exe")
/// when set, else the olvx built beside the tests.
std::vector<std::string> programCommand();

/// True when the program the tests run is a Windows program (its file name ends in ".exe").
bool testingWindowsProgram();

/// The file name of the Windows program under test ("" when the program is no .exe).
std::string windowsProgramPath();

/// The name the program under test gives a file of this host in what it writes: the path
/// itself, or for the Windows program the name wine's drive Z: gives it ("/tmp/x" is
/// "z:\tmp\x").
std::string programFileName(const std::string& path);

/// Runs the program under test with the arguments, under options.prefix and the wrapper
/// (runProcess), standard input fed from options.input. Under a wrapper, what the run wrote to
/// standard error is passed on to the test's, where the wrapper's reports belong.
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
