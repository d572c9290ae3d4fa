// Any input, in process and through the built program: damaged messages, random documents and
// positions, and a client that goes away.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "server.h"
#include "transport.h"

namespace olvx::lsp {
namespace {

const char* const kRequests[] = {"textDocument/completion",         "textDocument/hover",
                                 "textDocument/definition",         "textDocument/references",
                                 "textDocument/documentSymbol",     "textDocument/formatting",
                                 "textDocument/rangeFormatting",    "textDocument/codeAction",
                                 "textDocument/semanticTokens/full"};

std::string randomText(std::mt19937& random, std::size_t length) {
    // Mostly the language's own pieces, with arbitrary bytes among them.
    static const char* const kPieces[] = {
        "f1 ",         "@x",          "^k_d",        "\n",       "\n   ",
        " ",           "\t",          "CursorDown ", "Jump ",    "JTrue ",
        "top: ",       "top ",        "\"",          "'",        "\"\"",
        "#13 ",        "\\",          "3 ",          "* c",      "&",
        "isCurrChar ", "MacroBegin ", "\r\n",        "\xC3\xA9", "\xF0\x9F\x98\x80"};
    std::string text;
    while (text.size() < length) {
        if (random() % 8 == 0) {
            // Only valid UTF-8 can arrive in a JSON string.
            text.push_back(static_cast<char>(random() % 0x7F + 1));
        } else {
            text += kPieces[random() % std::size(kPieces)];
        }
    }
    return text;
}

TEST(Robustness, RandomDocumentsEditsAndPositionsGetAnswers) {
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round) {
        int answers = 0;
        int requests = 0;
        Server server([&](const json& m) { answers += m.contains("id") && !m["id"].is_null(); });
        // Every other round counts characters in UTF-8 bytes instead of UTF-16 units.
        server.handleMessage(
            round % 2 == 0
                ? R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-8"]}}}})"
                : R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
        ++requests;
        const json open = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", "file:///r"}, {"version", 1}, {"text", randomText(random, 600)}}}}}};
        server.handleMessage(open.dump());
        for (int step = 0; step < 40; ++step) {
            const auto coordinate = [&] { return static_cast<long long>(random() % 40) - 5; };
            const json position = {{"line", coordinate()}, {"character", coordinate()}};
            if (step % 3 == 0) {
                const json change = {
                    {"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", "file:///r"}, {"version", step}}},
                      {"contentChanges",
                       {{{"range",
                          {{"start", position},
                           {"end", {{"line", coordinate()}, {"character", coordinate()}}}}},
                         {"text", randomText(random, random() % 30)}}}}}}};
                server.handleMessage(change.dump());
                server.idle();
                continue;
            }
            const json request = {
                {"jsonrpc", "2.0"},
                {"id", step + 1},
                {"method", kRequests[random() % std::size(kRequests)]},
                {"params",
                 {{"textDocument", {{"uri", "file:///r"}}},
                  {"position", position},
                  {"range",
                   {{"start", position},
                    {"end", {{"line", coordinate()}, {"character", coordinate()}}}}}}}};
            server.handleMessage(request.dump());
            ++requests;
        }
        EXPECT_EQ(answers, requests) << "round " << round;
    }
}

