// Tests of the salvage run in-process: what it tells, with which codes, and what happens to
// the file it writes when a file operation fails.
#include "driver/salvage_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_form_sink.h"
#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

using testing::bytes;
using testing::macroFile;
using testing::record;

/// The console form of every message, and the code of each.
class RecordingSink : public testing::ConsoleFormSink {
  public:
    std::vector<DiagnosticCode> codes;
    void report(const Message& message) override {
        // The code is noted first, then the message goes on to the base class, so codes and
        // console text come from the same reports in the same order.
        codes.push_back(message.code);
        ConsoleFormSink::report(message);
    }
};

/// f1 CursorDown, f2 CursorLeft.
const std::string kTwoMacros = macroFile({record(59, "\x03"), record(60, "\x04")});

struct SalvageRunTest : ::testing::Test {
    testing::TestPlatform platform;
    RecordingSink sink;
    Reporter reporter{sink};
    Invocation invocation;
    testing::TempDir temp;

    // Goes through fresh() so that a test without a loop starts from the same state as each pass
    // of one that loops.
    SalvageRunTest() { fresh(); }

    /// The command line "bad.mac out [/B]" on `damaged`, with `old` in the output file when it
    /// is not empty; prepared as the program prepares a salvage.
    void files(const std::string& damaged, const std::string& out, bool binary,
               const std::string& old = {}) {
        testing::writeFile(temp.file("bad.mac"), damaged);
        if (!old.empty()) testing::writeFile(temp.file(out), old);
        // Existence and size are filled in by hand, since no look-up of the names takes place
        // here. They must agree with what was just written to the directory.
        invocation.binaryFile = {temp.file("bad.mac"), true, false,
                                 static_cast<std::uint32_t>(damaged.size())};
        invocation.textFile = {temp.file(out), !old.empty(), false,
                               static_cast<std::uint32_t>(old.size())};
        // prepareSalvage turns any mode but BinaryOutput into TextOutput. For BinaryOutput it
        // swaps the two records instead, so the damaged file then stands in textFile.
        invocation.options.runMode = binary ? RunMode::BinaryOutput : RunMode::ShowUsage;
        ASSERT_TRUE(prepareSalvage(invocation, reporter));
    }
    /// A new run: no messages yet, the switches as given by none.
    void fresh() {
        sink.codes.clear();
        sink.text.clear();
        // Errors of an earlier pass would make runSalvage return at once, so each pass needs a new
        // Reporter, and with it the prefix again. The platform and the directory are not renewed
        // here; tests that loop remove their output themselves.
        reporter = Reporter(sink);
        reporter.setPrefix("OLVX");
        invocation = Invocation{};
        invocation.longOptions.salvage = true;
    }
    void run() { runSalvage(invocation, platform, reporter); }
    std::vector<std::string> names() const { return testing::listDirectory(temp.path()); }
};

TEST_F(SalvageRunTest, EachKindOfDamageIsToldWithItsCode) {
    // The 0x0a in the first record's body guarantees an LF to work on: 0a 03 becomes 0d 0a 03, as
    // a transfer in text mode would leave it.
    std::string crInserted;
    for (char c : macroFile({record(59, "\x0a\x03"), record(60, "\x04")})) {
        if (c == '\n') crInserted += '\r';
        crInserted += c;
    }
    std::string wrongHeader = kTwoMacros;
    // Index 2 is the first letter of the signature, after the two 0xFF bytes; the records behind
    // it stay untouched.
    wrongHeader[2] = 'X';
    struct Case {
        const char* name;
        std::string damaged;
        std::vector<DiagnosticCode> codes;
        bool written;
    };
    // The four bytes added in the first case are too few for a record, as even one with a single
    // body byte takes seven. The valid file expects no codes at all, so a needless message fails
    // too.
    const Case cases[] = {
        {"a record cut short",
         kTwoMacros + bytes({9, 0, 61, 0}),
         {DiagnosticCode::BytesLeftOut},
         true},
        {"a CR before every LF", crInserted, {DiagnosticCode::TransferUndone}, true},
        {"a damaged header", wrongHeader, {DiagnosticCode::HeaderReplaced}, true},
        {"no record at all",
         "abc",
         {DiagnosticCode::BytesLeftOut, DiagnosticCode::NothingSalvaged},
         false},
        {"a valid file", kTwoMacros, {}, true},
    };
    for (const Case& c : cases) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " /B" : ""));
            // Must come before files(), which prepares the invocation; called later it would wipe
            // that preparation.
            fresh();
            files(c.damaged, binary ? "got.mac" : "got.txt", binary);
            run();
            // Whole lists are compared, so a missing, extra or misplaced message fails, and both
            // output forms must tell the same.
            EXPECT_EQ(sink.codes, c.codes) << sink.text;
            EXPECT_EQ(testing::fileExists(temp.file(binary ? "got.mac" : "got.txt")), c.written);
            EXPECT_EQ(reporter.exitCode(), c.written ? 0 : 1);
            // A dot for each record got back.
            if (c.written) {
                // Losses are told before the records are written, so the dots come last: two
                // records, two dots. For binary output they come from the run's own progress loop.
                EXPECT_EQ(sink.text.substr(sink.text.size() - 2), "..") << sink.text;
            }
            // Both names are removed whichever was written; remove does not mind a missing file. A
            // file left over would spoil the existence check of the case that writes nothing.
            std::filesystem::remove(temp.file("got.mac"));
            std::filesystem::remove(temp.file("got.txt"));
        }
    }
}

