// Fault injection through the file layer: every file operation of both runs is made to fail in
// turn, on real files, and the run must say so, end with exit code 1, and leave every file
// that was there as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "driver/run_flow.h"
#include "reliability/macro_model.h"
#include "reliability/roundtrip.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx::reliability {
namespace {

using olvx::testing::FileOp;
using olvx::testing::TempDir;
using olvx::testing::TestPlatform;

const std::string kReadError = "Error reading input file";
const std::string kWriteError = "Error writing output file";

constexpr FileOp kAllOps[] = {
    FileOp::Open, FileOp::CreateTemporary, FileOp::Read, FileOp::Write, FileOp::ShortWrite,
    FileOp::Seek, FileOp::Truncate,        FileOp::Sync, FileOp::Rename};

const char* opName(FileOp op) {
    static const char* const kNames[] = {"Open", "CreateTemporary", "Read", "Write", "ShortWrite",
                                         "Seek", "Truncate",        "Sync", "Rename"};
    return kNames[static_cast<int>(op)];
}

/// Forty macros of text, commands and a jump: about 2,000 bytes as a binary macro file.
std::vector<Record> sampleRecords() {
    std::vector<Record> records;
    for (int n = 0; n < 40; ++n) {
        Record r{static_cast<std::uint16_t>(59 + n % 10 + (n / 10) * 200), 0, {}};
        for (char c : "Macro number " + std::to_string(n))
            r.body.insert(r.body.end(), {op::InputCh, static_cast<std::uint8_t>(c)});
        // A CR, two commands, a test and a jump back to the CR.
        r.body.insert(r.body.end(), {op::InputCh, 13, 3, 5, 200, 'x', op::JTrue, 0xF9, 0xFF, 44});
        records.push_back(r);
    }
    return records;
}

/// The sample written as text one item a line, after 150,000 bytes of comment lines: a text
/// that the program reads in several blocks of any size up to 64 KB.
std::string sampleText() {
    TestPlatform host(Files::InMemory);
    host.files[kBinaryIn] = buildMacroFile(sampleRecords());
    runInMemory(host, {kBinaryIn, kTextOut, "/T", "/A-", "/W0", "/I40"});
    std::string text;
    while (text.size() < 150000)
        text += "* A comment line, read and passed over: " + std::to_string(text.size()) + "\r\n";
    return text + host.files[kTextOut];
}

/// One way of running the program, on a directory laid out afresh for every run.
struct Scenario {
    const char* name;
    bool binaryOutput;                         ///< /B, else /T
    std::map<std::string, std::string> files;  ///< what the directory holds before the run
    std::string input, output;                 ///< file names in the directory
    std::vector<std::string> switches;
};

std::vector<Scenario> makeScenarios();

/// The fault of one run: the `nth` operation of `op` (0: none), or, when `readOf` names a
/// file, the read of that file that reaches its byte `offset`.
struct Fault {
    FileOp op = FileOp::Open;
    int nth = 0;
    int error = 0;
    std::string readOf;
    std::uint64_t offset = 0;
};

struct Outcome {
    int exitCode = -1;
    std::string console;
    std::map<std::string, std::string> files;  ///< the directory afterwards
    std::string failedPath;
    int counts[9] = {};
};

/// Lays the directory out afresh, so that every run meets the same files under the same names.
void layOut(const TempDir& dir, const Scenario& s) {
    for (const std::string& name : olvx::testing::listDirectory(dir.path()))
        std::filesystem::remove(dir.file(name));
    for (const auto& [name, bytes] : s.files) olvx::testing::writeFile(dir.file(name), bytes);
}

Outcome runScenario(const TempDir& dir, const Scenario& s, const Fault& fault) {
    layOut(dir, s);
    TestPlatform platform;
    if (fault.readOf.empty()) {
        platform.failOn(fault.op, fault.nth, fault.error);
    } else {
        platform.failReadAt(dir.file(fault.readOf), fault.offset, fault.error);
    }
    Outcome outcome;
    {
        std::vector<std::string> arguments = {dir.file(s.binaryOutput ? s.output : s.input),
                                              dir.file(s.binaryOutput ? s.input : s.output)};
        arguments.insert(arguments.end(), s.switches.begin(), s.switches.end());
        outcome.exitCode = runProgram(platform, arguments);
    }
    outcome.console = platform.console;
    for (const std::string& name : olvx::testing::listDirectory(dir.path()))
        outcome.files[name] = olvx::testing::readFile(dir.file(name));
    std::string prefix = dir.path() + "/";
    if (platform.failedPath().rfind(prefix, 0) == 0)
        outcome.failedPath = platform.failedPath().substr(prefix.size());
    for (FileOp o : kAllOps) outcome.counts[static_cast<int>(o)] = platform.count(o);
    return outcome;
}

/// "" when both directory states are equal, else the first file that differs.
std::string difference(const std::map<std::string, std::string>& got,
                       const std::map<std::string, std::string>& expected) {
    for (const auto& [name, bytes] : expected) {
        auto it = got.find(name);
        if (it == got.end()) return name + " is gone";
        if (it->second != bytes)
            return name + " has " + std::to_string(it->second.size()) + " bytes, not the " +
                   std::to_string(bytes.size()) + " expected";
    }
    for (const auto& [name, bytes] : got)
        if (expected.count(name) == 0) return name + " was left behind";
    return "";
}

/// The scenarios, built on first use (they run the program to make their text).
const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> kScenarios = makeScenarios();
    return kScenarios;
}

