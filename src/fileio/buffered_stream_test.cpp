// The buffered stream: block refills, the end of the input, flushes and failures.
#include "fileio/buffered_stream.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

struct StreamTest : ::testing::Test {
    testing::TestPlatform platform;
    IoStatus ioStatus = IoOk;
    BufferedStream stream{platform, ioStatus};
    FileHandle file;
    testing::TempDir temp;
    std::string path = temp.file("stream");

    ~StreamTest() override { closeFile(platform, file); }
    void openWithBytes(std::size_t n) {
        testing::writeFile(path, std::string(n, 'x'));
        ASSERT_EQ(openFile(platform, path, 'r', file), 0);
        stream.beginReading(file);
    }
    /// Reads to the end; returns the number of bytes and the final code.
    std::pair<std::size_t, int> drain() {
        std::size_t n = 0;
        int c;
        while ((c = stream.readByte()) >= 0) ++n;
        return {n, c};
    }
};

TEST_F(StreamTest, ReadsWholeFilesThenEndOfFileWithoutFurtherReads) {
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 10000u}) {
        openWithBytes(size);
        int readsBefore = platform.count(testing::FileOp::Read);
        auto [n, code] = drain();
        EXPECT_EQ(n, size);
        EXPECT_EQ(code, IoEndOfFile);
        EXPECT_EQ(ioStatus, IoEndOfFile);
        // One read per 4096 bytes, plus one that finds nothing when the size is a multiple.
        int expectedReads = static_cast<int>(size / 4096 + 1);
        EXPECT_EQ(platform.count(testing::FileOp::Read) - readsBefore, expectedReads) << size;
        EXPECT_EQ(stream.readByte(), IoEndOfFile);
        EXPECT_EQ(platform.count(testing::FileOp::Read) - readsBefore, expectedReads) << size;
        closeFile(platform, file);
    }
}

TEST_F(StreamTest, FailedReadIsTriedAgain) {
    openWithBytes(10);
    platform.failOn(testing::FileOp::Read, 1);
    EXPECT_EQ(stream.readByte(), IoReadFailed);
    EXPECT_EQ(ioStatus, IoReadFailed);
    EXPECT_EQ(stream.readByte(), 'x');
    EXPECT_EQ(ioStatus, 0);
    EXPECT_EQ(drain().first, 9u);
}

TEST_F(StreamTest, WriteThatWouldFillTheBufferFlushesFirst) {
    ASSERT_EQ(openFile(platform, path, 'w', file), 0);
    stream.beginWriting(file);
    std::string first(4000, 'a');
    std::string second(96, 'b');  // 4000 + 96 is exactly 4096
    EXPECT_EQ(stream.writeText(first), 0);
    int writesBefore = platform.count(testing::FileOp::Write);
    EXPECT_EQ(stream.writeText(second), 0);
    EXPECT_EQ(platform.count(testing::FileOp::Write) - writesBefore, 1);
    EXPECT_EQ(stream.writeNewline(), 0);
    EXPECT_EQ(stream.flushOutput(), 0);
    EXPECT_EQ(stream.flushOutput(), 0);  // an empty buffer writes nothing
    EXPECT_EQ(closeFile(platform, file), 0);
    std::string content = testing::readFile(path);
    EXPECT_EQ(content, first + second + "\r\n");
}

TEST_F(StreamTest, FailedAndShortFlushesKeepTheBuffer) {
    ASSERT_EQ(openFile(platform, path, 'w', file), 0);
    stream.beginWriting(file);
    stream.writeText("hello");
    platform.failOn(testing::FileOp::Write, 1);
    EXPECT_EQ(stream.flushOutput(), IoWriteFailed);
    EXPECT_EQ(ioStatus, IoWriteFailed);
    platform.failOn(testing::FileOp::ShortWrite, 1);
    EXPECT_EQ(stream.flushOutput(), IoShortWrite);
    EXPECT_EQ(ioStatus, IoShortWrite);
    // A text that needs a flush first is not stored when the flush fails.
    platform.failOn(testing::FileOp::Write, 1);
    EXPECT_EQ(stream.writeText(std::string(4095, 'z')), IoWriteFailed);
}

}  // namespace
}  // namespace olvx
