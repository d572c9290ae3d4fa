// olvx-lsp: the language server for text macro files, over standard input and output.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "server.h"
#include "transport.h"

namespace {

/// Writes all of `bytes` to standard output; false when the client has gone.
bool writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr const char* kUsage =
    "Usage: olvx-lsp [--stdio]\n"
    "The language server for OLVX text macro files: it speaks the Language Server Protocol\n"
    "over standard input and output, as an editor starts it.\n"
    "\n"
    "  --stdio    talk over standard input and output (the only way, and the default)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

/// Writes `text` to standard output; the exit status of a run that only prints it.
int printAndExit(const std::string& text) {
    if (writeAll(text)) return 0;
    const std::string message = "olvx-lsp: cannot write to standard output\n";
    (void)!::write(STDERR_FILENO, message.data(), message.size());
    return 1;
}

bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return printAndExit(kUsage);
        if (arg == "--version")
            return printAndExit(std::string("olvx-lsp ") + OLVX_LSP_VERSION + "\n");
        if (arg == "--stdio") continue;
        const std::string message = "olvx-lsp: unknown option " + arg + " (try olvx-lsp --help)\n";
        (void)!::write(STDERR_FILENO, message.data(), message.size());
        return 2;
    }
    bool outputOpen = true;
    olvx::lsp::Server server([&](const nlohmann::json& message) {
        if (!outputOpen) return;
        // Text the client sent may be cut inside a character in a message that quotes it.
        const std::string body =
            message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        outputOpen = writeAll(olvx::lsp::frameMessage(body));
    });
    olvx::lsp::FrameReader reader;
    std::string buffer(1 << 16, '\0');
    std::string body;
    std::string error;
    int sinceIdle = 0;
    while (!server.exited() && outputOpen) {
        for (;;) {
            const auto status = reader.next(body, error);
            if (status == olvx::lsp::FrameReader::Status::NeedMore) break;
            if (status == olvx::lsp::FrameReader::Status::Error) {
                server.rejectFrame(error);
            } else {
                server.handleMessage(body);
            }
            if (server.exited()) return server.exitCode();
            // A client that never pauses still gets its diagnostics now and then.
            if (++sinceIdle >= 64) {
                server.idle();
                sinceIdle = 0;
            }
        }
        if (!inputWaiting()) {
            server.idle();
            sinceIdle = 0;
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the client has gone without exit
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return server.exited() ? server.exitCode() : 1;
}
