// The library calls give what the olvx program gives: for generated binary macro files, texts
// with faults in them and files that are no binary macro file at all, compileText and
// writeText return the bytes that `olvx /B` and `olvx /T` write and every message the console
// shows, with the same text and place.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"
#include "olvx/olvx.h"
#include "reliability/macro_generator.h"
#include "reliability/macro_model.h"
#include "reliability/roundtrip_check.h"

namespace olvx {
namespace {

using e2e::banner;
using e2e::readFile;
using e2e::runOlvx;
using e2e::TempDir;
using e2e::writeFile;

/// The console a run shows for these messages, without its progress dots (which the library
/// leaves out): banner, each message in its console form, the final line end.
std::string consoleOf(const std::vector<Diagnostic>& diagnostics) {
    std::string console = banner();
    for (const Diagnostic& d : diagnostics) {
        console += d.severity == Severity::Warning ? "\r\nOLVX Warning" : "\r\nOLVX Error";
        if (d.line != 0 || d.column != 0)
            console += " (" + std::to_string(d.line) + "," + std::to_string(d.column) + ")";
        // The console shows each control byte that a message echoes as '?'.
        console += ":  ";
        for (char c : d.message) {
            const auto byte = static_cast<unsigned char>(c);
            console += byte < 32 || byte == 127 ? '?' : c;
        }
        if (d.severity == Severity::Error) console += "\a";
    }
    return console + "\r\n";
}

/// Messages seen by kind, so that the test can tell it met both.
int warningsSeen = 0;
int errorsSeen = 0;

void count(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics)
        ++(d.severity == Severity::Warning ? warningsSeen : errorsSeen);
}

std::string withoutDots(std::string text) {
    std::erase(text, '.');
    return text;
}

/// The text options the program has beside the switches: --utf8 and --eol=lf.
struct Encoding {
    bool utf8 = false;
    bool lfLineEnds = false;

