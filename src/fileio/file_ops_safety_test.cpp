// Rewriting in place, refused renames, long names, held locks and the host's reasons, on the
// real host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fileio/file_ops.h"
#include "fileio/io_status.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

namespace fs = std::filesystem;

// Checks what a file holds before, during and after a rewrite or append, using real files in a
// temporary directory. The fixture tests mostly follow one path: create a file, open it through a
// FileHandle or OutputFile, write, close or drop it, then compare the contents and the directory
// listing. Failures come from abandonWrites, from the size limit, or from a TestPlatform told to
// fail one operation after the file is open, so that the close meets it. The last two tests use no
// files and check how statuses become words and numbers.
struct SafeWriteTest : ::testing::Test {
    Platform& host = hostPlatform();
    testing::TempDir temp;
    // Members are initialised in the order they are declared, so temp has to stay above this line.
    fs::path dir = temp.path();

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Passes on only the status and drops the count of stored bytes, so a test that needs the
    // count has to call writeFileBlock itself.
    static int write(Platform& platform, FileHandle& f, const std::string& bytes) {
        std::size_t done = 0;
        return writeFileBlock(
            platform, f,
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), done);
    }
    // Lists the whole directory, so a temporary file left behind makes a comparison fail as surely
    // as a missing target does.
    std::vector<std::string> names() const { return testing::listDirectory(temp.path()); }
};

// The second name shows which way the file was written. A rename onto "a" would leave "b" with the
// old 37 bytes and drop the link count to 1; a rewrite in place shows the 9 new bytes through both
// names, and the count stays 2.
TEST_F(SafeWriteTest, AFileWithTwoNamesIsUntouchedUntilClosedAndThenCutToTheNewLength) {
    testing::writeFile(path("a"), "the old contents, longer than the new");
    fs::create_hard_link(path("a"), path("b"));
    FileHandle f;
    ASSERT_EQ(openFile(host, path("a"), OpenMode::Replace, f), 0);
    EXPECT_TRUE(f.inPlace);
    EXPECT_EQ(write(host, f, "new "), 0);
    EXPECT_EQ(write(host, f, "bytes"), 0);
    EXPECT_EQ(testing::readFile(path("b")), "the old contents, longer than the new");
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(testing::readFile(path("b")), "new bytes");
    EXPECT_EQ(fs::hard_link_count(path("a")), 2u);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));

    // Abandoned, it keeps every byte.
    ASSERT_EQ(openFile(host, path("a"), OpenMode::Replace, f), 0);
    EXPECT_EQ(write(host, f, "never"), 0);
    abandonWrites(f);
    // Closing after an abandoned write returns 0, because the old contents were kept as asked. A
    // caller can't learn from this status whether the new contents were stored.
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(testing::readFile(path("b")), "new bytes");
}

TEST_F(SafeWriteTest, InPlaceContentsHaveALimit) {
    testing::writeFile(path("a"), "old");
    fs::create_hard_link(path("a"), path("b"));
    FileHandle f;
    ASSERT_EQ(openFile(host, path("a"), OpenMode::Replace, f), 0);
    // Each block is 4194305 bytes, half the limit plus one. The first fits; the two together make
    // 8388610, two bytes over the limit of 8388608, so the second write is refused.
    std::string block(kMaxInPlaceSize / 2 + 1, 'x');
    EXPECT_EQ(write(host, f, block), 0);
    EXPECT_EQ(write(host, f, block), EFBIG);
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(testing::readFile(path("b")), "old");
}