TEST_F(SalvageRunTest, TheTextIsTheTextOutputsWithACommentBeforeEachMacro) {
    // The two stray bytes follow the second record directly, which is why its note, unlike the
    // first one's, speaks of damage right after it.
    files(kTwoMacros + bytes({9, 0}), "got.txt", false);
    // Set after files() and read when the run starts. The comment lines expected below are far
    // longer than 12 and still stay whole.
    invocation.options.lineWidth = 12;
    invocation.longOptions.eol = LineEnd::Lf;
    run();
    // The offsets follow from the sizes: the header takes 7 bytes, so the first record is at 7,
    // and its own 7 bytes put the second at 14, or 0xe.
    EXPECT_EQ(testing::readFile(temp.file("got.txt")),
              "*\n* Converted by OLVX from: " + temp.file("bad.mac") +
                  "\n*\n"
                  "* Offset 7 (0x7) in the damaged file: intact\n"
                  "f1      CursorDown\n\n"
                  "* Offset 14 (0xe) in the damaged file: intact up to damage right after it; "
                  "its last bytes may be damaged\n"
                  "f2      CursorLeft\n\n");
}

TEST_F(SalvageRunTest, EveryLossIsToldWhateverTheWarningLimit) {
    // Four runs of three records, a byte that no record holds between each two.
    std::string damaged = macroFile({});
    // The stray byte goes in before records 3, 6 and 9, which gives three gaps and so the three
    // BytesLeftOut messages counted below. The keys run from 59 to 70, with none repeated.
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 3 == 0) damaged += bytes({0xEE});
        damaged += record(static_cast<std::uint16_t>(59 + i), "\x03");
    }
    files(damaged, "got.txt", false);
    // The strictest limit a user could choose short of a negative one; runSalvage puts its own
    // limit in the reporter and the text settings, so this one must have no effect.
    invocation.options.warningLimit = 0;
    run();
    EXPECT_EQ(sink.text.find("Too many errors"), std::string::npos) << sink.text;
    EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), DiagnosticCode::BytesLeftOut), 3)
        << sink.text;
    EXPECT_EQ(reporter.exitCode(), 0);
    EXPECT_TRUE(testing::fileExists(temp.file("got.txt")));
}

TEST_F(SalvageRunTest, AFailedWriteKeepsTheOldFileAndAFailedReadWritesNothing) {
    for (bool binary : {false, true}) {
        const std::string out = binary ? "old.mac" : "old.txt";
        // The old content differs from anything the salvage would write, so a replaced file cannot
        // pass for a kept one.
        const std::string old = binary ? macroFile({record(61, "\x05")}) : "old text\r\n";
        // A short write reports no error of its own: the run compares the count written with the
        // size and makes it a failure, hence the same message as for Write.
        for (testing::FileOp op :
             {testing::FileOp::Write, testing::FileOp::ShortWrite, testing::FileOp::Read}) {
            SCOPED_TRACE(out + " " + std::to_string(static_cast<int>(op)));
            fresh();
            files(kTwoMacros + bytes({9}), out, binary, old);
            // Armed after files() and anew in each pass, because fresh() leaves the platform as it
            // is.
            platform.failOn(op, 1);
            run();
            EXPECT_EQ(testing::readFile(temp.file(out)), old);
            // Shows that the unfinished output was discarded and left no further file beside the
            // two.
            EXPECT_EQ(names(), (std::vector<std::string>{"bad.mac", out}));
            const std::string error = op == testing::FileOp::Read ? "Error reading input file"
                                                                  : "Error writing output file";
            EXPECT_NE(sink.text.find("OLVX Error:  " + error), std::string::npos) << sink.text;
            EXPECT_EQ(reporter.exitCode(), 1);
            // Without this old.txt would still be there in the binary passes, and the list of
            // names would hold three.
            std::filesystem::remove(temp.file(out));
        }
    }
}

}  // namespace
}  // namespace olvx