    std::string describe() const {
        return std::string(utf8 ? " --utf8" : "") + (lfLineEnds ? " --eol=lf" : "");
    }
};

/// A message's kind as its words give it: the text without what it quotes or counts.
std::string kindOf(const std::string& message) {
    std::string kind;
    bool quoted = false;
    for (char c : message) {
        if (c == '<') quoted = true;
        if (!quoted && (c < '0' || c > '9')) kind += c;
        if (c == '>') quoted = false;
    }
    return kind;
}

/// Every message of one kind carries one code, whichever call or file it came from.
void expectOneCodePerKind(const std::vector<Diagnostic>& diagnostics, const std::string& what) {
    static std::map<std::string, DiagnosticCode> codes;
    for (const Diagnostic& d : diagnostics) {
        const auto [known, added] = codes.emplace(kindOf(d.message), d.code);
        EXPECT_EQ(d.code, known->second) << what << ": " << d.message;
    }
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

/// Each message of a run as its JSON line gives it (`--diagnostics=json`): "line:column code",
/// the notes left out.
std::vector<std::string> placesAndCodes(const std::string& jsonLines) {
    // The value of a member that the program writes as digits or as a plain string.
    const auto member = [](const std::string& line, const std::string& name) {
        const std::size_t at = line.find("\"" + name + "\":");
        if (at == std::string::npos) return std::string();
        std::size_t from = at + name.size() + 3;
        if (from < line.size() && line[from] == '"') ++from;
        const std::size_t to = line.find_first_of("\",}", from);
        return line.substr(from, to - from);
    };
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < jsonLines.size()) {
        std::size_t end = jsonLines.find('\n', start);
        if (end == std::string::npos) end = jsonLines.size();
        const std::string line = jsonLines.substr(start, end - start);
        if (member(line, "severity") != "note")
            out.push_back(member(line, "line") + ":" + member(line, "column") + " " +
                          member(line, "code"));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> placesAndCodes(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostics)
        out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + " " +
                      std::string(diagnosticCodeName(d.code)));
    return out;
}

/// The program's messages, by --diagnostics=json, have the library's places and codes.
void expectSameCodes(std::vector<std::string> args, const std::vector<Diagnostic>& library,
                     const std::string& what) {
    args.push_back("--diagnostics=json");
    const e2e::RunResult run = runOlvx(args);
    EXPECT_EQ(placesAndCodes(run.errors), placesAndCodes(library)) << what;
}

/// `olvx /T` with the layout against writeText with the same options.
void expectSameText(const std::string& binary, const reliability::Layout& layout, int limit,
                    const std::string& what, const Encoding& encoding = {}) {
    TempDir dir;
    writeFile(dir.file("in.mac"), binary);
    std::vector<std::string> args = {dir.file("in.mac"), dir.file("out.txt"), "/T",
                                     "/E" + std::to_string(limit)};
    for (const std::string& s : layout.switches()) args.push_back(s);
    if (encoding.utf8) args.push_back("--utf8");
    if (encoding.lfLineEnds) args.push_back("--eol=lf");
    e2e::RunResult run = runOlvx(args);

    TextOptions options = reliability::textOptions(layout);
    options.warningLimit = limit;
    options.sourceName = dir.file("in.mac");
    options.utf8 = encoding.utf8;
    options.lineEnd = encoding.lfLineEnds ? LineEnd::Lf : LineEnd::CrLf;
    TextResult library = writeText(bytesOf(binary), options);
    count(library.diagnostics);
    expectOneCodePerKind(library.diagnostics, what);

    bool written = e2e::fileExists(dir.file("out.txt"));
    EXPECT_EQ(written ? readFile(dir.file("out.txt")) : "", library.text) << what;
    EXPECT_EQ(written, !library.text.empty()) << what;
    EXPECT_EQ(withoutDots(run.console), withoutDots(consoleOf(library.diagnostics))) << what;
    EXPECT_EQ(run.exitCode == 0, library.ok) << what;
    // Once more into a file of its own, the messages as JSON lines.
    args[1] = dir.file("again.txt");
    expectSameCodes(args, library.diagnostics, what);
}

/// `olvx /B` (and `olvx /B /A` onto `existing` when it is not empty) against compileText.
void expectSameBinary(const std::string& text, const std::string& existing, int limit,
                      const std::string& what, bool utf8 = false) {
    TempDir dir;
    writeFile(dir.file("in.txt"), text);
    if (!existing.empty()) writeFile(dir.file("out.mac"), existing);
    std::vector<std::string> args = {dir.file("out.mac"), dir.file("in.txt"), "/B",
                                     existing.empty() ? "/A-" : "/A", "/E" + std::to_string(limit)};
    if (utf8) args.push_back("--utf8");
    e2e::RunResult run = runOlvx(args);

    CompileOptions options;
    options.warningLimit = limit;
    options.appendTo = bytesOf(existing);
    options.utf8 = utf8;
    CompileResult library = compileText(text, options);
    count(library.diagnostics);
    expectOneCodePerKind(library.diagnostics, what);

    // A file that fails the checks is left as it was, and the library hands back nothing.
    const std::string expected = library.binary.empty()
                                     ? existing
                                     : std::string(library.binary.begin(), library.binary.end());
    EXPECT_EQ(readFile(dir.file("out.mac")), expected) << what;
    std::string console = consoleOf(library.diagnostics);
    if (!existing.empty() && library.binary.empty()) {
        // The library cannot know the file's name: it calls it appendTo.
        const std::string name = dir.file("out.mac");
        console.replace(console.find("appendTo"), 8, name);
    }
    EXPECT_EQ(withoutDots(run.console), withoutDots(console)) << what;
    EXPECT_EQ(run.exitCode == 0, library.ok) << what;
    // Once more, onto the file as it was, the messages as JSON lines.
    if (!existing.empty()) writeFile(dir.file("out.mac"), existing);
    expectSameCodes(args, library.diagnostics, what);
}

TEST(LibraryMatchesProgram, GeneratedFilesBothWays) {
    // Under valgrind every run of olvx is slow: fewer files do.
    const std::uint64_t seeds = e2e::wrapperCommand().empty() ? 40 : 6;
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        reliability::Random random(seed);
        reliability::Layout layout = reliability::randomLayout(random);
        std::string binary =
            reliability::buildMacroFile(reliability::randomMacroFile(random, layout));
        const std::string what = "seed " + std::to_string(seed) + " " + layout.describe();
        int limit = random.chance(30) ? random.between(-1, 3) : 32767;
        expectSameText(binary, layout, limit, what);

        // The text the library writes, compiled back: new, appended, and with a byte changed.
        TextOptions options;
        options.lineWidth = layout.width;
        std::string text = writeText(bytesOf(binary), options).text;
        expectSameBinary(text, "", limit, what + " /B");
        expectSameBinary(text, binary, limit, what + " /B /A");
        if (!text.empty()) {
            std::string changed = text;
            for (int k = 0; k < 5; ++k)
                changed[static_cast<std::size_t>(random.below(static_cast<int>(changed.size())))] =
                    static_cast<char>(random.below(256));
            expectSameBinary(changed, "", 20, what + " changed text");
        }
    }
    EXPECT_GT(warningsSeen, 0);
    EXPECT_GT(errorsSeen, 0);
}

