// What the fuzz targets check on one input, shared with the test that replays the corpora and
// every input a fuzzer ever found a fault with. Each check returns "" or what went wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "reliability/macro_model.h"
#include "reliability/roundtrip.h"

namespace olvx::reliability {

inline const std::string kTextIn = "/work/in.txt";
inline const std::string kBinaryOut = "/work/out.mac";
inline const std::string kBinaryBase = "/work/base.mac";
inline const std::string kExistingText = "* kept\r\n";

/// A valid file of three records that compiled macros are appended to.
inline std::string baseMacroFile() {
    std::vector<Record> records = {
        {59, 0, {5}}, {60, 0, {op::InputCh, 'a', op::Jump, 0xFC, 0xFF}}, {266, 0, {3, 3}}};
    std::string file = buildMacroFile(records);
    file[6] = 'x';  // the reserved byte, which is written back as 0
    return file;
}

/// Settings of a text output run taken from the first bytes of a fuzz input.
struct FuzzLayout {
    Layout layout;
    bool append = false;
    std::string warningLimit;  ///< a /E switch, or "" for the default limit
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
    f.append = (b[3] & 16) != 0;
    if ((b[3] & 32) != 0) f.warningLimit = "/E" + std::to_string(static_cast<int>(b[3] >> 6) - 1);
    return f;
}

inline std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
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
    MemoryPlatform host;
    host.files[kTextIn] = text;
    RunOutcome fresh = runInMemory(host, {kBinaryOut, kTextIn, "/B", "/A-"});
    std::string problem = checkHostIsClean(host, fresh);
    if (!problem.empty()) return "new file: " + problem;
    if (host.files.count(kBinaryOut) == 0) return "new file: no binary macro file written";
    std::string compiled = host.files[kBinaryOut];
    problem = checkCompiledFile(compiled, 0);
    if (!problem.empty()) return "new file: " + problem;
    if (host.files[kTextIn] != text) return "new file: the text macro file was changed";

    MemoryPlatform appendHost;
    appendHost.files[kTextIn] = text;
    std::string base = baseMacroFile();
    appendHost.files[kBinaryBase] = base;
    RunOutcome appended = runInMemory(appendHost, {kBinaryBase, kTextIn, "/B", "/A"});
    problem = checkHostIsClean(appendHost, appended);
    if (!problem.empty()) return "append: " + problem;
    const std::string& out = appendHost.files[kBinaryBase];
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

/// Loads `data` (after the layout bytes) as a binary macro file and writes it as text.
inline std::string checkTextOutputInput(std::span<const std::uint8_t> data) {
    FuzzLayout f = takeLayout(data);
    std::string file(reinterpret_cast<const char*>(data.data()), data.size());
    MemoryPlatform host;
    host.files[kBinaryIn] = file;
    if (f.append) host.files[kTextOut] = kExistingText;
    std::vector<std::string> args = {kBinaryIn, kTextOut, "/T", f.append ? "/A" : "/A-"};
    for (const std::string& s : f.layout.switches()) args.push_back(s);
    if (!f.warningLimit.empty()) args.push_back(f.warningLimit);
    RunOutcome run = runInMemory(host, args);
    std::string problem = checkHostIsClean(host, run);
    if (!problem.empty()) return problem;
    if (host.files[kBinaryIn] != file) return "the binary macro file was changed";

    bool valid = parseMacroFile(bytesOf(file)).has_value();
    if (!valid) {
        if (run.exitCode != 1 ||
            run.console.find("is not a valid Olvan binary macro file.") == std::string::npos)
            return "an invalid file was not reported: " + run.console;
        bool untouched =
            f.append ? host.files[kTextOut] == kExistingText : host.files.count(kTextOut) == 0;
        return untouched ? "" : "the text file was touched after a failed load";
    }
    if (host.files.count(kTextOut) == 0) return "no text file written";
    const std::string& text = host.files[kTextOut];
    const std::string header = "*\r\n* Converted by OLVX from: " + kBinaryIn + "\r\n*\r\n";
    const std::string& start = f.append ? kExistingText : header;
    if (text.compare(0, start.size(), start) != 0) return "the text does not begin as it should";
    bool cancelled = run.console.find("Too many errors.  Cancelling!") != std::string::npos;
    if (run.exitCode != (cancelled ? 1 : 0)) return "unexpected outcome: " + run.console;
    // A cancelled run stops in the middle of a line; every finished one ends its lines.
    if (!cancelled && !hasOnlyCrLf(text)) return "a line does not end with CR LF";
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
