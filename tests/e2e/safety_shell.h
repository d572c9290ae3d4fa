// Helpers for the safety tests: olvx started as a real process with the default signal
// actions (the test program ignores SIGPIPE), through the shell for limits, as a second user,
// and in the background for signals and locks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/olvx_runner.h"

namespace olvx::e2e::safety {

/// The built program, quoted for the shell.
inline std::string olvxCommand() {
    return std::string("'") + OLVX_BINARY + "'";
}

/// What a finished process did.
struct Ended {
    bool signalled = false;
    int code = -1;  ///< the exit code, or the signal number when signalled
};

inline Ended endedFrom(int status) {
    Ended e;
    if (WIFSIGNALED(status)) {
        e.signalled = true;
        e.code = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        e.code = WEXITSTATUS(status);
    }
    return e;
}

/// A process started in the background, with standard output to `outputPath` (or /dev/null)
/// and standard input from /dev/null; every signal at its default action (startChild).
class Background {
  public:
    Background(const std::vector<std::string>& argv, const std::string& directory,
               const std::string& outputPath = "/dev/null") {
        std::vector<std::string> words = argv;
        std::vector<char*> args;
        for (auto& w : words) args.push_back(w.data());
        args.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            startChild(args.data(), in, out, STDERR_FILENO, {}, directory);
        }
    }
    ~Background() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        if (waited_) return false;
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            waited_ = true;
            ended_ = endedFrom(status);
            return false;
        }
        return true;
    }
    Ended wait() {
        if (!waited_) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            waited_ = true;
            ended_ = endedFrom(status);
        }
        return ended_;
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
    Ended ended_;
};

/// Runs `script` with sh in `directory`, standard output to `outputPath`, and waits for it.
inline Ended runShell(const std::string& script, const std::string& directory,
                      const std::string& outputPath = "/dev/null") {
    Background b({"sh", "-c", script}, directory, outputPath);
    return b.wait();
}

/// Waits up to 10 s for `ready` to hold, checking every 10 ms.
template <typename Predicate>
bool waitFor(Predicate ready) {
    for (int i = 0; i < 1000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

inline bool isRoot() {
    return ::geteuid() == 0;
}

/// The words that run a command as the second user, when the tests run as root.
inline std::string asNobody() {
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
}

/// True when the second user can run olvx here (root, setpriv present, the program reachable).
inline bool nobodyCanRunOlvx() {
    if (!isRoot()) return false;
    std::string script = asNobody() + olvxCommand() + " '?' >/dev/null 2>&1";
    return std::system(script.c_str()) == 0;
}

inline std::string console(const std::string& path) {
    return readFile(path);
}

/// A text macro file of `count` one-line definitions, each of which becomes a 7-byte record.
inline std::string manyDefinitions(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "f" + std::to_string(i % 10 + 1) + " CursorDown\n";
    return text;
}

}  // namespace olvx::e2e::safety
