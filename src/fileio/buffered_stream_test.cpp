// The buffered stream: flushes and failures.
#include "fileio/buffered_stream.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

struct StreamTest : ::testing::Test {
    testing::TestPlatform platform;
    BufferedStream stream{platform};
    FileHandle file;
    testing::TempDir temp;
    std::string path = temp.file("stream");

    ~StreamTest() override { closeFile(platform, file); }
};

TEST_F(StreamTest, WriteThatWouldFillTheBufferFlushesFirst) {
    ASSERT_EQ(openFile(platform, path, OpenMode::Replace, file), 0);
    stream.beginWriting(file);
    std::string first(4000, 'a');
    std::string second(96, 'b');  // 4000 + 96 is exactly 4096
    EXPECT_FALSE(stream.writeText(first).failed());
    int writesBefore = platform.count(testing::FileOp::Write);
    EXPECT_FALSE(stream.writeText(second).failed());
    EXPECT_EQ(platform.count(testing::FileOp::Write) - writesBefore, 1);
    EXPECT_FALSE(stream.writeNewline().failed());
    EXPECT_FALSE(stream.flushOutput().failed());
    writesBefore = platform.count(testing::FileOp::Write);
    EXPECT_FALSE(stream.flushOutput().failed());  // an empty buffer writes nothing
    EXPECT_EQ(platform.count(testing::FileOp::Write), writesBefore);
    EXPECT_EQ(closeFile(platform, file), 0);
    std::string content = testing::readFile(path);
    EXPECT_EQ(content, first + second + "\r\n");
}

TEST_F(StreamTest, FailedAndShortFlushesKeepTheBuffer) {
    ASSERT_EQ(openFile(platform, path, OpenMode::Replace, file), 0);
    stream.beginWriting(file);
    stream.writeText("hello");
    platform.failOn(testing::FileOp::Write, 1, ENOSPC);
    IoResult failed = stream.flushOutput();
    EXPECT_EQ(failed.status, IoWriteFailed);
    EXPECT_EQ(failed.hostError, ENOSPC);
    platform.failOn(testing::FileOp::ShortWrite, 1);
    EXPECT_EQ(stream.flushOutput().status, IoShortWrite);
    // A text that needs a flush first is not stored when the flush fails.
    platform.failOn(testing::FileOp::Write, 1, EIO);
    failed = stream.writeText(std::string(4095, 'z'));
    EXPECT_EQ(failed.status, IoWriteFailed);
    EXPECT_EQ(failed.hostError, EIO);
    // The failed writes are the file's: closing it keeps nothing of them.
    EXPECT_EQ(closeFile(platform, file), 0);
    EXPECT_FALSE(testing::fileExists(path));
}

}  // namespace
}  // namespace olvx
