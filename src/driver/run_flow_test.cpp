// The whole program in process: memory that runs out in the middle of a run unwinds to its
// end, every file of the run discarded or closed on the way.
#include "driver/run_flow.h"

#include <gtest/gtest.h>

#include <new>

#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

/// A host on which the `nth` write of a file, or the `nth` open, runs out of memory.
class NoMemoryPlatform : public testing::TestPlatform {
  public:
    // Counts from 1. The counter is raised before it is compared, so the default 0 matches no call
    // and leaves writes alone; the same holds for failingOpen.
    int failingWrite = 0;
    int failingOpen = 0;

    int writeHandle(PlatformHandle handle, std::span<const std::uint8_t> bytes,
                    std::size_t& done) override {
        // Throws before the base class is called, so nothing of the failing write reaches the
        // file. The count runs over all handles of this platform together.
        if (++writes_ == failingWrite) throw std::bad_alloc();
        return TestPlatform::writeHandle(handle, bytes, done);
    }
    int openHandle(const std::string& path, OpenKind kind, PlatformHandle& handle) override {
        if (++opens_ == failingOpen) throw std::bad_alloc();
        return TestPlatform::openHandle(path, kind, handle);
    }

  private:
    int writes_ = 0;
    int opens_ = 0;
};

// The length is given because the string holds a zero byte, at which the plain constructor would
// stop: it would keep six of the seven bytes.
const std::string kHeader("\xFF\xFFTAK\x12\x00", 7);
const std::string kBinary = kHeader + std::string("\x01\x00\x3B\x00\x00\x00\x06", 7);
const std::string kText = "*\r\n* old text\r\n*\r\nf2           CursorDown\r\n";

TEST(NoMemory, InTheMiddleOfARunLeavesEveryFileAsItWas) {
    struct Case {
        std::vector<std::string> switches;
        int failingWrite;
        int failingOpen;
    };
    // The first four cases fail on the first write; the last two let the first open pass and fail
    // on the second, when one file is already open.
    const Case cases[] = {
        {{"/B", "/A-"}, 1, 0}, {{"/B", "/A"}, 1, 0},  {{"/T", "/A-"}, 1, 0},
        {{"/T", "/A"}, 1, 0},  {{"/B", "/A-"}, 0, 2}, {{"/T", "/A"}, 0, 2},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        testing::writeFile(dir.file("m.mac"), kBinary);
        testing::writeFile(dir.file("m.txt"), kText);
        NoMemoryPlatform platform;
        platform.failingWrite = c.failingWrite;
        platform.failingOpen = c.failingOpen;
        std::vector<std::string> arguments = {dir.file("m.mac"), dir.file("m.txt")};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        const std::string where = c.switches[0] + c.switches[1] + " write " +
                                  std::to_string(c.failingWrite) + " open " +
                                  std::to_string(c.failingOpen);

        EXPECT_EQ(runProgram(platform, arguments), 1) << where;
        const std::string message = "\r\nOLVX Error:  Not enough memory.\a\r\n";
        // Stops the test on a shorter console text, for which the subtraction below would wrap
        // around and substr would throw.
        ASSERT_GE(platform.console.size(), message.size()) << where;
        EXPECT_EQ(platform.console.substr(platform.console.size() - message.size()), message)
            << where << ": " << platform.console;
        EXPECT_EQ(testing::readFile(dir.file("m.mac")), kBinary) << where;
        EXPECT_EQ(testing::readFile(dir.file("m.txt")), kText) << where;
        // A temporary output file left behind by the unwinding would show here as a third name.
        EXPECT_EQ(testing::listDirectory(dir.path()), (std::vector<std::string>{"m.mac", "m.txt"}))
            << where;
        // The exception must have closed the handles opened before it.
        EXPECT_EQ(platform.openCount(), 0u) << where;
    }
}

}  // namespace
}  // namespace olvx
