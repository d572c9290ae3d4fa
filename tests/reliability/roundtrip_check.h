// The round-trip check through the library: a binary macro file written as text and compiled
// back must give the records that the model predicts. Used by the property test, the fuzz
// targets and the replay of their corpora; nothing here touches a file or the program's runs.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "olvx/olvx.h"
#include "reliability/macro_generator.h"
#include "reliability/macro_model.h"

namespace olvx::reliability {

/// The longest line that the source reader takes whole with its CR LF.
inline constexpr std::size_t kLongestSafeLine = 999;

inline const std::string kBinaryIn = "/work/in.mac";
inline const std::string kTextOut = "/work/out.txt";
inline const std::string kBinaryBack = "/work/back.mac";
/// Lets every warning through, so that a file with many of them is not cancelled.
inline constexpr int kNoWarningLimit = 32767;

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

/// The text output switches of `layout`, with every warning let through.
inline TextOptions textOptions(const Layout& layout) {
    TextOptions options;
    options.lineWidth = layout.width;
    options.indent = layout.indent;
    options.continuationMarks = layout.continuation;
    options.doubleQuotes = layout.doubleQuotes;
    options.underscores = layout.underscores;
    options.mixedCase = layout.mixedCase;
    options.warningLimit = kNoWarningLimit;
    options.sourceName = kBinaryIn;
    return options;
}

inline bool hasError(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics)
        if (d.severity == Severity::Error) return true;
    return false;
}

inline std::string describe(const std::vector<Diagnostic>& diagnostics) {
    std::string out;
    for (const Diagnostic& d : diagnostics)
        out += "\n  (" + std::to_string(d.line) + "," + std::to_string(d.column) + ") " + d.message;
    return out;
}

/// Writes `prediction.input` as text with `layout` and compiles it back, through the library.
inline RoundTripResult checkRoundTrip(const Prediction& prediction, const Layout& layout) {
    RoundTripResult result;
    const std::string file = buildMacroFile(prediction.input);
    TextResult written =
        writeText(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()),
                  textOptions(layout));
    if (!written.ok || hasError(written.diagnostics))
        return {"text output failed:" + describe(written.diagnostics), false, ""};
    // Without opcodes above the table, and without items cut short by the end of a body (a
    // dropped record may hold them, and the writer may point them out, as it may a 200 ending
    // a body) the writer has nothing to warn about.
    bool warned = false;
    for (const Record& record : prediction.input) {
        for (std::uint8_t b : record.body) warned |= b > kHighestOpcode;
        warned |= !record.body.empty() && record.body.back() == op::IsCurrChar;
        warned |= !decodeBody(record.body).has_value();
    }
    if (!warned && !written.diagnostics.empty())
        return {"text output warned:" + describe(written.diagnostics), false, ""};
    result.text = written.text;
    if (longestLine(result.text) > kLongestSafeLine) {
        result.skipped = true;
        return result;
    }

    CompileOptions compileOptions;
    compileOptions.warningLimit = kNoWarningLimit;
    CompileResult compiled = compileText(result.text, compileOptions);
    if (!compiled.ok || hasError(compiled.diagnostics)) {
        result.failure = "compiling back failed:" + describe(compiled.diagnostics);
        return result;
    }
    std::string expected = buildMacroFile(prediction.expected);
    const std::string back(compiled.binary.begin(), compiled.binary.end());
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
