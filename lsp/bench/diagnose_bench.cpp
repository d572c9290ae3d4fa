// How long the server takes to diagnose the text of a full binary macro file: the time it
// spends on every key typed. Run it; it prints the figures.
#include <olvx/olvx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "macro_text.h"
#include "server.h"

namespace {

using Clock = std::chrono::steady_clock;

/// A text whose compiled image is exactly `size` bytes, as the text output run writes it.
std::string fullImageText(std::size_t size) {
    static const char* kBodies[] = {
        "MacroBegin BegLine \"Hello, \"\"world\"\"!\" #13 CursorDown",
        "again: isCurrChar ' ' JTrue done isEndLine JTrue done DelCh Jump again done: CursorRight",
        "CursorDown 3 EndLine MarkBlockBegin WordRight WordRight MarkBlockEnd Copy",
        "top: isEndLine JTrue out CursorRight Jump top out: SplitLine \"--\" #9",
    };
    // The prefix changes every 12 macros and the number runs from 1 to 12, so n = 13 gives #f2
    // with the second body. No key repeats while n stays below 48.
    const char* keys[] = {"f", "#f", "@f", "^f"};
    std::string text;
    int n = 0;
    olvx::CompileResult compiled;
    for (;;) {
        std::string next =
            text + keys[(n / 12) % 4] + std::to_string(n % 12 + 1) + " " + kBodies[n % 4] + "\n";
        const auto trial = olvx::compileText(next);
        // A trial is kept only if it compiles and leaves at least 150 bytes for the closing macro.
        // A rejected one leaves text and compiled untouched, so the two still match after the
        // loop.
        if (!trial.ok || trial.binary.size() + 150 > size || n >= 47) break;
        text = std::move(next);
        compiled = trial;
        ++n;
    }
    // One last macro of literal characters fills the image to the byte.
    std::size_t left = size - compiled.binary.size() - 6;
    std::string last = "@a ";
    // The arithmetic counts two bytes for a literal character and one for CursorUp, so an odd
    // remainder spends one CursorUp first: 701 becomes CursorUp and 350 characters, in strings of
    // 300 and 50.
    if (left % 2 == 1) {
        last += "CursorUp ";
        --left;
    }
    for (std::size_t chars = left / 2; chars > 0;) {
        const std::size_t line = std::min<std::size_t>(chars, 300);
        last += "   \"" + std::string(line, 'x') + "\"\n";
        chars -= line;
    }
    compiled = olvx::compileText(text + last);
    if (compiled.binary.size() != size)
        std::fprintf(stderr, "image is %zu bytes\n", compiled.binary.size());
    // The result is the library's rendering of the image, so its line layout is that of writeText
    // and not of the source assembled above.
    return olvx::writeText(compiled.binary).text;
}

// Needs at least one round, since the middle element of an empty vector is read. For an even count
// it takes the upper of the two middle values, index 1000 of 2000.
template <typename F>
double medianMicroseconds(int rounds, F&& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const std::string text = fullImageText(olvx::kMaxBinaryFileSize);
    const auto image = olvx::compileText(text);
    std::printf("text of a full image: %zu bytes of text, %zu bytes of image, %zu messages\n",
                text.size(), image.binary.size(), image.diagnostics.size());

    const olvx::lsp::Document document(text);
    // Gathers a result from the timed calls and feeds the exit status, so the optimizer cannot
    // drop the work being measured.
    std::size_t sink = 0;
    const double compile =
        medianMicroseconds(2000, [&] { sink += olvx::compileText(text).binary.size(); });
    // analyze compiles the text itself, so this figure includes a compile besides the scan and the
    // placing.
    const double diagnose = medianMicroseconds(2000, [&] {
        const auto macros = olvx::lsp::scanMacroText(document);
        sink += olvx::lsp::analyze(document, macros, {}).diagnostics.size();
    });

    // The whole path of one key typed: the change, the compile and the published JSON.
    std::size_t bytesOut = 0;
    olvx::lsp::Server server([&](const nlohmann::json& m) { bytesOut += m.dump().size(); });
    server.handleMessage(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    nlohmann::json open = {
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", "file:///b.omt"}, {"version", 1}, {"text", text}}}}}};
    server.handleMessage(open.dump());
    int version = 1;
    const double keystroke = medianMicroseconds(2000, [&] {
        ++version;
        const std::string ch = version % 2 ? "x" : "";
        const nlohmann::json change = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", "file:///b.omt"}, {"version", version}}},
              {"contentChanges",
               {{{"range",
                  {{"start", {{"line", 3}, {"character", 20}}},
                   {"end", {{"line", 3}, {"character", version % 2 ? 20 : 21}}}}},
                 {"text", ch}}}}}}};
        server.handleMessage(change.dump());
        server.idle();
    });
    std::printf("compileText alone:                  %8.1f us (median of 2000)\n", compile);
    std::printf("diagnostics placed on their tokens: %8.1f us\n", diagnose);
    std::printf("one key typed, change to published: %8.1f us\n", keystroke);
    return sink == 42 && bytesOut == 0;
}
