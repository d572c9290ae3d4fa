// The loader of binary macro files: the size limits, the header, the record
// walk with its CR LF trailer, and the failures it reports.
#include "binfile/macro_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/memory_platform.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

// The length is given because the last byte is zero: without it the string would end after six
// bytes.
const std::string kHeader("\xFF\xFFTAK\x12\x00", 7);
constexpr const char* kBinaryPath = "/work/m.mac";
const std::string kInvalid =
    "\r\nOLVX Error:  /work/m.mac is not a valid Olvan binary macro file.\a";

std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int v : values) result.push_back(static_cast<char>(v));
    return result;
}

/// A record with the body length written as given.
std::string record(int length, int key, const std::string& body) {
    // Words are stored low byte first, so 4083 is written as F3 0F. The length is independent of
    // the body, which lets a case claim more bytes than it holds; the last two zeros are the
    // second key.
    return bytes({length & 0xFF, length >> 8, key & 0xFF, key >> 8, 0, 0}) + body;
}

struct Loaded {
    std::string console;
    bool good;
    std::string image;  ///< the image's data after loading
    bool opened;
};

// Runs the loader on a file held in memory and gathers what it left behind. The recorded size is
// taken from the data, so the size check and the read agree.
Loaded load(const std::string& data, RunMode mode = RunMode::BinaryOutput) {
    testing::MemoryPlatform platform;
    RunContext ctx(platform);
    ctx.settings.messagePrefix = "OLVX";
    ctx.settings.runMode = mode;
    platform.files[kBinaryPath] = data;
    ctx.binaryFile = FileInfo{kBinaryPath, true, 0, static_cast<std::uint32_t>(data.size())};
    loadBinaryMacroFile(ctx);
    ctx.console.flush();
    // The result is filled before the handle is closed, since afterwards it could no longer tell
    // whether the loader opened the file.
    Loaded result{platform.console, ctx.settings.runIsGood,
                  std::string(ctx.image.bytes.begin(), ctx.image.bytes.begin() + ctx.image.size),
                  ctx.binaryHandle.isOpen()};
    closeFile(platform, ctx.binaryHandle);
    return result;
}

TEST(MacroLoader, ChecksSizeHeaderAndRecords) {
    const std::string one = record(1, 59, "\x06");
    struct Case {
        const char* name;
        std::string data;
        bool valid;
        std::string image;  ///< when valid
    };
    // The largest case is 7 header bytes, 6 of record header and 4083 of body, 4096 together. Six
    // bytes match the header check but are too few for the walk. The lengths 65530 and 65535 would
    // end at 65543 and 65548; cut to 16 bits these are 7 and 12, both inside the 14-byte file, so
    // the first would loop on the same record and the second would go on from its middle.
    const Case cases[] = {
        {"header alone", kHeader, true, kHeader},
        {"any byte 6", kHeader.substr(0, 6) + "\xAB", true, kHeader.substr(0, 6) + "\xAB"},
        {"records to the end", kHeader + one + record(0, 60, ""), true,
         kHeader + one + record(0, 60, "")},
        {"4096 bytes exactly", kHeader + record(4083, 59, std::string(4083, '\x06')), true,
         kHeader + record(4083, 59, std::string(4083, '\x06'))},
        {"CR LF trailer dropped with what follows", kHeader + one + "\r\nrest", true,
         kHeader + one},
        {"CR LF right after the header", kHeader + "\r\n", true, kHeader},
        {"5 bytes", kHeader.substr(0, 5), false, ""},
        {"6 bytes", kHeader.substr(0, 6), false, ""},
        {"wrong format mark", kHeader.substr(0, 5) + "\x13" + '\0', false, ""},
        {"wrong letters", "\xFF\xFFTAX\x12" + std::string(1, '\0'), false, ""},
        {"record runs past the end", kHeader + record(5, 59, "\x06"), false, ""},
        {"a stray byte after the last record", kHeader + one + "\x01", false, ""},
        {"a lone CR after the last record", kHeader + one + "\r", false, ""},
        {"body length 65530", kHeader + record(65530, 59, "\x06"), false, ""},
        {"body length 65535", kHeader + record(65535, 59, "\x06"), false, ""},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(c.data);
        EXPECT_EQ(loaded.good, c.valid) << c.name;
        EXPECT_EQ(loaded.console, c.valid ? "" : kInvalid) << c.name;
        // A refused file leaves the bytes that were read in the image, so its contents are
        // compared only for valid ones.
        if (c.valid) {
            EXPECT_EQ(loaded.image, c.image) << c.name;
        }
        // Every case here has between 5 and 4096 bytes, so even the refused ones get past the size
        // check and are opened.
        EXPECT_TRUE(loaded.opened) << c.name;
    }
}

