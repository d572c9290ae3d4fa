// Opening in each mode, and writes that never destroy what a file held.
#include "fileio/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

namespace fs = std::filesystem;

// Runs the open, read, write and close functions on real files in a temporary directory, with host
// failures injected through the test platform. The usual path is to seed a file, open it, arm a
// failure if one is wanted, write, close, then read the contents back and list the directory,
// where a leftover temporary would show up as an extra name. GoogleTest builds a new fixture for
// each test, so files and armed failures carry over only between loop passes inside one test. The
// last test needs no files and checks how a plain result code is split into a status and a host
// error.
struct FileOpsTest : ::testing::Test {
    testing::TestPlatform platform;
    testing::TempDir temp;
    // Initialised from `temp`, so it has to stay declared after it: members are constructed in
    // declaration order.
    fs::path dir = temp.path();

    std::string path(const char* name) const { return (dir / name).string(); }
    // Returns only the status and drops the byte count, so a short write has to be noticed through
    // the status or `writeFailed`.
    int write(FileHandle& f, const std::string& bytes) {
        std::size_t done = 0;
        return writeFileBlock(
            platform, f,
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), done);
    }
    std::vector<std::string> names() const { return testing::listDirectory(temp.path()); }
};

TEST_F(FileOpsTest, ModesThatNeedAnExistingFileFailWithoutOne) {
    for (OpenMode mode : {OpenMode::Read, OpenMode::Append, OpenMode::Update}) {
        FileHandle f;
        EXPECT_NE(openFile(platform, path("missing"), mode, f), 0) << static_cast<int>(mode);
        EXPECT_FALSE(f.isOpen());
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(FileOpsTest, NewFileAppearsOnlyWhenClosed) {
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("new.mac"), OpenMode::Replace, f), 0);
    EXPECT_EQ(write(f, "abc"), 0);
    // The bytes are already accepted here, yet the final name must not exist until the close puts
    // it in place.
    EXPECT_FALSE(fs::exists(path("new.mac")));
    EXPECT_EQ(closeFile(platform, f), 0);
    EXPECT_EQ(testing::readFile(path("new.mac")), "abc");
    EXPECT_EQ(names(), std::vector<std::string>{"new.mac"});
}

TEST_F(FileOpsTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    for (auto op : {testing::FileOp::Write, testing::FileOp::ShortWrite}) {
        // Seeded again on every pass, so the second kind of failure also starts from known
        // contents.
        testing::writeFile(path("old.mac"), "old contents");
        FileHandle f;
        ASSERT_EQ(openFile(platform, path("old.mac"), OpenMode::Replace, f), 0);
        platform.failOn(op, 1);
        write(f, "new contents that do not fit");
        // The handle remembers the failure, and that is what the close goes by: it returns 0 below
        // although the new contents were dropped, so a caller has to take the error from the
        // write.
        EXPECT_TRUE(f.writeFailed);
        EXPECT_EQ(closeFile(platform, f), 0);
        EXPECT_EQ(testing::readFile(path("old.mac")), "old contents");
        EXPECT_EQ(names(), std::vector<std::string>{"old.mac"});
    }
}

TEST_F(FileOpsTest, FailedSyncOrRenameIsReportedAndKeepsTheOldFile) {
    for (auto op : {testing::FileOp::Sync, testing::FileOp::Rename}) {
        testing::writeFile(path("old.mac"), "old");
        FileHandle f;
        ASSERT_EQ(openFile(platform, path("old.mac"), OpenMode::Replace, f), 0);
        EXPECT_EQ(write(f, "new"), 0);
        // Armed after the write has succeeded, so the close is the step that meets the failure and
        // must return it; no earlier call has reported anything.
        platform.failOn(op, 1);
        EXPECT_NE(closeFile(platform, f), 0);
        EXPECT_EQ(testing::readFile(path("old.mac")), "old");
        EXPECT_EQ(names(), std::vector<std::string>{"old.mac"});
    }
}

TEST_F(FileOpsTest, ReplacedFileKeepsItsMode) {
    testing::writeFile(path("x.txt"), "old");
    ::chmod(path("x.txt").c_str(), 0640);
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("x.txt"), OpenMode::Replace, f), 0);
    write(f, "new");
    ASSERT_EQ(closeFile(platform, f), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("x.txt").c_str(), &st), 0);
    // The mask strips the file type bits from `st_mode`. 0640 tells a kept mode from a default
    // one: under a umask of 022 a new file would get 0644.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testing::readFile(path("x.txt")), "new");
}

TEST_F(FileOpsTest, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    testing::writeFile(path("real.txt"), "old");
    fs::create_symlink(path("real.txt"), path("link.txt"));
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("link.txt"), OpenMode::Replace, f), 0);
    write(f, "new");
    ASSERT_EQ(closeFile(platform, f), 0);
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(testing::readFile(path("real.txt")), "new");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The comparison also depends on order, so the listing has to come back sorted.
    EXPECT_EQ(names(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST_F(FileOpsTest, DeviceIsWrittenInPlace) {
    FileHandle f;
    ASSERT_EQ(openFile(platform, "/dev/null", OpenMode::Replace, f), 0);
    // An empty temporary path is how the handle shows that it writes straight to the target.
    EXPECT_TRUE(f.temporaryPath.empty());
    EXPECT_EQ(write(f, "discarded"), 0);
    EXPECT_EQ(closeFile(platform, f), 0);
    // Renaming a temporary over the name would have left a regular file where the device was.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileOpsTest, NoTemporaryPossibleMeansWritingInPlace) {
    testing::writeFile(path("t.txt"), "old");
    // EACCES on creating the temporary selects the fallback of writing in place; the errors in the
    // next test must make the open fail instead.
    platform.failOn(testing::FileOp::CreateTemporary, 1, EACCES);
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("t.txt"), OpenMode::Replace, f), 0);
    EXPECT_TRUE(f.temporaryPath.empty());
    write(f, "new");
    EXPECT_EQ(closeFile(platform, f), 0);
    EXPECT_EQ(testing::readFile(path("t.txt")), "new");
}