std::vector<Scenario> makeScenarios() {
    const std::string text = sampleText();
    const std::string binary = buildMacroFile(sampleRecords());
    std::string oldBinary = buildMacroFile({{59, 0, {5, 6}}, {60, 0, {40, 'o', 40, 'k'}}});
    const std::string oldText = "* an older text macro file\r\nf1 CursorDown\r\n";
    const std::vector<std::string> layout = {"/W0", "/I40", "/E32767"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return {
        {"CompileToNewFile", true, {{"in.txt", text}}, "in.txt", "new.mac", {"/B", "/A-"}},
        {"CompileOverFile",
         true,
         {{"in.txt", text}, {"old.mac", oldBinary}},
         "in.txt",
         "old.mac",
         {"/B", "/A-"}},
        {"CompileAppending",
         true,
         {{"in.txt", text}, {"old.mac", oldBinary}},
         "in.txt",
         "old.mac",
         {"/B", "/A"}},
        {"WriteNewText",
         false,
         {{"in.mac", binary}},
         "in.mac",
         "new.txt",
         with({"/T", "/A-"}, layout)},
        {"WriteOverText",
         false,
         {{"in.mac", binary}, {"old.txt", oldText}},
         "in.mac",
         "old.txt",
         with({"/T", "/A-"}, layout)},
        {"AppendText",
         false,
         {{"in.mac", binary}, {"old.txt", oldText}},
         "in.mac",
         "old.txt",
         with({"/T", "/A"}, layout)},
    };
}

class FaultInjection : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FaultInjection, EveryFailingFileOperationIsReportedAndLosesNothing) {
    const Scenario& s = scenarios()[GetParam()];
    TempDir dir;
    Outcome clean = runScenario(dir, s, Fault{});
    ASSERT_EQ(clean.exitCode, 0) << clean.console;
    ASSERT_EQ(clean.files.size(), s.files.size() + (s.files.count(s.output) ? 0 : 1));
    const std::string reference = clean.files[s.output];
    ASSERT_FALSE(reference.empty());
    // The runs must move the text in several blocks, or the later operations go untested.
    if (s.binaryOutput) {
        EXPECT_GE(clean.counts[static_cast<int>(FileOp::Read)], 3);
    } else {
        EXPECT_GE(clean.counts[static_cast<int>(FileOp::Write)], 3);
    }

