// The binary output run in process: a failed write keeps the old binary file,
// every handle is closed, and a run that is not good touches no file.
#include "driver/binary_output_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "driver/text_output_run.h"
#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "support/test_run.h"

namespace olvx {
namespace {

const std::string kHeader = testing::kMacroFileHeader;
/// The header and one record: key f1, body CursorUp.
const std::string kExisting = kHeader + std::string("\x01\x00\x3B\x00\x00\x00\x06", 7);

Invocation appendingRun(const std::string& binary, const std::string& text, bool binaryExists) {
    Invocation invocation;
    invocation.options.runMode = RunMode::BinaryOutput;
    invocation.options.append = true;
    invocation.options.appendGiven = true;
    invocation.binaryFile =
        FileInfo{binary, binaryExists, false,
                 binaryExists ? static_cast<std::uint32_t>(kExisting.size()) : 0};
    invocation.textFile = FileInfo{text, true, false, 0};
    return invocation;
}

class BinaryOutputRunFailure : public ::testing::Test {
  protected:
    BinaryOutputRunFailure() {
        testing::writeFile(binary, kExisting);
        testing::writeFile(text, "f2 CursorDown\n");
    }

    std::vector<std::string> names() const { return testing::listDirectory(directory); }

    testing::TempDir dir;
    std::string directory = dir.path();
    std::string binary = dir.file("m.mac");
    std::string text = dir.file("m.txt");
};

TEST_F(BinaryOutputRunFailure, FailedWriteWhileAppendingKeepsTheOldFile) {
    for (testing::FileOp op : {testing::FileOp::Write, testing::FileOp::ShortWrite,
                               testing::FileOp::Sync, testing::FileOp::Rename}) {
        testing::TestPlatform platform;
        {
            testing::TestRun run(platform);
            platform.failOn(op, 1);
            runBinaryOutput(appendingRun(binary, text, true), platform, run.reporter);
            EXPECT_EQ(run.reporter.exitCode(), 1) << static_cast<int>(op);
        }
        // The host's reason, which a short write has none of.
        const std::string reason = op == testing::FileOp::ShortWrite ? "" : " (Input/output error)";
        EXPECT_EQ(platform.console, ".\r\nOLVX Error:  Error writing output file" + reason + "\a")
            << static_cast<int>(op);
        EXPECT_EQ(testing::readFile(binary), kExisting) << static_cast<int>(op);
        EXPECT_EQ(names(), (std::vector<std::string>{"m.mac", "m.txt"})) << static_cast<int>(op);
    }
}

TEST_F(BinaryOutputRunFailure, FailedReadOfTheTextKeepsTheOldFile) {
    std::string text = "f2 CursorDown\n";
    while (text.size() < 300000) text += "* a comment line in the body\n";
    testing::writeFile(this->text, text);
    struct Case {
        bool append;
        std::uint64_t failingByte;  ///< the read of the text that reaches this byte fails
    } cases[] = {{false, 0}, {false, 100000}, {false, 299999}, {true, 0}, {true, 200000}};
    for (const Case& c : cases) {
        testing::TestPlatform platform;
        {
            testing::TestRun run(platform);
            Invocation invocation = appendingRun(binary, this->text, true);
            invocation.options.append = c.append;
            platform.failReadAt(this->text, c.failingByte);
            runBinaryOutput(invocation, platform, run.reporter);
            EXPECT_EQ(run.reporter.exitCode(), 1);
        }
        const std::string error =
            "\r\nOLVX Error:  Error reading input file (Input/output error)\a";
        ASSERT_GE(platform.console.size(), error.size());
        EXPECT_EQ(platform.console.substr(platform.console.size() - error.size()), error);
        EXPECT_EQ(platform.console.find_first_not_of('.'), platform.console.size() - error.size());
        EXPECT_EQ(testing::readFile(binary), kExisting) << c.append << c.failingByte;
        EXPECT_EQ(names(), (std::vector<std::string>{"m.mac", "m.txt"}));
    }
}

TEST_F(BinaryOutputRunFailure, WithoutAFailureTheRecordIsAppended) {
    testing::TestPlatform platform;
    {
        testing::TestRun run(platform);
        runBinaryOutput(appendingRun(binary, text, true), platform, run.reporter);
        EXPECT_EQ(run.reporter.exitCode(), 0);
    }
    EXPECT_EQ(platform.console, ".");
    EXPECT_EQ(testing::readFile(binary),
              kExisting + std::string("\x01\x00\x3C\x00\x00\x00\x03", 7));
    EXPECT_EQ(names(), (std::vector<std::string>{"m.mac", "m.txt"}));
}

/// A test platform that words errors as a host does.
class DescribingPlatform : public testing::TestPlatform {
  public:
    std::string describeError(int error) override {
        return error == EIO ? "Input/output error" : error == EISDIR ? "Is a directory" : "";
    }
};

TEST(BothRuns, AFailedReadOfTheInputNamesTheHostsReason) {
    testing::TempDir dir;
    testing::writeFile(dir.file("m.txt"), "f2 CursorDown\n");
    testing::writeFile(dir.file("t.mac"), kExisting);
    for (const int error : {EIO, EISDIR}) {
        DescribingPlatform platform;
        {
            testing::TestRun run(platform);
            Invocation invocation = appendingRun(dir.file("m.mac"), dir.file("m.txt"), false);
            invocation.options.append = false;
            platform.failOn(testing::FileOp::Read, 1, error);
            runBinaryOutput(invocation, platform, run.reporter);
        }
        {
            testing::TestRun run(platform);
            Invocation invocation;
            invocation.options.runMode = RunMode::TextOutput;
            invocation.binaryFile = FileInfo{dir.file("t.mac"), true, false,
                                             static_cast<std::uint32_t>(kExisting.size())};
            invocation.textFile = FileInfo{dir.file("t.txt"), false, false, 0};
            platform.failOn(testing::FileOp::Read, 1, error);
            runTextOutput(invocation, platform, run.reporter);
        }
        const std::string message =
            "\r\nOLVX Error:  Error reading input file (" + platform.describeError(error) + ")\a";
        EXPECT_EQ(platform.console, "." + message + message) << error;  // a dot: the compile began
        EXPECT_EQ(testing::listDirectory(dir.path()), (std::vector<std::string>{"m.txt", "t.mac"}));
    }
}

TEST(BinaryOutputRun, ClosesEveryHandleItOpened) {
    testing::TestPlatform platform(testing::Files::InMemory);
    platform.files["/work/m.mac"] = kExisting;
    platform.files["/work/m.txt"] = "f2 CursorDown\nf3 Escape\n";
    {
        testing::TestRun run(platform);
        runBinaryOutput(appendingRun("/work/m.mac", "/work/m.txt", true), platform, run.reporter);
    }
    EXPECT_EQ(platform.openCount(), 0u);
    EXPECT_EQ(
        platform.files["/work/m.mac"],
        kExisting + std::string("\x01\x00\x3C\x00\x00\x00\x03\x01\x00\x3D\x00\x00\x00\x76", 14));
    EXPECT_EQ(platform.console, "..");
}

TEST(BinaryOutputRun, RunThatIsNotGoodTouchesNoFile) {
    testing::TestPlatform platform(testing::Files::InMemory);
    platform.files["/work/m.txt"] = "f2 CursorDown\n";
    {
        testing::TestRun run(platform);
        run.reporter.stopRun();
        runBinaryOutput(appendingRun("/work/m.mac", "/work/m.txt", false), platform, run.reporter);
    }
    EXPECT_EQ(platform.files.count("/work/m.mac"), 0u);
    EXPECT_EQ(platform.openCount(), 0u);
    EXPECT_EQ(platform.console, "");
}

TEST(BinaryOutputRun, MissingTextFileCreatesNoBinaryFile) {
    testing::TestPlatform platform(testing::Files::InMemory);
    {
        testing::TestRun run(platform);
        runBinaryOutput(appendingRun("/work/m.mac", "/work/m.txt", false), platform, run.reporter);
    }
    EXPECT_EQ(platform.files.count("/work/m.mac"), 0u);
    EXPECT_EQ(platform.console,
              "\r\nOLVX Error:  Error reading input file (No such file or directory)\a");
}

}  // namespace
}  // namespace olvx
