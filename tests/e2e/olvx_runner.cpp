// The program under test, run as a user runs it, for the end-to-end tests.
#include "e2e/olvx_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace olvx::e2e {

std::vector<std::string> wrapperCommand() {
    std::vector<std::string> words;
    const char* wrapper = std::getenv("OLVX_E2E_WRAPPER");
    std::istringstream split(wrapper == nullptr ? "" : wrapper);
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> programCommand() {
    const char* program = std::getenv("OLVX_TEST_PROGRAM");
    if (program == nullptr || *program == '\0') return {OLVX_BINARY};
    std::vector<std::string> words;
    std::istringstream split(program);
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

std::string windowsProgramPath() {
    for (const std::string& word : programCommand()) {
        if (word.size() > 4 && word.compare(word.size() - 4, 4, ".exe") == 0) return word;
    }
    return {};
}

bool testingWindowsProgram() {
    return !windowsProgramPath().empty();
}

std::string programFileName(const std::string& path) {
    if (!testingWindowsProgram()) return path;
    std::string name = "z:" + path;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

namespace {

/// A Windows program takes a word that begins with '/' for a switch, so an absolute name of
/// this host is handed to it as wine's drive Z: names it ("/tmp/a.mac" as "Z:/tmp/a.mac").
/// Only a word whose directory exists is a name: "/B/A" stays the switch it is.
std::string hostArgument(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '/' || arg.find('/', 1) == std::string::npos) return arg;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(arg).parent_path(), ec)) return arg;
    return "Z:" + arg;
}

}  // namespace

RunResult runOlvx(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> command;
    // OLVX_E2E_WRAPPER runs olvx under a tool such as valgrind; its words go before olvx.
    std::vector<std::string> wrapper = wrapperCommand();
    command.insert(command.end(), wrapper.begin(), wrapper.end());
    std::vector<std::string> program = programCommand();
    command.insert(command.end(), program.begin(), program.end());
    bool windows = testingWindowsProgram();
    for (const std::string& arg : args) command.push_back(windows ? hostArgument(arg) : arg);
    RunResult result = runProcess(command, options);
    if (!wrapper.empty()) std::fputs(result.errors.c_str(), stderr);
    return result;
}

std::vector<std::string> temporariesIn(const std::string& directory) {
    std::vector<std::string> found;
    for (const std::string& name : listDirectory(directory))
        if (name.find(".olvx-") != std::string::npos) found.push_back(name);
    return found;
}

std::string usage() {
    return "\r\n"
           "OLVX macfile txtfile [ /B | /T ] [ /A | /A- ]\r\n"
           "\r\n"
           "     macfile\tFilename of binary macro file\r\n"
           "     txtfile\tFilename of macro text file\r\n"
           "     /B\t\tBinary output:\tCreate macfile from txtfile\r\n"
           "     /T\t\tText output:\tCreate txtfile from macfile\r\n"
           "     /A\t\tAppend mode:\tAppend output to existing file\r\n"
           "     /A-\t\t\tDo not append output to existing file\r\n"
           "\r\n"
           "OLVX will prompt for filenames if not specified.\r\n"
           "See manual for additional command-line options.";
}

}  // namespace olvx::e2e