TEST(MacroLoader, SizeOutsideTheLimitsIsInvalidWithoutOpening) {
    // 4 and 4097 are the nearest sizes outside the limits of 5 and 4096.
    for (std::size_t size : {0u, 4u, 4097u, 10000u}) {
        // Short data is a cut header and long data a whole header followed by zeros, so in the
        // long cases the header itself gives no reason for refusal.
        std::string data = size < kHeader.size() ? kHeader.substr(0, size)
                                                 : kHeader + std::string(size - kHeader.size(), 0);
        Loaded loaded = load(data);
        EXPECT_FALSE(loaded.good) << size;
        EXPECT_EQ(loaded.console, kInvalid) << size;
        EXPECT_FALSE(loaded.opened) << size;
    }
}

TEST(MacroLoader, DoesNothingOnceTheRunIsNotGood) {
    testing::MemoryPlatform platform;
    RunContext ctx(platform);
    ctx.settings.runIsGood = false;
    // A size of 4 would be reported as invalid if the loader went on, so the empty console shows
    // that it returned at once.
    ctx.binaryFile = FileInfo{kBinaryPath, true, 0, 4};
    loadBinaryMacroFile(ctx);
    ctx.console.flush();
    EXPECT_EQ(platform.console, "");
    EXPECT_FALSE(ctx.binaryHandle.isOpen());
}

TEST(MacroLoader, FileThatCannotBeOpenedOrReadIsAReadError) {
    // Missing although the look-up saw it: the open fails.
    {
        testing::MemoryPlatform platform;
        RunContext ctx(platform);
        ctx.settings.messagePrefix = "OLVX";
        // The size of 20 passes the limits, but no such file was put into the platform, so the
        // open is the first step that can fail.
        ctx.binaryFile = FileInfo{kBinaryPath, true, 0, 20};
        loadBinaryMacroFile(ctx);
        ctx.console.flush();
        EXPECT_EQ(platform.console, "\r\nOLVX Error:  Error reading input file\a");
        EXPECT_FALSE(ctx.settings.runIsGood);
    }
    // The read fails.
    {
        // The process id in the name keeps test runs going on at the same time from sharing the
        // file.
        std::string path =
            (std::filesystem::temp_directory_path() / ("olvx-loader-" + std::to_string(::getpid())))
                .string();
        // The file really exists and holds a valid header, so the open succeeds and the injected
        // read failure alone causes the error.
        std::ofstream(path, std::ios::binary) << kHeader;
        testing::TestPlatform platform;
        RunContext ctx(platform);
        ctx.settings.messagePrefix = "OLVX";
        ctx.settings.runMode = RunMode::TextOutput;
        ctx.binaryFile = FileInfo{path, true, 0, 7};
        platform.failOn(testing::FileOp::Read, 1);
        loadBinaryMacroFile(ctx);
        ctx.console.flush();
        EXPECT_EQ(platform.console, "\r\nOLVX Error:  Error reading input file\a");
        EXPECT_FALSE(ctx.settings.runIsGood);
        // A failed read leaves the handle open for the caller to close, which is done here before
        // the file is removed.
        closeFile(platform, ctx.binaryHandle);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace olvx
