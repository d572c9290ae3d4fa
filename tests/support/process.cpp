// Processes started and run to their end for the tests.
#include "support/process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace olvx::testing {

// Runs a command with pipes on its three standard streams and collects what it writes. runProcess
// builds the argument list, forks, and lets startChild turn the child into the command; the parent
// then serves all pipes from one poll loop, so that neither side waits on a full pipe of the
// other's output streams. The loop ends when both outputs are closed or on a hang, and only then
// is the child reaped.
void startChild(char* const* argv, int in, int out, int err, const std::vector<int>& close,
                const std::string& directory) {
    // Ignored signals stay ignored across exec, and the parent has set SIGPIPE so before the fork.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd : {in, out, err})
        if (fd > STDERR_FILENO) ::close(fd);
    // If the child kept the write end of its own input, it would never see that input end.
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
    std::vector<std::string> words = options.prefix;
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // These pointers refer into `words`, which must not change until the child has called exec.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0)
        startChild(argv.data(), in[0], out[1], err[1], {in[1], out[0], err[0]}, options.directory);
    // While the parent held the write ends of the outputs, its reads would never find their end.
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
        // poll skips negative descriptors, so closed streams can stay in the array as -1.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, 20000) <= 0) {  // a hang ends the test instead of the run
            hung = true;
            break;
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A failed write, as when the child has closed its input, ends the feeding just as the
            // last byte does.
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
    // A process killed by SIGKILL (9) after a hang gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace olvx::testing
