// What the POSIX host answers for the services that another host may lack: each one is done
// or refused, never a silent success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "fileio/platform.h"
#include "support/temp_dir.h"

namespace olvx {
namespace {

TEST(PosixHost, TellsTheCallerAndTakesARealLock) {
    Platform& host = hostPlatform();
    ASSERT_TRUE(host.callerUser().has_value());
    EXPECT_EQ(*host.callerUser(), static_cast<std::uint32_t>(::geteuid()));

    testing::TempDir temp;
    const std::string name = temp.file("locked");
    testing::writeFile(name, "data");
    PlatformHandle handle = kNoHandle;
    ASSERT_EQ(host.openHandle(name, OpenKind::ReadWrite, handle), 0);
    ASSERT_EQ(host.lockHandle(handle), 0);
    // A second open file of the same name finds the lock taken.
    int other = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(host.closeHandle(handle), 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

TEST(PosixHost, RefusesWhatAFileCannotDo) {
    Platform& host = hostPlatform();
    // A pipe has no offset to read at.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::uint8_t byte = 0;
    std::size_t done = 1;
    EXPECT_EQ(host.readHandleAt(fds[0], 0, std::span(&byte, 1), done), ESPIPE);
    EXPECT_EQ(done, 0u);
    ::close(fds[0]);
    ::close(fds[1]);
    // A closed handle is no lock and no owner.
    EXPECT_NE(host.lockHandle(fds[0]), 0);
    EXPECT_NE(host.setHandleOwner(fds[0], kKeepOwner, 0), 0);
}

}  // namespace
}  // namespace olvx
