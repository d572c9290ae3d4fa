// Tests of the text output run in-process: what happens to the text file when
// a file operation fails, and the run's state afterwards.
#include "driver/text_output_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "support/test_run.h"

namespace olvx {
namespace {

namespace fs = std::filesystem;

/// f1 CursorDown.
const std::string kOneMacro = testing::macroFile({testing::record(59, "\x03")});

// Each test gets its own platform, reporter and temporary directory, so faults and counts do not
// carry over from one test to another. A test calls files() first, then runTextOutput(), then
// looks at the disk and the console.
struct TextRunTest : ::testing::Test {
    testing::TestPlatform platform;
    // Optional only so that a test can put a fresh run in its place with emplace().
    std::optional<testing::TestRun> run{std::in_place, platform};
    Invocation invocation;
    testing::TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    fs::path dir = temp.path();

    TextRunTest() { invocation.options.runMode = RunMode::TextOutput; }
    void runTextOutput() { olvx::runTextOutput(invocation, platform, run->reporter); }

    /// Sets both files up as the file checks would: the binary file, and the text file when
    /// `text` has a value.
    void files(const std::string& binary, std::optional<std::string> text) {
        testing::writeFile(temp.file("a.mac"), binary);
        invocation.binaryFile = {(dir / "a.mac").string(), true, false,
                                 static_cast<std::uint32_t>(binary.size())};
        if (text) testing::writeFile(temp.file("a.txt"), *text);
        invocation.textFile = {(dir / "a.txt").string(), text.has_value(), false,
                               static_cast<std::uint32_t>(text ? text->size() : 0)};
    }
    std::string console() { return run->shown(); }
    std::vector<std::string> names() const { return testing::listDirectory(temp.path()); }
};

// Asks for an indent of 61 and a line width of 2000, yet expects CursorDown well before column 61:
// the run does not take these values as given.
TEST_F(TextRunTest, WritesTheFileWithTheLayoutNormalised) {
    files(kOneMacro, std::nullopt);
    invocation.options.indent = 61;
    invocation.options.lineWidth = 2000;
    runTextOutput();
    EXPECT_EQ(testing::readFile(temp.file("a.txt")),
              "*\r\n* Converted by OLVX from: " + invocation.binaryFile.name +
                  "\r\n*\r\nf1           CursorDown\r\n\r\n");
    EXPECT_EQ(console(), ".");
    EXPECT_EQ(platform.openCount(), 0u);
}

TEST_F(TextRunTest, FailedWriteKeepsTheOldFile) {
    for (auto op : {testing::FileOp::Write, testing::FileOp::ShortWrite}) {
        files(kOneMacro, "old text");
        platform.console.clear();
        invocation.options = Options{};
        invocation.options.runMode = RunMode::TextOutput;
        // A new reporter for each case: otherwise the exit code 1 of the first case would satisfy
        // the check in the second.
        run.emplace(platform);
        platform.failOn(op, 1);
        runTextOutput();
        EXPECT_EQ(testing::readFile(temp.file("a.txt")), "old text");
        // A temporary file left beside a.txt would show as a third name.
        EXPECT_EQ(names(), (std::vector<std::string>{"a.mac", "a.txt"}));
        // The host's reason, which a short write has none of.
        const std::string reason = op == testing::FileOp::ShortWrite ? "" : " (Input/output error)";
        // The dot comes before the error because the short text stays in the stream's buffer until
        // it is flushed, after the macro was converted.
        EXPECT_EQ(console(), ".\r\nOLVX Error:  Error writing output file" + reason + "\a");
        EXPECT_EQ(run->reporter.exitCode(), 1);
    }
}

// Appending writes into the old file itself, with no temporary file to drop, so closing has to cut
// it back to its original 8 bytes.
TEST_F(TextRunTest, FailedAppendCutsTheFileBack) {
    files(kOneMacro, "old text");
    invocation.options.append = true;
    platform.failOn(testing::FileOp::ShortWrite, 1);
    runTextOutput();
    EXPECT_EQ(testing::readFile(temp.file("a.txt")), "old text");
    EXPECT_EQ(console(), ".\r\nOLVX Error:  Error writing output file\a");
}

// The refusal is no matter of permissions, so openForReplacing returns it at once and tries no
// write in place. No dot is shown, since no macro was reached.
TEST_F(TextRunTest, TextFileThatCannotBeCreated) {
    files(kOneMacro, std::nullopt);
    invocation.textFile.name = (dir / "missing" / "a.txt").string();
    runTextOutput();
    EXPECT_EQ(console(),
              "\r\nOLVX Error:  Error writing output file (No such file or directory)\a");
    EXPECT_EQ(names(), std::vector<std::string>{"a.mac"});
    EXPECT_EQ(platform.openCount(), 0u);
}

// The binary file is read before the text file is opened, so a failed read leaves no a.txt behind.
TEST_F(TextRunTest, FailedReadOpensNoTextFile) {
    files(kOneMacro, std::nullopt);
    platform.failOn(testing::FileOp::Read, 1);
    runTextOutput();
    EXPECT_EQ(console(), "\r\nOLVX Error:  Error reading input file (Input/output error)\a");
    EXPECT_EQ(names(), std::vector<std::string>{"a.mac"});
}

TEST_F(TextRunTest, CancelledRunOpensNothing) {
    files(kOneMacro, "old text");
    run->reporter.stopRun();
    runTextOutput();
    EXPECT_EQ(console(), "");
    // Zero is exact here because files() writes to the disk without going through the platform.
    EXPECT_EQ(platform.count(testing::FileOp::Open), 0);
    EXPECT_EQ(testing::readFile(temp.file("a.txt")), "old text");
}

}  // namespace
}  // namespace olvx
