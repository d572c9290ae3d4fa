// Process handling for the end-to-end tests.
#include "e2e/olvx_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> command = options.prefix;
    // OLVX_E2E_WRAPPER runs olvx under a tool such as valgrind; its words go before olvx.
    std::vector<std::string> wrapper = wrapperCommand();
    command.insert(command.end(), wrapper.begin(), wrapper.end());
    std::vector<std::string> program = programCommand();
    command.insert(command.end(), program.begin(), program.end());
    bool windows = testingWindowsProgram();
    for (const std::string& arg : args) command.push_back(windows ? hostArgument(arg) : arg);
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    signal(SIGPIPE, SIG_IGN);

    RunResult result;
    std::size_t written = 0;
    bool inputOpen = true;
    if (options.input.empty()) {
        close(in[1]);
        inputOpen = false;
    }
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
        if (poll(fds, 2, 20000) <= 0) break;  // a hang ends the test instead of the run
        if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n =
                write(in[1], options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == options.input.size()) {
                close(in[1]);
                inputOpen = false;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[65536];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.console.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (inputOpen) close(in[1]);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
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