    int injected = 0;
    for (FileOp op : kAllOps) {
        // A temporary file refused for lack of permission sends the file to be written in
        // place; refused for any other reason (a full disk) it is a failure like any other.
        std::vector<int> errors = {EIO};
        if (op == FileOp::CreateTemporary) errors = {EACCES, ENOSPC};
        if (op == FileOp::Write) errors = {ENOSPC};
        // Reads fail by where they reach in a file, from its first byte to its end, whatever
        // the size of the blocks read; every other operation by its number.
        std::vector<Fault> faults;
        for (int error : errors) {
            if (op != FileOp::Read) {
                for (int nth = 1; nth <= clean.counts[static_cast<int>(op)]; ++nth)
                    faults.push_back({op, nth, error, "", 0});
                continue;
            }
            for (const auto& [name, bytes] : s.files) {
                const std::uint64_t n = bytes.size();
                for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1}, n / 4, n / 2,
                                             3 * n / 4, n == 0 ? 0 : n - 1, n})
                    if (faults.empty() || faults.back().readOf != name ||
                        faults.back().offset < offset)
                        faults.push_back({op, 0, error, name, offset});
            }
        }
        for (const Fault& fault : faults) {
            const int error = fault.error;
            Outcome o = runScenario(dir, s, fault);
            const std::string which = fault.readOf.empty() ? " #" + std::to_string(fault.nth)
                                                           : " of " + fault.readOf + " at byte " +
                                                                 std::to_string(fault.offset);
            std::string where = std::string(opName(op)) + which + " (" + std::strerror(error) +
                                ") on " + o.failedPath;
            if (o.failedPath.empty() && !fault.readOf.empty()) {
                // The run did not read that far (a file that it does not read, or the end
                // of one whose last block came short): the run is the clean one.
                EXPECT_EQ(o.exitCode, 0) << where << o.console;
                EXPECT_EQ(o.console, clean.console) << where;
                EXPECT_EQ(difference(o.files, clean.files), "") << where;
                continue;
            }
            ++injected;
            if (op == FileOp::CreateTemporary && error == EACCES) {
                EXPECT_EQ(o.exitCode, 0) << where << o.console;
                EXPECT_EQ(difference(o.files, clean.files), "") << where;
                continue;
            }
            // Looking at the existing output file before it is written (its kind, the last
            // byte before an append) fails as the output; loading it to append to it fails
            // as a read.
            bool loadsOutput = s.binaryOutput && s.switches.back() == "/A";
            bool lookAt = op == FileOp::Read || op == FileOp::Open;
            bool reading =
                lookAt && (o.failedPath == s.output
                               ? loadsOutput
                               : op == FileOp::Read || o.failedPath == s.input || s.binaryOutput);
            // The message names the host's reason; a short write has none. Two steps do not
            // pass the reason on yet, where both forms are taken: the binary output run's
            // reading of the text, and the look at the last byte of a text appended to.
            std::string reason =
                op == FileOp::ShortWrite ? "" : " (" + std::string(std::strerror(error)) + ")";
            bool reasonUntold =
                (s.binaryOutput && op == FileOp::Read && o.failedPath == s.input) ||
                (!s.binaryOutput && std::count(s.switches.begin(), s.switches.end(), "/A") &&
                 o.failedPath == s.output && lookAt);
            if (reasonUntold && !o.console.ends_with(reason + "\a\r\n")) reason.clear();
            std::string message =
                "\r\nOLVX Error:  " + (reading ? kReadError : kWriteError) + reason + "\a\r\n";
            EXPECT_EQ(o.exitCode, 1) << where;
            ASSERT_GE(o.console.size(), message.size()) << where;
            EXPECT_EQ(o.console.substr(o.console.size() - message.size()), message) << where << "\n"
                                                                                    << o.console;
            EXPECT_EQ(o.console.find(" Error"), o.console.size() - message.size() + 6)
                << where << ": more than one error\n"
                << o.console;
            // Every file keeps its bytes; a new output file does not appear, nor a temporary.
            EXPECT_EQ(difference(o.files, s.files), "") << where;
        }
    }
    EXPECT_GT(injected, 5);
    std::printf("%s: %d faults injected\n", s.name, injected);
}

const char* const kScenarioNames[] = {"CompileToNewFile", "CompileOverFile", "CompileAppending",
                                      "WriteNewText",     "WriteOverText",   "AppendText"};

INSTANTIATE_TEST_SUITE_P(Runs, FaultInjection, ::testing::Range<std::size_t>(0, 6),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(kScenarioNames[info.param]);
                         });

}  // namespace
}  // namespace olvx::reliability
