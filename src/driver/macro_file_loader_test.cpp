// The loader of binary macro files: what it opens, the message that names a
// file that fails the checks, and failures to open or read it.
#include "driver/macro_file_loader.h"

#include <gtest/gtest.h>

#include "support/macro_bytes.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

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

Loaded load(const std::string& data, std::uint32_t statSize) {
    testing::TestPlatform platform(testing::Files::InMemory);
    RunContext ctx(platform);
    ctx.reporter.setPrefix("OLVX");
    ctx.options.runMode = RunMode::BinaryOutput;
    platform.files[kBinaryPath] = data;
    ctx.binaryFile = FileInfo{kBinaryPath, true, 0, statSize};
    bool loaded = loadBinaryMacroFile(ctx, ctx.input);
    ctx.console.flush();
    Loaded result{platform.console, loaded,
                  std::string(ctx.image.bytes.begin(), ctx.image.bytes.begin() + ctx.image.size),
                  ctx.input.isOpen()};
    closeFile(platform, ctx.input);
    return result;
}

TEST(MacroLoader, LoadsAValidFileAndDropsACrLfTrailer) {
    const std::string record("\x01\x00\x3B\x00\x00\x00\x06", 7);
    Loaded loaded = load(kHeader + record + "\r\nrest", 20);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.console, "");
    EXPECT_EQ(loaded.image, kHeader + record);
    EXPECT_TRUE(loaded.opened);
}

TEST(MacroLoader, InvalidFileIsNamedInTheError) {
    Loaded loaded = load(kHeader.substr(0, 5) + "\x13" + '\0', 7);
    EXPECT_FALSE(loaded.loaded);
    EXPECT_EQ(loaded.console, kInvalid);
    EXPECT_TRUE(loaded.opened);
}

TEST(MacroLoader, SizeOutsideTheLimitsIsInvalidWithoutOpening) {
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
        testing::TestPlatform platform(testing::Files::InMemory);
        RunContext ctx(platform);
        ctx.reporter.setPrefix("OLVX");
        ctx.binaryFile = FileInfo{kBinaryPath, true, 0, 20};
        EXPECT_FALSE(loadBinaryMacroFile(ctx, ctx.input));
        ctx.console.flush();
        EXPECT_EQ(platform.console,
                  "\r\nOLVX Error:  Error reading input file (No such file or directory)\a");
        EXPECT_FALSE(ctx.reporter.runIsGood());
    }
    // The read fails.
    {
        testing::TempDir dir;
        std::string path = dir.file("m.mac");
        testing::writeFile(path, kHeader);
        testing::TestPlatform platform;
        RunContext ctx(platform);
        ctx.reporter.setPrefix("OLVX");
        ctx.options.runMode = RunMode::TextOutput;
        ctx.binaryFile = FileInfo{path, true, 0, 7};
        platform.failOn(testing::FileOp::Read, 1);
        EXPECT_FALSE(loadBinaryMacroFile(ctx, ctx.input));
        ctx.console.flush();
        EXPECT_EQ(platform.console,
                  "\r\nOLVX Error:  Error reading input file (Input/output error)\a");
        EXPECT_FALSE(ctx.reporter.runIsGood());
        closeFile(platform, ctx.input);
    }
}

}  // namespace
}  // namespace olvx