TEST_F(FileOpsTest, TemporaryFailingForAnotherReasonLeavesTheFileAlone) {
    // Writing in place on a full disk would cut the file and then fail to fill it again.
    for (int error : {ENOSPC, EIO, EDQUOT}) {
        testing::writeFile(path("t.txt"), "old");
        platform.failOn(testing::FileOp::CreateTemporary, 1, error);
        FileHandle f;
        EXPECT_EQ(openFile(platform, path("t.txt"), OpenMode::Replace, f), error);
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(testing::readFile(path("t.txt")), "old");
        EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    }
}

TEST_F(FileOpsTest, AppendWritesAtTheEndAndIsCutBackAfterAFailure) {
    testing::writeFile(path("a.txt"), "start");
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("a.txt"), OpenMode::Append, f), 0);
    EXPECT_EQ(write(f, "-more"), 0);
    EXPECT_EQ(closeFile(platform, f), 0);
    EXPECT_EQ(testing::readFile(path("a.txt")), "start-more");

    // The same handle object is opened again, which relies on the close having reset it.
    ASSERT_EQ(openFile(platform, path("a.txt"), OpenMode::Append, f), 0);
    EXPECT_EQ(write(f, "-kept?"), 0);
    platform.failOn(testing::FileOp::ShortWrite, 1);
    write(f, "-half");
    EXPECT_EQ(closeFile(platform, f), 0);
    // The cut goes back to the size at opening, not to the last good write: "start-more" is 10
    // bytes, "-kept?" brings it to 16, and after the failure the file is 10 bytes again, so the
    // successful block is lost too.
    EXPECT_EQ(testing::readFile(path("a.txt")), "start-more");
}

TEST_F(FileOpsTest, AppendOpenFailsWhenTheEndCannotBeReached) {
    testing::writeFile(path("a.txt"), "start");
    platform.failOn(testing::FileOp::Seek, 1, ESPIPE);
    FileHandle f;
    EXPECT_EQ(openFile(platform, path("a.txt"), OpenMode::Append, f), ESPIPE);
    // The open has to give back the descriptor it already held when the seek failed.
    EXPECT_FALSE(f.isOpen());
}

TEST_F(FileOpsTest, ReadBlockStopsAtTheEnd) {
    testing::writeFile(path("r.bin"), "12345");
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("r.bin"), OpenMode::Read, f), 0);
    std::array<std::uint8_t, 4096> buffer{};
    // A value no read here can produce, so the 5 below must have been stored by the call.
    std::size_t done = 99;
    EXPECT_EQ(readFileBlock(platform, f, buffer, done), 0);
    EXPECT_EQ(done, 5u);
    // The end of the file is reported as success with 0 bytes, not as `IoEndOfFile`, so a reading
    // loop must test `done`.
    EXPECT_EQ(readFileBlock(platform, f, buffer, done), 0);
    EXPECT_EQ(done, 0u);
    closeFile(platform, f);
    EXPECT_EQ(closeFile(platform, f), 0);  // closing twice does nothing
}

TEST_F(FileOpsTest, AnInputFileIsClosedWhenItGoesOutOfScope) {
    testing::writeFile(path("r.bin"), "data");
    {
        InputFile in(platform);
        ASSERT_EQ(openFile(platform, path("r.bin"), OpenMode::Read, in.handle()), 0);
        EXPECT_TRUE(in.isOpen());
        EXPECT_EQ(platform.openCount(), 1u);
    }
    // Nothing closed the file explicitly, so the count can only have dropped through the
    // destructor at the end of the block.
    EXPECT_EQ(platform.openCount(), 0u);
    InputFile in(platform);
    ASSERT_EQ(openFile(platform, path("r.bin"), OpenMode::Read, in.handle()), 0);
    EXPECT_EQ(in.close(), 0);
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.close(), 0);  // nothing more to close
    EXPECT_EQ(platform.openCount(), 0u);
}

TEST(IoResult, AStatusAndTheHostErrorBehindIt) {
    struct Case {
        int code;
        IoStatus status;
        int hostError;
        bool failed;
    };
    // With EIO as 5, `damagedStatus` gives -1000 - 5 = -1005, and `ioResult` recovers 5 from it as
    // the host error. The other negative codes carry no host error and yield 0, and the end of
    // input is the one nonzero code that is no failure.
    const Case cases[] = {
        {0, IoOk, 0, false},
        {ENOSPC, static_cast<IoStatus>(ENOSPC), ENOSPC, true},
        {IoEndOfFile, IoEndOfFile, 0, false},
        {IoNotAFileName, IoNotAFileName, 0, true},
        {IoLinkNotFollowed, IoLinkNotFollowed, 0, true},
        {damagedStatus(EIO), damagedStatus(EIO), EIO, true},
        // A host error beyond the 16 bits keeps its number for the reason.
        {100000, static_cast<IoStatus>(0x7fff), 100000, true},
    };
    for (const Case& c : cases) {
        IoResult result = ioResult(c.code);
        EXPECT_EQ(result.status, c.status) << c.code;
        EXPECT_EQ(result.hostError, c.hostError) << c.code;
        EXPECT_EQ(result.failed(), c.failed) << c.code;
    }
}

}  // namespace
}  // namespace olvx
