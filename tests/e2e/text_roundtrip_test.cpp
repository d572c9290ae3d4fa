// Binary macro files written as text with several layouts and compiled back:
// the records come back byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"
#include "reliability/macro_generator.h"

namespace olvx::e2e {
namespace {

using reliability::Record;

// The last two fields repeat by hand what the switches say, so the three must be changed together:
// width is the number after /W, and doubleQuotes is false exactly where /Q- is listed. With no /W
// the program's width is taken to be 80.
struct Layout {
    std::vector<std::string> switches;
    int width = 80;  ///< of the switches, for the generator: wide lines get no quote character
    bool doubleQuotes = true;
};

const Layout kLayouts[] = {
    {{}},
    {{"/W0"}, 0},
    {{"/W29", "/I5", "/C", "/U", "/M-", "/Q-"}, 29, false},
    {{"/W1000", "/I1"}, 1000},
    {{"/W1500", "/Q-", "/U"}, 1500, false},
    {{"/W40", "/I60", "/C", "/Q-"}, 40, false},
    {{"/W3", "/I1", "/M-"}, 3},
    {{"/W50", "/I0", "/C", "/U"}, 50},
};

// Fixed seeds let a failing layout and seed pair be run again with the same macros.
constexpr std::uint32_t kSeeds[] = {1, 7, 42, 1234, 99991, 20240601};

/// Describes where two binary files first differ, record by record.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    // Records start after the seven-byte file header. A difference inside the header matches no
    // record and shows up only as the closing line of sizes.
    std::size_t p = 7;
    int index = 0;
    while (p + 6 <= expected.size()) {
        // The low byte of the length comes first and counts only the data after a six-byte record
        // head. The record 01 00 3B 00 00 00 06 has length 1, so it takes 7 bytes and the next one
        // starts at 14. The casts keep bytes from 0x80 up from turning negative and spoiling the
        // sum.
        const std::size_t length = static_cast<unsigned char>(expected[p]) |
                                   static_cast<unsigned char>(expected[p + 1]) << 8;
        const std::string want = expected.substr(p, 6 + length);
        // substr throws when its start lies past the end, so a file cut short yields an empty
        // record here.
        const std::string got = actual.size() > p ? actual.substr(p, 6 + length) : "";
        if (want != got) {
            std::string text = "record " + std::to_string(index) + " at offset " +
                               std::to_string(p) + ":\n  expected";
            for (unsigned char c : want) text += " " + std::to_string(c);
            text += "\n  actual  ";
            for (unsigned char c : got) text += " " + std::to_string(c);
            return text;
        }
        // The expected length may step through both files because the records up to here were
        // equal.
        p += 6 + length;
        ++index;
    }
    // Reached when all whole expected records match, for example when the actual file has extra
    // bytes at its end.
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
}

TEST(TextRoundTrip, GeneratedFilesCompileBackToTheSameRecords) {
    // Counts add up over all layouts and seeds, since one generated file need not hold every
    // shape.
    reliability::ShapeCounts coverage{};
    for (const Layout& layout : kLayouts) {
        for (std::uint32_t seed : kSeeds) {
            reliability::Random random(seed);
            reliability::Layout generated;
            generated.width = layout.width;
            generated.doubleQuotes = layout.doubleQuotes;
            // Files that come back whole, filled as full as their records let them.
            reliability::GeneratorOptions options;
            options.modelledChanges = false;
            options.fileSize = reliability::kMaxFileSize;
            const std::vector<Record> macros =
                reliability::randomMacroFile(random, generated, options);
            reliability::countShapes(macros, coverage);
            const std::string binary = reliability::buildMacroFile(macros);
            const std::string what = "seed " + std::to_string(seed) + " layout " +
                                     (layout.switches.empty() ? "defaults" : layout.switches[0]);

            TempDir dir;
            writeFile(dir.file("in.mac"), binary);
            std::vector<std::string> args = {dir.file("in.mac"), dir.file("macros.txt"), "/T"};
            args.insert(args.end(), layout.switches.begin(), layout.switches.end());
            RunResult toText = runOlvx(args);
            // One dot is printed for each macro. These checks stop the test, because the steps
            // below need the finished text file.
            ASSERT_EQ(toText.console, banner() + std::string(macros.size(), '.') + "\r\n") << what;
            ASSERT_EQ(toText.exitCode, 0) << what;

            const std::string text = readFile(dir.file("macros.txt"));
            std::size_t lineStart = 0;
            while (lineStart < text.size()) {
                const std::size_t end = text.find("\r\n", lineStart);
                ASSERT_NE(end, std::string::npos) << what;
                // The length leaves out the CR LF pair.
                ASSERT_LE(end - lineStart, 999u) << what << ": a line too long to read back";
                lineStart = end + 2;
            }

            // Jumps to themselves are warned about; no other message is expected.
            RunResult toBinary =
                runOlvx({dir.file("out.mac"), dir.file("macros.txt"), "/B", "/E-1"});
            EXPECT_EQ(toBinary.exitCode, 0) << what << "\n" << toBinary.console;
            const std::string back = readFile(dir.file("out.mac"));
            EXPECT_EQ(back, binary) << what << "\n" << firstDifference(binary, back);
            // Stops at the first mismatch, which also skips the shape check below, as its counts
            // would be incomplete.
            if (back != binary) return;
        }
    }
    // A shape that was never generated would have passed the round trip untested.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        EXPECT_GT(coverage[i], 0) << "no item of shape " << i << " was generated";
}

}  // namespace
}  // namespace olvx::e2e