TEST_F(SafeWriteTest, ARefusedRenameBecomesARewriteInPlace) {
    for (int refusal : {EXDEV, EBUSY, EPERM}) {
        testing::TestPlatform platform;
        testing::writeFile(path("a"), "the old contents");
        FileHandle f;
        ASSERT_EQ(openFile(platform, path("a"), OpenMode::Replace, f), 0);
        // Shows that the write began with a temporary file, so the rewrite in place below can only
        // come from the refused rename.
        EXPECT_FALSE(f.temporaryPath.empty());
        EXPECT_EQ(write(platform, f, "new"), 0);
        platform.failOn(testing::FileOp::Rename, 1, refusal);
        EXPECT_EQ(closeFile(platform, f), 0) << refusal;
        EXPECT_EQ(testing::readFile(path("a")), "new") << refusal;
        // The fallback has to remove the temporary file too, since no rename has consumed it.
        EXPECT_EQ(names(), std::vector<std::string>{"a"}) << refusal;
    }
    // Any other failure of the rename keeps the old file.
    testing::TestPlatform platform;
    // Starts from the "new" that the loop's last round left in the file, which is why that is the
    // text expected to survive.
    FileHandle f;
    ASSERT_EQ(openFile(platform, path("a"), OpenMode::Replace, f), 0);
    EXPECT_EQ(write(platform, f, "newer"), 0);
    platform.failOn(testing::FileOp::Rename, 1, EIO);
    EXPECT_EQ(closeFile(platform, f), EIO);
    EXPECT_EQ(testing::readFile(path("a")), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

TEST_F(SafeWriteTest, AFailedRewriteInPlaceSaysWhetherTheFileWasTouched) {
    testing::writeFile(path("a"), "the old contents");
    fs::create_hard_link(path("a"), path("b"));
    // The expected remains follow from writing at the start first and cutting the length last. A
    // write that fails at once stores nothing, so all 16 old bytes stay. A short write stores "ne"
    // of "new!!" over "th", leaving "nee old contents". A failed cut comes after all five bytes
    // are stored, so the old tail "ld contents" still follows them.
    struct Case {
        testing::FileOp op;
        bool damaged;
        std::string left;
    } cases[] = {{testing::FileOp::Write, false, "the old contents"},
                 {testing::FileOp::ShortWrite, true, "nee old contents"},
                 {testing::FileOp::Truncate, true, "new!!ld contents"}};
    for (const Case& c : cases) {
        testing::writeFile(path("a"), "the old contents");
        testing::TestPlatform platform;
        FileHandle f;
        ASSERT_EQ(openFile(platform, path("a"), OpenMode::Replace, f), 0);
        EXPECT_EQ(write(platform, f, "new!!"), 0);
        // Armed only now because the write above just filled memory; the file itself is first
        // written during the close.
        platform.failOn(c.op, 1);
        int status = closeFile(platform, f);
        EXPECT_EQ(isDamagedStatus(status), c.damaged) << static_cast<int>(c.op);
        if (c.damaged)
            EXPECT_EQ(damagedReason(status), c.op == testing::FileOp::ShortWrite ? ENOSPC : EIO);
        else
            EXPECT_EQ(status, EIO);
        EXPECT_EQ(testing::readFile(path("b")), c.left) << static_cast<int>(c.op);
    }
}

TEST_F(SafeWriteTest, TheTemporaryNameFitsTheLimitOnANameWhateverTheTarget) {
    // A name of 255 bytes is already at the limit, so the leading dot and the ".olvx-" part fit
    // only if the target's name is shortened within the temporary one.
    for (std::size_t length : {1u, 242u, 243u, 255u}) {
        std::string name(length, 'n');
        FileHandle f;
        ASSERT_EQ(openFile(host, path(name), OpenMode::Replace, f), 0) << length;
        std::string temporary = fs::path(f.temporaryPath).filename();
        EXPECT_LE(temporary.size(), kMaxNameLength) << length;
        EXPECT_EQ(temporary.compare(0, 1, "."), 0);
        EXPECT_NE(temporary.find(".olvx-"), std::string::npos);
        EXPECT_EQ(write(host, f, "x"), 0);
        EXPECT_EQ(closeFile(host, f), 0);
        EXPECT_EQ(testing::readFile(path(name)), "x");
    }
}

TEST_F(SafeWriteTest, AWildcardInTheLastPartIsNoFileName) {
    for (const char* name : {"*", "a*.txt", "a?.mac"}) {
        FileHandle f;
        EXPECT_EQ(openFile(host, path(name), OpenMode::Replace, f), IoNotAFileName) << name;
        EXPECT_EQ(openFile(host, path(name), OpenMode::Append, f), IoNotAFileName) << name;
    }
    // Only the last component counts: the star here is in a directory's name.
    EXPECT_TRUE(isCreatableName("/a*b/c.mac"));
    EXPECT_TRUE(names().empty());
}

TEST_F(SafeWriteTest, AFileLoadedForReplacingStaysLockedUntilReplaced) {
    testing::writeFile(path("a.mac"), "old");
    FileHandle f;
    ASSERT_EQ(openFile(host, path("a.mac"), OpenMode::Update, f), 0);
    // A flock lock belongs to one opening of a file, not to the process, so a second open in this
    // same process conflicts just as another program would. If the probe does get the lock,
    // closing its descriptor gives it back.
    auto lockedElsewhere = [&] {
        int other = ::open(path("a.mac").c_str(), O_RDONLY | O_CLOEXEC);
        bool locked = ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(other);
        return locked;
    };
    EXPECT_TRUE(lockedElsewhere());
    ASSERT_EQ(reopenForReplacing(host, f), 0);
    // The probe opens the file by name, and until the close that name still leads to the old,
    // locked file.
    EXPECT_TRUE(lockedElsewhere());
    EXPECT_EQ(write(host, f, "new"), 0);
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(testing::readFile(path("a.mac")), "new");
    EXPECT_FALSE(lockedElsewhere());
    EXPECT_EQ(names(), std::vector<std::string>{"a.mac"});
}

TEST_F(SafeWriteTest, AnOutputFileLoadedForReplacingAndDroppedKeepsTheOldFileAndUnlocksIt) {
    testing::writeFile(path("a.mac"), "old");
    auto lockedElsewhere = [&] {
        int other = ::open(path("a.mac").c_str(), O_RDONLY | O_CLOEXEC);
        bool locked = ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(other);
        return locked;
    };
    {
        OutputFile out(host);
        ASSERT_EQ(openFile(host, path("a.mac"), OpenMode::Update, out.handle()), 0);
        ASSERT_EQ(out.reopenForReplacing(), 0);
        EXPECT_EQ(write(host, out.handle(), "new"), 0);
        EXPECT_TRUE(lockedElsewhere());
    }
    EXPECT_EQ(testing::readFile(path("a.mac")), "old");
    // The old file kept its name, so this probes the very file that was locked and shows that
    // dropping the object released it.
    EXPECT_FALSE(lockedElsewhere());
    EXPECT_EQ(names(), std::vector<std::string>{"a.mac"});
}

TEST_F(SafeWriteTest, AppendingGoesToTheEndAndIsCutBackAfterAFailure) {
    testing::writeFile(path("a.txt"), "old\n");
    FileHandle f;
    ASSERT_EQ(openFile(host, path("a.txt"), OpenMode::Append, f), 0);
    EXPECT_TRUE(f.canCutBack);
    EXPECT_EQ(f.originalSize, 4u);
    EXPECT_EQ(lastByteBeforeAppend(host, f, path("a.txt")), '\n');
    EXPECT_EQ(write(host, f, "more!"), 0);
    // The file is now 9 bytes long and ends in '!', but the answer is still the byte before the
    // old size of 4.
    EXPECT_EQ(lastByteBeforeAppend(host, f, path("a.txt")), '\n');
    abandonWrites(f);
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(testing::readFile(path("a.txt")), "old\n");
    EXPECT_EQ(lastByteOf(host, path("a.txt")), '\n');
    testing::writeFile(path("b.txt"), "no line end");
    EXPECT_EQ(lastByteOf(host, path("b.txt")), 'd');
    testing::TestPlatform platform;  // no reading at an offset: the file is read by name
    ASSERT_EQ(openFile(platform, path("b.txt"), OpenMode::Append, f), 0);
    EXPECT_EQ(lastByteBeforeAppend(platform, f, path("b.txt")), 'd');
    EXPECT_EQ(closeFile(platform, f), 0);
    testing::writeFile(path("c.txt"), "");
    ASSERT_EQ(openFile(host, path("c.txt"), OpenMode::Append, f), 0);
    EXPECT_EQ(lastByteBeforeAppend(host, f, path("c.txt")), -1);
    EXPECT_EQ(closeFile(host, f), 0);
    EXPECT_EQ(lastByteOf(host, path("c.txt")), -1);
    EXPECT_EQ(lastByteOf(host, path("missing")), -1);
}

TEST_F(SafeWriteTest, AnOutputFileLeftUncommittedIsThrownAway) {
    testing::writeFile(path("a.mac"), "old");
    {
        OutputFile out(host);
        ASSERT_EQ(openFile(host, path("a.mac"), OpenMode::Replace, out.handle()), 0);
        std::size_t done = 0;
        const std::uint8_t bytes[] = {'n', 'e', 'w'};
        EXPECT_EQ(out.write(bytes, done), 0);
        OutputFile moved = std::move(out);
        // The moved-from object must hold nothing, or its destructor would discard the file a
        // second time after that of `moved`.
        EXPECT_FALSE(out.isOpen());
        EXPECT_TRUE(moved.isOpen());
    }
    EXPECT_EQ(testing::readFile(path("a.mac")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"a.mac"});
    OutputFile out(host);
    ASSERT_EQ(openFile(host, path("a.mac"), OpenMode::Append, out.handle()), 0);
    std::size_t done = 0;
    const std::uint8_t bytes[] = {'+'};
    EXPECT_EQ(out.write(bytes, done), 0);
    EXPECT_EQ(out.commit(), 0);
    EXPECT_EQ(testing::readFile(path("a.mac")), "old+");
}

TEST(IoFailureReason, TheHostsWordsInParentheses) {
    Platform& host = hostPlatform();
    // The words are the host C library's own, so these expectations depend on its wording and
    // language.
    EXPECT_EQ(ioFailureReason(host, ENOSPC, 0), " (No space left on device)");
    EXPECT_EQ(ioFailureReason(host, IoWriteFailed, EFBIG), " (File too large)");
    EXPECT_EQ(ioFailureReason(host, IoReadFailed, EIO), " (Input/output error)");
    EXPECT_EQ(ioFailureReason(host, IoShortWrite, 0), "");
    EXPECT_EQ(ioFailureReason(host, damagedStatus(ENOSPC), 0), " (No space left on device)");
    // This status explains itself, so the host error passed beside it is ignored, unlike with
    // IoWriteFailed and IoReadFailed above.
    EXPECT_EQ(ioFailureReason(host, IoNotAFileName, EIO), "");
    // A host that has no words for its errors shows none.
    testing::TestPlatform quiet;
    quiet.describesErrors = false;
    EXPECT_EQ(ioFailureReason(quiet, ENOSPC, 0), "");
}

TEST(IoStatus, TheFileLayersOwnStatusesPassThroughHostStatus) {
    for (int status : {int{IoNotAFileName}, int{IoLinkNotFollowed}, int{damagedStatus(EIO)}})
        EXPECT_EQ(hostStatus(status), status);
    EXPECT_EQ(hostStatus(0), 0);
    EXPECT_EQ(hostStatus(ENOSPC), ENOSPC);
    // A host error too large for the range is held at 32767, which keeps it apart from the file
    // layer's own statuses.
    EXPECT_EQ(hostStatus(100000), 0x7fff);
    // Still counts as damaged with no host error inside, so a rewrite that stopped for an untold
    // reason isn't mistaken for success.
    EXPECT_TRUE(isDamagedStatus(damagedStatus(0)));
    EXPECT_FALSE(isDamagedStatus(IoShortWrite));
}

}  // namespace
}  // namespace olvx