TEST(Robustness, DamagedMessagesGetAnErrorOrNothing) {
    const std::string good =
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///m"},"position":{"line":0,"character":4}}})";
    std::mt19937 random(99);
    Server server([](const json&) {});
    server.handleMessage(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
    server.handleMessage(
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m","text":"f1 CursorUp\n"}}})");
    for (int i = 0; i < 5000; ++i) {
        std::string body = good;
        for (int k = 0; k < 1 + static_cast<int>(random() % 4); ++k) {
            const std::size_t at = random() % body.size();
            switch (random() % 3) {
                case 0:
                    body[at] = static_cast<char>(random() % 256);
                    break;
                case 1:
                    body.erase(at, 1 + random() % 8);
                    break;
                default:
                    body.insert(at, 1, "{}[]\",:0-e"[random() % 10]);
                    break;
            }
            if (body.empty()) body = "{";
        }
        std::vector<json> sent;
        Server probe([&](const json& m) { sent.push_back(m); });
        probe.handleMessage(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
        sent.clear();
        probe.handleMessage(body);
        ASSERT_LE(sent.size(), 2u) << body;  // an answer, perhaps with a message shown
        server.handleMessage(body);
    }
}

/// Runs the built server with `args` on `input`; its exit status and what it wrote.
/// With `full`, standard output is /dev/full and `output` is what it wrote to standard error.
int runServer(const std::string& input, std::string& output, const std::string& args = "",
              bool full = false) {
    // Names of this process and call alone: the tests run in parallel processes.
    static int calls = 0;
    const std::string dir = ::testing::TempDir();
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++calls);
    const std::string in = dir + "/olvx-lsp-input-" + tag;
    const std::string out = dir + "/olvx-lsp-output-" + tag;
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string(OLVX_LSP_BINARY) + " " + args + " <" + in +
                                (full ? " >/dev/full 2>" + out : " >" + out + " 2>&1");
    const int status = std::system(command.c_str());
    std::ifstream file(out, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    output = bytes.str();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return status;
}

TEST(Robustness, TheProgramEndsAsTheProtocolSaysWhateverItReads) {
    const std::string init =
        frameMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    const std::string shutdown = frameMessage(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
    const std::string exit = frameMessage(R"({"jsonrpc":"2.0","method":"exit"})");
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 200000; ++i) noise.push_back(static_cast<char>(random() % 256));
    struct Case {
        std::string name;
        std::string input;
        int exitCode;
    } cases[] = {
        {"shutdown then exit", init + shutdown + exit, 0},
        {"exit without shutdown", init + exit, 1},
        {"input ends without exit", init, 1},
        {"nothing at all", "", 1},
        {"random bytes, then the protocol", noise + "\r\n\r\n" + init + shutdown + exit, 0},
        {"a header that lies about its length",
         "Content-Length: 5\r\n\r\n{\"jsonrpc\"" + init + shutdown + exit, 1},
    };
    for (const Case& c : cases) {
        std::string output;
        const int status = runServer(c.input, output);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.name;
        // Whatever it wrote is whole frames of JSON.
        FrameReader reader;
        reader.feed(output);
        std::string body;
        std::string error;
        while (reader.next(body, error) == FrameReader::Status::Message) {
            EXPECT_TRUE(json::accept(body)) << c.name;
        }
        EXPECT_FALSE(reader.holdsBytes()) << c.name;
    }
}

/// The bodies of the frames in `output`.
std::vector<json> framesOf(const std::string& output) {
    FrameReader reader;
    reader.feed(output);
    std::string body;
    std::string error;
    std::vector<json> out;
    while (reader.next(body, error) == FrameReader::Status::Message)
        out.push_back(json::parse(body));
    return out;
}

TEST(Robustness, AClientThatSendsNullParamsEndsCleanly) {
    // As some clients send them: params null on initialize, shutdown and exit.
    const std::string input =
        frameMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":null})") +
        frameMessage(R"({"jsonrpc":"2.0","method":"initialized","params":null})") +
        frameMessage(R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":null})") +
        frameMessage(R"({"jsonrpc":"2.0","method":"exit","params":null})");
    for (const std::string args : {"", "--stdio"}) {
        std::string output;
        const int status = runServer(input, output, args);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << args;
        const std::vector<json> frames = framesOf(output);
        ASSERT_EQ(frames.size(), 2u) << output;
        EXPECT_TRUE(frames[0]["result"]["capabilities"].is_object()) << frames[0].dump();
        EXPECT_EQ(frames[0]["result"]["serverInfo"]["version"], OLVX_VERSION_TEXT);
        EXPECT_EQ(frames[1], json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", nullptr}}));
    }
}

TEST(Robustness, TheCommandLine) {
    const struct {
        std::string args;
        int exitCode;
        std::string output;  ///< what it begins with
        bool full = false;   ///< standard output is /dev/full
    } cases[] = {
        {"--version", 0, std::string("olvx-lsp ") + OLVX_VERSION_TEXT + "\n"},
        {"--help", 0, "Usage: olvx-lsp [--stdio]\n"},
        {"-h", 0, "Usage: olvx-lsp [--stdio]\n"},
        {"--bogus", 2, "olvx-lsp: unknown option --bogus (try olvx-lsp --help)\n"},
        {"--version", 1, "olvx-lsp: cannot write to standard output\n", true},
    };
    for (const auto& c : cases) {
        std::string output;
        const int status = runServer("", output, c.args, c.full);
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args;
        EXPECT_EQ(output.substr(0, c.output.size()), c.output) << c.args;
    }
}

}  // namespace
}  // namespace olvx::lsp
