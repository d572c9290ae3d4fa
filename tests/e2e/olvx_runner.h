// Runs the built olvx as a user would and captures what it wrote.
#pragma once

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/macro_bytes.h"
#include "support/temp_dir.h"

namespace olvx::e2e {

struct RunResult {
    std::string console;  ///< every byte olvx wrote to standard output
    int exitCode = -1;
};

struct RunOptions {
    std::string input;                ///< fed to standard input, which then ends
    std::string directory;            ///< working directory; the test's own when empty
    std::vector<std::string> prefix;  ///< a command that olvx runs under (e.g. setpriv ...)
};

/// The command that olvx runs under, from the words of OLVX_E2E_WRAPPER (none when unset).
std::vector<std::string> wrapperCommand();

/// The program the tests run: the words of OLVX_TEST_PROGRAM (such as "wine /x/olvx.exe")
/// when set, else the olvx built beside the tests.
std::vector<std::string> programCommand();

/// True when the program the tests run is a Windows program (its file name ends in ".exe").
bool testingWindowsProgram();

/// The file name of the Windows program under test ("" when the program is no .exe).
std::string windowsProgramPath();

/// Runs olvx with the arguments, standard input fed from options.input.
RunResult runOlvx(const std::vector<std::string>& args, const RunOptions& options = {});

/// A fresh directory for one test, removed with everything in it afterwards.
using testing::TempDir;

using testing::fileExists;
using testing::listDirectory;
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
