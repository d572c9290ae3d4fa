// The loader of binary macro files: what it opens, the message that names a
// file that fails the checks, and failures to open or read it.
#include "driver/macro_file_loader.h"

#include <gtest/gtest.h>

#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "support/test_run.h"

namespace olvx {
namespace {

// Runs loadBinaryMacroFile against a test platform and compares the console text, the image and
// whether the file was opened. The load helper keeps the file's bytes in memory and passes the
// looked-up size separately, so a test can make the two disagree. Failures to open or read need
// other setups and build their platform and run themselves.
const std::string kHeader = testing::kMacroFileHeader;
constexpr const char* kBinaryPath = "/work/m.mac";
const std::string kInvalid =
    "\r\nOLVX Error:  /work/m.mac is not a valid Olvan binary macro file.\a";

struct Loaded {
    std::string console;
    bool loaded;
    std::string image;
    bool opened;
};

// Returns copies of everything a test looks at, because the platform, the run and the image end
// with this call.
Loaded load(const std::string& data, std::uint32_t statSize) {
    testing::TestPlatform platform(testing::Files::InMemory);
    testing::TestRun run(platform);
    platform.files[kBinaryPath] = data;
    const FileInfo file{kBinaryPath, true, false, statSize};
    FileHandle handle;
    MacroImage image;
    bool loaded =
        loadBinaryMacroFile(platform, run.reporter, file, OpenMode::Update, handle, image);
    // Taken before closeFile, since isOpen must tell what the loader did. The loader leaves the
    // handle open on success and after a failed check, so closing is the caller's task.
    Loaded result{run.shown(), loaded,
                  std::string(image.bytes.begin(), image.bytes.begin() + image.size),
                  handle.isOpen()};
    closeFile(platform, handle);
    return result;
}

TEST(MacroLoader, LoadsAValidFileAndDropsACrLfTrailer) {
    // The length is given because the record holds zero bytes: without it the string would end
    // after the first byte.
    const std::string record("\x01\x00\x3B\x00\x00\x00\x06", 7);
    Loaded loaded = load(kHeader + record + "\r\nrest", 20);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.console, "");
    // The image must end with the record: the CR LF and the "rest" behind it are read but not
    // counted in the size.
    EXPECT_EQ(loaded.image, kHeader + record);
    EXPECT_TRUE(loaded.opened);
}

TEST(MacroLoader, InvalidFileIsNamedInTheError) {
    // The header is cut after five bytes and followed by two others. The size given, 7, passes the
    // first test, so the file is opened and then fails on its content.
    Loaded loaded = load(kHeader.substr(0, 5) + "\x13" + '\0', 7);
    EXPECT_FALSE(loaded.loaded);
    EXPECT_EQ(loaded.console, kInvalid);
    EXPECT_TRUE(loaded.opened);
}

TEST(MacroLoader, SizeOutsideTheLimitsIsInvalidWithoutOpening) {
    // The content is the same good header each time; the looked-up size alone decides, and the
    // message is the one for bad content.
    for (std::uint32_t size : {0u, 4u, 4097u, 10000u}) {
        Loaded loaded = load(kHeader, size);
        EXPECT_FALSE(loaded.loaded) << size;
        EXPECT_EQ(loaded.console, kInvalid) << size;
        EXPECT_FALSE(loaded.opened) << size;
    }
}

TEST(MacroLoader, FileThatCannotBeOpenedOrReadIsAReadError) {
    // Missing although the look-up saw it: the open fails.
    {
        // No file is put into the platform, but the size of 20 passes the size test, so the loader
        // does try to open it.
        testing::TestPlatform platform(testing::Files::InMemory);
        testing::TestRun run(platform);
        FileHandle handle;
        MacroImage image;
        EXPECT_FALSE(loadBinaryMacroFile(platform, run.reporter,
                                         FileInfo{kBinaryPath, true, false, 20}, OpenMode::Update,
                                         handle, image));
        EXPECT_EQ(run.shown(),
                  "\r\nOLVX Error:  Error reading input file (No such file or directory)\a");
        EXPECT_FALSE(run.reporter.runIsGood());
    }
    // The read fails.
    {
        // This part uses a real file, so that the open succeeds and the failure comes from the
        // read.
        testing::TempDir dir;
        std::string path = dir.file("m.mac");
        testing::writeFile(path, kHeader);
        testing::TestPlatform platform;
        testing::TestRun run(platform);
        FileHandle handle;
        MacroImage image;
        platform.failOn(testing::FileOp::Read, 1);
        EXPECT_FALSE(loadBinaryMacroFile(platform, run.reporter, FileInfo{path, true, false, 7},
                                         OpenMode::Read, handle, image));
        EXPECT_EQ(run.shown(), "\r\nOLVX Error:  Error reading input file (Input/output error)\a");
        EXPECT_FALSE(run.reporter.runIsGood());
        // The failed read came after the open, so there is a handle to close; in the part above
        // the open itself failed.
        closeFile(platform, handle);
    }
}

}  // namespace
}  // namespace olvx