TEST(LibraryMatchesProgram, GeneratedFilesInUtf8AndWithLfLineEnds) {
    const std::uint64_t seeds = e2e::wrapperCommand().empty() ? 24 : 4;
    int utf8Warnings = 0;
    for (std::uint64_t seed = 1001; seed <= 1000 + seeds; ++seed) {
        reliability::Random random(seed);
        reliability::Layout layout = reliability::randomLayout(random);
        const Encoding encoding{seed % 2 == 1 || random.chance(50), seed % 4 < 2};
        std::string binary =
            reliability::buildMacroFile(reliability::randomMacroFile(random, layout));
        const std::string what =
            "seed " + std::to_string(seed) + " " + layout.describe() + encoding.describe();
        int limit = random.chance(30) ? random.between(-1, 3) : 32767;
        expectSameText(binary, layout, limit, what, encoding);

        // The text written with the same options, compiled back as UTF-8 or as the editor's
        // bytes, and with bytes changed (which UTF-8 may not take).
        TextOptions options;
        options.lineWidth = layout.width;
        options.utf8 = encoding.utf8;
        options.lineEnd = encoding.lfLineEnds ? LineEnd::Lf : LineEnd::CrLf;
        std::string text = writeText(bytesOf(binary), options).text;
        expectSameBinary(text, "", limit, what + " /B", encoding.utf8);
        expectSameBinary(text, binary, limit, what + " /B /A", encoding.utf8);
        if (!text.empty()) {
            std::string changed = text;
            for (int k = 0; k < 5; ++k)
                changed[static_cast<std::size_t>(random.below(static_cast<int>(changed.size())))] =
                    static_cast<char>(random.below(256));
            expectSameBinary(changed, "", 20, what + " changed text", true);
            const CompileOptions utf8{.warningLimit = 20, .appendTo = {}, .utf8 = true};
            for (const Diagnostic& d : compileText(changed, utf8).diagnostics)
                utf8Warnings += d.message.find("UTF-8") != std::string::npos ||
                                d.message.find("code page") != std::string::npos;
        }
    }
    // The changed bytes met the UTF-8 reading at least once.
    EXPECT_GT(utf8Warnings, 0);
}

TEST(LibraryMatchesProgram, FilesThatAreNoMacroFile) {
    const std::string header("\xFF\xFFTAK\x12\x00", 7);
    const std::string cases[] = {"abc", header.substr(0, 6), header + "\x05\x00\x3B\x00",
                                 header + std::string(5000, '\x06'),
                                 "not a binary macro file at all\r\n"};
    for (const std::string& data : cases) {
        expectSameText(data, {}, 20, "bytes " + std::to_string(data.size()));
        expectSameBinary("f1 CursorDown\r\n", data, 20, "append to " + std::to_string(data.size()));
    }
}

}  // namespace
}  // namespace olvx
