// The one report of a failed file step, for each role and each kind of failure.
#include "driver/run_files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/test_platform.h"
#include "support/test_run.h"

namespace olvx {
namespace {

/// A host that describes errors as the POSIX host does.
class DescribingPlatform : public testing::TestPlatform {
  public:
    std::string describeError(int error) override { return hostPlatform().describeError(error); }
};

TEST(FileFailure, OneMessageForEachRoleAndKind) {
    struct Case {
        FileRole role;
        IoResult result;
        bool runWasGood;
        std::string shown;  ///< "" when nothing is told
    };
    const std::string error = "\r\nOLVX Error:  ";
    const Case cases[] = {
        {FileRole::Input, {}, true, ""},
        {FileRole::Input, {IoEndOfFile, 0}, true, ""},
        {FileRole::Input, ioResult(EIO), true,
         error + "Error reading input file (Input/output error)\a"},
        {FileRole::Input,
         {IoReadFailed, EACCES},
         true,
         error + "Error reading input file (Permission denied)\a"},
        {FileRole::Input, {IoReadFailed, 0}, true, error + "Error reading input file\a"},
        // An Error that stopped the run comes first; a failed read after it adds nothing.
        {FileRole::Input, ioResult(EIO), false, ""},
        {FileRole::Output, ioResult(ENOSPC), true,
         error + "Error writing output file (No space left on device)\a"},
        // A failed write is told all the same: not even the records before the Error are kept.
        {FileRole::Output, ioResult(ENOSPC), false,
         error + "Error writing output file (No space left on device)\a"},
        {FileRole::Output, {IoShortWrite, 0}, true, error + "Error writing output file\a"},
        {FileRole::Output, ioResult(damagedStatus(EIO)), true,
         error + "Error writing output file (Input/output error); the file may be damaged\a"},
        {FileRole::Output, ioResult(IoNotAFileName), true,
         error + "Error writing output file (not a file name)\a"},
        {FileRole::Output, ioResult(IoLinkNotFollowed), true,
         error + "Output file /work/o\?.mac is a link that may not be followed.\a"},
    };
    for (const Case& c : cases) {
        DescribingPlatform platform;
        testing::TestRun run(platform);
        if (!c.runWasGood) run.reporter.stopRun();
        const FileInfo file{"/work/o\n.mac", true, false, 0};
        const bool told = reportFileFailure(run.reporter, platform, file, c.role, c.result);
        EXPECT_EQ(run.shown(), c.shown) << c.shown;
        EXPECT_EQ(told, !c.shown.empty()) << c.shown;
        if (told) {
            EXPECT_EQ(run.reporter.exitCode(), 1);
        }
    }
}

}  // namespace
}  // namespace olvx
