// The binary output run in process: a failed write keeps the old binary file,
// every handle is closed, and a run that is not good touches no file.
#include "driver/binary_output_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "driver/text_output_run.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

const std::string kHeader("\xFF\xFFTAK\x12\x00", 7);
/// The header and one record: key f1, body CursorUp.
const std::string kExisting = kHeader + std::string("\x01\x00\x3B\x00\x00\x00\x06", 7);

void setUpRun(RunContext& ctx, const std::string& binary, const std::string& text,
              bool binaryExists) {
    ctx.reporter.setPrefix("OLVX");
    ctx.options.runMode = RunMode::BinaryOutput;
    ctx.options.append = true;
    ctx.options.appendGiven = true;
    ctx.binaryFile = FileInfo{binary, binaryExists, 0,
                              binaryExists ? static_cast<std::uint32_t>(kExisting.size()) : 0};
    ctx.textFile = FileInfo{text, true, 0, 0};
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
            RunContext ctx(platform);
            setUpRun(ctx, binary, text, true);
            platform.failOn(op, 1);
            runBinaryOutput(ctx);
            EXPECT_EQ(ctx.reporter.exitCode(), 1) << static_cast<int>(op);
        }
        EXPECT_EQ(platform.console, ".\r\nOLVX Error:  Error writing output file\a")
            << static_cast<int>(op);
        EXPECT_EQ(testing::readFile(binary), kExisting) << static_cast<int>(op);
        EXPECT_EQ(names(), (std::vector<std::string>{"m.mac", "m.txt"})) << static_cast<int>(op);
    }
}

TEST_F(BinaryOutputRunFailure, FailedReadOfTheTextKeepsTheOldFile) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "f2 CursorDown\n";  // 5,600 bytes: two blocks
    testing::writeFile(this->text, text);
    struct Case {
        bool append;
        int failingRead;  ///< the binary macro file is read first: loaded, or its kind looked at
    } cases[] = {{false, 2}, {false, 3}, {true, 2}, {true, 3}};
    for (const Case& c : cases) {
        testing::TestPlatform platform;
        {
            RunContext ctx(platform);
            setUpRun(ctx, binary, this->text, true);
            ctx.options.append = c.append;
            platform.failOn(testing::FileOp::Read, c.failingRead);
            runBinaryOutput(ctx);
            EXPECT_EQ(ctx.reporter.exitCode(), 1);
        }
        const std::string error = "\r\nOLVX Error:  Error reading input file\a";
        ASSERT_GE(platform.console.size(), error.size());
        EXPECT_EQ(platform.console.substr(platform.console.size() - error.size()), error);
        EXPECT_EQ(platform.console.find_first_not_of('.'), platform.console.size() - error.size());
        EXPECT_EQ(testing::readFile(binary), kExisting) << c.append << c.failingRead;
        EXPECT_EQ(names(), (std::vector<std::string>{"m.mac", "m.txt"}));
    }
}

TEST_F(BinaryOutputRunFailure, WithoutAFailureTheRecordIsAppended) {
    testing::TestPlatform platform;
    {
        RunContext ctx(platform);
        setUpRun(ctx, binary, text, true);
        runBinaryOutput(ctx);
        EXPECT_EQ(ctx.reporter.exitCode(), 0);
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
            RunContext ctx(platform);
            setUpRun(ctx, dir.file("m.mac"), dir.file("m.txt"), false);
            ctx.options.append = false;
            platform.failOn(testing::FileOp::Read, 1, error);
            runBinaryOutput(ctx);
        }
        {
            RunContext ctx(platform);
            ctx.reporter.setPrefix("OLVX");
            ctx.options.runMode = RunMode::TextOutput;
            ctx.binaryFile =
                FileInfo{dir.file("t.mac"), true, 0, static_cast<std::uint32_t>(kExisting.size())};
            ctx.textFile = FileInfo{dir.file("t.txt"), false, 0, 0};
            platform.failOn(testing::FileOp::Read, 1, error);
            runTextOutput(ctx);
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
        RunContext ctx(platform);
        setUpRun(ctx, "/work/m.mac", "/work/m.txt", true);
        runBinaryOutput(ctx);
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
        RunContext ctx(platform);
        setUpRun(ctx, "/work/m.mac", "/work/m.txt", false);
        ctx.reporter.stopRun();
        runBinaryOutput(ctx);
    }
    EXPECT_EQ(platform.files.count("/work/m.mac"), 0u);
    EXPECT_EQ(platform.openCount(), 0u);
    EXPECT_EQ(platform.console, "");
}

TEST(BinaryOutputRun, MissingTextFileCreatesNoBinaryFile) {
    testing::TestPlatform platform(testing::Files::InMemory);
    {
        RunContext ctx(platform);
        setUpRun(ctx, "/work/m.mac", "/work/m.txt", false);
        runBinaryOutput(ctx);
    }
    EXPECT_EQ(platform.files.count("/work/m.mac"), 0u);
    EXPECT_EQ(platform.console, "\r\nOLVX Error:  Error reading input file\a");
}

}  // namespace
}  // namespace olvx
