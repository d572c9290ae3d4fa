// Runs the whole program in memory and checks that a binary macro file written as text and
// compiled back gives the records that the model predicts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run_flow.h"
#include "reliability/macro_generator.h"
#include "reliability/macro_model.h"
#include "support/memory_platform.h"

namespace olvx::reliability {

using olvx::testing::MemoryPlatform;

/// The longest line that the source reader takes whole with its CR LF.
inline constexpr std::size_t kLongestSafeLine = 999;

inline const std::string kBinaryIn = "/work/in.mac";
inline const std::string kTextOut = "/work/out.txt";
inline const std::string kBinaryBack = "/work/back.mac";
/// Lets every warning through, so that a file with many of them is not cancelled.
inline const std::string kNoWarningLimit = "/E32767";

struct RunOutcome {
    int exitCode = -1;
    std::string console;
};

/// Runs the program on `host` with the arguments, as one execution of olvx.
inline RunOutcome runInMemory(MemoryPlatform& host, const std::vector<std::string>& arguments) {
    RunContext ctx(host);
    ctx.arguments = arguments;
    host.console.clear();
    RunOutcome outcome;
    outcome.exitCode = runProgram(ctx);
    outcome.console = host.console;
    return outcome;
}

inline std::string bannerText() {
    return "\r\nOLVX:  Olvan Macro Program v3.00B\r\n"
           "Converts Olvan editor macros between binary and text files.\r\n";
}

/// What a finished execution must leave behind whatever it was given: every handle closed and
/// no temporary file. Returns a description of what is wrong, or "".
inline std::string checkHostIsClean(const MemoryPlatform& host, const RunOutcome& outcome) {
    if (host.openCount() != 0)
        return std::to_string(host.openCount()) + " file handle(s) left open";
    for (const std::string& name : host.temporaryFiles()) return "temporary file left: " + name;
    if (outcome.exitCode != 0 && outcome.exitCode != 1)
        return "exit code " + std::to_string(outcome.exitCode);
    if (outcome.console.size() < 2 ||
        outcome.console.compare(outcome.console.size() - 2, 2, "\r\n") != 0)
        return "console does not end with CR LF";
    if (outcome.console.compare(0, bannerText().size(), bannerText()) != 0)
        return "console does not begin with the banner";
    return "";
}

inline std::size_t longestLine(const std::string& text) {
    std::size_t longest = 0, start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        std::size_t length = stop - start;
        if (length > 0 && text[stop - 1] == '\r') --length;
        if (length > longest) longest = length;
        if (end == std::string::npos) return longest;
        start = end + 1;
    }
}

inline std::string hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t limit = 64) {
    std::string out;
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X ", bytes[i]);
        out += buffer;
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

/// Splits records into those a round trip promises something for and the rest.
struct Prediction {
    std::vector<Record> input;     ///< the records of the file to convert
    std::vector<Record> expected;  ///< what compiling its text must give
    std::size_t left = 0;          ///< records left out as unpredictable
};

inline Prediction predictRoundTrip(const std::vector<Record>& records) {
    Prediction prediction;
    for (const Record& record : records) {
        Expectation e = expectRoundTrip(record);
        if (e.fate == Fate::Unpredictable) {
            ++prediction.left;
            continue;
        }
        prediction.input.push_back(record);
        if (e.fate == Fate::Kept) prediction.expected.push_back(e.record);
    }
    return prediction;
}

struct RoundTripResult {
    std::string failure;   ///< "" when the round trip gave what was expected
    bool skipped = false;  ///< a text line too long to read back whole: nothing was compared
    std::string text;      ///< the text that was written
};

/// Writes `prediction.input` as text with `layout` and compiles it back.
inline RoundTripResult checkRoundTrip(const Prediction& prediction, const Layout& layout) {
    RoundTripResult result;
    MemoryPlatform host;
    host.files[kBinaryIn] = buildMacroFile(prediction.input);

    std::vector<std::string> toText = {kBinaryIn, kTextOut, "/T", "/A-", kNoWarningLimit};
    for (const std::string& s : layout.switches()) toText.push_back(s);
    RunOutcome written = runInMemory(host, toText);
    std::string problem = checkHostIsClean(host, written);
    if (!problem.empty()) return {"text output run: " + problem, false, ""};
    if (written.exitCode != 0 || written.console.find(" Error") != std::string::npos)
        return {"text output run failed: " + written.console, false, ""};
    // Without opcodes above the table, and without items cut short by the end of a body (a
    // dropped record may hold them, and the writer may point them out, as it may a 200 ending
    // a body) the writer has nothing to warn about: the console holds one dot per record.
    bool warned = false;
    for (const Record& record : prediction.input) {
        for (std::uint8_t b : record.body) warned |= b > kHighestOpcode;
        warned |= !record.body.empty() && record.body.back() == op::IsCurrChar;
        warned |= !decodeBody(record.body).has_value();
    }
    if (!warned) {
        std::string dots(prediction.input.size(), '.');
        if (written.console != bannerText() + dots + "\r\n")
            return {"text output run console: " + written.console, false, ""};
    }
    result.text = host.files[kTextOut];
    if (longestLine(result.text) > kLongestSafeLine) {
        result.skipped = true;
        return result;
    }

    RunOutcome compiled = runInMemory(host, {kBinaryBack, kTextOut, "/B", "/A-", kNoWarningLimit});
    problem = checkHostIsClean(host, compiled);
    if (!problem.empty()) return {"binary output run: " + problem, false, result.text};
    if (compiled.exitCode != 0 || compiled.console.find(" Error") != std::string::npos) {
        result.failure = "binary output run failed: " + compiled.console;
        return result;
    }
    std::string expected = buildMacroFile(prediction.expected);
    const std::string& back = host.files[kBinaryBack];
    if (back == expected) return result;

    // Name the first record that differs, with the text it was compiled from.
    auto data = std::span(reinterpret_cast<const std::uint8_t*>(back.data()), back.size());
    std::optional<std::vector<Record>> got = parseMacroFile(data);
    std::string& why = result.failure;
    why = "compiled file differs (" + std::to_string(back.size()) + " bytes, expected " +
          std::to_string(expected.size()) + ")";
    if (!got) return result;
    for (std::size_t i = 0; i < std::max(got->size(), prediction.expected.size()); ++i) {
        if (i < got->size() && i < prediction.expected.size() &&
            (*got)[i] == prediction.expected[i])
            continue;
        why += "; record " + std::to_string(i);
        if (i < prediction.expected.size()) {
            const Record& e = prediction.expected[i];
            why += "\n  expected key " + std::to_string(e.firstKey) + ": " + hexBytes(e.body);
        }
        if (i < got->size()) {
            const Record& g = (*got)[i];
            why += "\n  got      key " + std::to_string(g.firstKey) + "_" +
                   std::to_string(g.secondKey) + ": " + hexBytes(g.body);
        }
        break;
    }
    return result;
}

/// Describes the input records of a failed case, for the failure message.
inline std::string describeRecords(const std::vector<Record>& records) {
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        out += "  [" + std::to_string(i) + "] key " + std::to_string(r.firstKey) + "_" +
               std::to_string(r.secondKey) + ": " + hexBytes(r.body, 4096) + "\n";
    }
    return out;
}

}  // namespace olvx::reliability
