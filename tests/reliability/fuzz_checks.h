// What the fuzz targets check on one input, shared with the test that replays the corpora and
// every input a fuzzer ever found a fault with. Each check calls the library (the compiler and
// the text writer over bytes in memory) and returns "" or what went wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "olvx/olvx.h"
#include "reliability/macro_model.h"
#include "reliability/roundtrip_check.h"

namespace olvx::reliability {

/// A valid file of three records that compiled macros are appended to.
inline std::string baseMacroFile() {
    std::vector<Record> records = {
        {59, 0, {5}}, {60, 0, {op::InputCh, 'a', op::Jump, 0xFC, 0xFF}}, {266, 0, {3, 3}}};
    std::string file = buildMacroFile(records);
    file[6] = 'x';  // the reserved byte, which is written back as 0
    return file;
}

/// Options of a text output taken from the first bytes of a fuzz input.
struct FuzzLayout {
    Layout layout;
    int warningLimit = 20;
};

/// Takes 4 bytes off the front of `data` (fewer when it is shorter) for the layout.
inline FuzzLayout takeLayout(std::span<const std::uint8_t>& data) {
    std::uint8_t b[4] = {0, 0, 9, 0};
    std::size_t n = std::min<std::size_t>(4, data.size());
    for (std::size_t i = 0; i < n; ++i) b[i] = data[i];
    data = data.subspan(n);
    FuzzLayout f;
    f.layout.width = static_cast<int>(((b[0] << 8) | b[1]) % 1030) - 15;
    f.layout.indent = b[2] % 70 - 5;
    f.layout.continuation = (b[3] & 1) != 0;
    f.layout.doubleQuotes = (b[3] & 2) == 0;
    f.layout.underscores = (b[3] & 4) != 0;
    f.layout.mixedCase = (b[3] & 8) == 0;
    if ((b[3] & 32) != 0) f.warningLimit = static_cast<int>(b[3] >> 6) - 1;
    return f;
}

inline std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::span<const std::uint8_t> bytesOf(const std::vector<std::uint8_t>& v) {
    return {v.data(), v.size()};
}

/// Every message has a text, a place within the text (or none), and `ok` says whether one of
/// them was an error.
inline std::string checkDiagnostics(const std::vector<Diagnostic>& diagnostics, bool ok) {
    bool error = false;
    for (const Diagnostic& d : diagnostics) {
        if (d.message.empty()) return "a message without text";
        if (d.line < 0 || d.column < 0 || d.line > 65535 || d.column > 65535)
            return "a message at (" + std::to_string(d.line) + "," + std::to_string(d.column) + ")";
        error |= d.severity == Severity::Error;
    }
    if (ok == error) return ok ? "ok with an error reported" : "not ok without an error";
    return "";
}

/// A compiled file must be a whole binary macro file of one-key records with bodies.
inline std::string checkCompiledFile(const std::string& file, std::size_t firstNew) {
    std::optional<std::vector<Record>> records = parseMacroFile(bytesOf(file));
    if (!records) return "the written binary macro file is not valid";
    if (buildMacroFile(*records) != file) return "the written file is not records end to end";
    for (std::size_t i = firstNew; i < records->size(); ++i) {
        const Record& r = (*records)[i];
        if (r.body.empty() || r.secondKey != 0)
            return "record " + std::to_string(i) + " has no body or two keys";
    }
    return "";
}

/// Compiles `data` as a text macro file: into a new binary macro file, then appended to an
/// existing one; whatever it compiled into must then survive a round trip.
inline std::string checkCompileInput(std::span<const std::uint8_t> data) {
    std::string text(reinterpret_cast<const char*>(data.data()), data.size());
    CompileResult fresh = compileText(text);
    std::string problem = checkDiagnostics(fresh.diagnostics, fresh.ok);
    if (!problem.empty()) return "new file: " + problem;
    std::string compiled(fresh.binary.begin(), fresh.binary.end());
    problem = checkCompiledFile(compiled, 0);
    if (!problem.empty()) return "new file: " + problem;

    CompileOptions append;
    std::string base = baseMacroFile();
    append.appendTo.assign(base.begin(), base.end());
    CompileResult appended = compileText(text, append);
    problem = checkDiagnostics(appended.diagnostics, appended.ok);
    if (!problem.empty()) return "append: " + problem;
    const std::string out(appended.binary.begin(), appended.binary.end());
    base[6] = '\0';
    if (out.compare(0, base.size(), base) != 0) return "append: the old records were changed";
    problem = checkCompiledFile(out, 3);
    if (!problem.empty()) return "append: " + problem;

    std::optional<std::vector<Record>> records = parseMacroFile(bytesOf(compiled));
    Layout layout;
    if (!data.empty()) layout.width = data[0] % 2 == 0 ? 80 : 19 + data[0] % 60;
    RoundTripResult trip = checkRoundTrip(predictRoundTrip(*records), layout);
    if (!trip.failure.empty()) return "round trip of the compiled file: " + trip.failure;
    return "";
}

/// Every line of written text ends with CR LF, and no CR stands alone.
inline bool hasOnlyCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return true;
}

/// Takes `data` (after the layout bytes) as a binary macro file and writes it as text.
inline std::string checkTextOutputInput(std::span<const std::uint8_t> data) {
    FuzzLayout f = takeLayout(data);
    TextOptions options = textOptions(f.layout);
    options.warningLimit = f.warningLimit;
    TextResult run = writeText(data, options);
    std::string problem = checkDiagnostics(run.diagnostics, run.ok);
    if (!problem.empty()) return problem;

    bool valid = parseMacroFile(data).has_value();
    if (!valid) {
        if (run.ok || run.diagnostics.size() != 1 ||
            run.diagnostics[0].message != kBinaryIn + " is not a valid Olvan binary macro file.")
            return "an invalid file was not reported:" + describe(run.diagnostics);
        return run.text.empty() ? "" : "text written for an invalid file";
    }
    const std::string header = "*\r\n* Converted by OLVX from: " + kBinaryIn + "\r\n*\r\n";
    if (run.text.compare(0, header.size(), header) != 0)
        return "the text does not begin as it should";
    bool cancelled = !run.diagnostics.empty() &&
                     run.diagnostics.back().message == "Too many errors.  Cancelling!";
    if (run.ok == cancelled) return "unexpected outcome:" + describe(run.diagnostics);
    // A cancelled run stops in the middle of a line; every finished one ends its lines.
    if (!cancelled && !hasOnlyCrLf(run.text)) return "a line does not end with CR LF";
    return "";
}

/// Checks the round trip on the records of `data` (after the layout bytes) that the loader
/// accepts and that a round trip promises something for.
inline std::string checkRoundTripInput(std::span<const std::uint8_t> data) {
    FuzzLayout f = takeLayout(data);
    std::optional<std::vector<Record>> records = parseMacroFile(data);
    if (!records) return "";
    RoundTripResult result = checkRoundTrip(predictRoundTrip(*records), f.layout);
    if (result.failure.empty()) return "";
    return "layout " + f.layout.describe() + ": " + result.failure + "\ntext:\n" + result.text;
}

}  // namespace olvx::reliability
