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
#include <cstdio>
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

void startChild(char* const* argv, int in, int out, int err, const std::vector<int>& close,
                const std::string& directory) {
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd : {in, out, err})
        if (fd > STDERR_FILENO) ::close(fd);
    for (int fd : close)
        if (fd > STDERR_FILENO) ::close(fd);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execvp(argv[0], argv);
    _exit(127);
}

RunResult runProcess(const std::vector<std::string>& command, const RunOptions& options) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0) throw std::runtime_error("pipe failed");
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0)
        startChild(argv.data(), in[0], out[1], err[1], {in[1], out[0], err[0]}, options.directory);
    close(in[0]);
    close(out[1]);
    close(err[1]);

    RunResult result;
    std::size_t written = 0;
    int inFd = in[1];
    if (options.input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFd = out[0], errFd = err[0];
    bool hung = false;
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, 20000) <= 0) {  // a hang ends the test instead of the run
            hung = true;
            break;
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == options.input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? outFd : errFd;
            if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                (k == 0 ? result.console : result.errors)
                    .append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult runOlvx(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> command = options.prefix;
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
