// Output files that are not plain files, and a file system that is really full, as a user meets
// them with the built olvx.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kText = "f1 CursorDown\r\n\r\nf2 \"ab\"\r\n";
// The two records kText compiles into.
const std::string kCompiled =
    bytes({0xFF, 0xFF, 'T', 'A', 'K', 0x12, 0,                   // header
           1,    0,    59,  0,   0,   0,    3,                   // f1 CursorDown
           4,    0,    60,  0,   0,   0,    40, 'a', 40, 'b'});  // f2 "ab"
const std::string kOldBinary = macroFile({record(61, "\x06\x06")});
const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";
const std::string kTwoDots = "..\r\n";
// The host says why: the file system is full.
const std::string kWriteError =
    "\r\nOLVX Error:  Error writing output file (No space left on device)\a\r\n";

bool isCharacterDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(SpecialOutputFiles, DevNullIsWrittenInPlaceByBothRuns) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    std::vector<std::string> before = temporariesIn("/dev");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/dev/null", "in.txt", "/B", "/A-"},
          std::vector<std::string>{"in.mac", "/dev/null", "/T", "/A-"},
          std::vector<std::string>{"in.mac", "/dev/null", "/T", "/A"}}) {
        RunResult r = runOlvx(args, {"", dir.path(), {}});
        EXPECT_EQ(r.console, banner() + kTwoDots) << args[2] << args[3];
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(isCharacterDevice("/dev/null"));
        EXPECT_EQ(temporariesIn("/dev"), before);
    }
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"in.mac", "in.txt"}));
}

TEST(SpecialInputFiles, AFailedReadOfTheTextNamesTheHostsReason) {
    // The process's own memory: a regular file whose first page no process has mapped, so
    // that every read of it fails with EIO.
    const std::string memory = "/proc/self/mem";
    if (testingWindowsProgram() || !fs::exists(memory)) GTEST_SKIP() << "no " << memory;
    TempDir dir;
    for (const std::string append : {"/A-", "/A"}) {
        writeFile(dir.file("old.mac"), kOldBinary);
        RunResult r = runOlvx({"new.mac", memory, "/B", append, "--quiet"}, {"", dir.path(), {}});
        EXPECT_EQ(r.console, "\r\nOLVX Error:  Error reading input file (Input/output error)\a")
            << append;
        EXPECT_EQ(r.exitCode, 1);
        r = runOlvx({"old.mac", memory, "/B", append, "--quiet"}, {"", dir.path(), {}});
        EXPECT_EQ(r.console, "\r\nOLVX Error:  Error reading input file (Input/output error)\a")
            << append;
        EXPECT_EQ(readFile(dir.file("old.mac")), kOldBinary);
        EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"old.mac"});
    }
}

TEST(SpecialOutputFiles, AnOutputFileThatIsALinkStaysALink) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    writeFile(dir.file("real/target.mac"), kOldBinary);
    writeFile(dir.file("real/target.txt"), kOldText);
    fs::create_symlink("real/target.mac", dir.file("link.mac"));
    fs::create_symlink(dir.file("real/target.txt"), dir.file("link.txt"));
    fs::create_symlink("real/missing.mac", dir.file("dangling.mac"));

    RunResult r = runOlvx({"link.mac", "in.txt", "/B", "/A-"}, {"", dir.path(), {}});
    EXPECT_EQ(r.console, banner() + kTwoDots);
    r = runOlvx({"in.mac", "link.txt", "/T", "/A-"}, {"", dir.path(), {}});
    EXPECT_EQ(r.console, banner() + kTwoDots);
    r = runOlvx({"dangling.mac", "in.txt", "/B", "/A-"}, {"", dir.path(), {}});
    EXPECT_EQ(r.console, banner() + kTwoDots);

    for (const char* link : {"link.mac", "link.txt", "dangling.mac"})
        EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
    EXPECT_EQ(fs::read_symlink(dir.file("link.mac")), "real/target.mac");
    EXPECT_EQ(readFile(dir.file("real/target.mac")), kCompiled);
    EXPECT_EQ(readFile(dir.file("real/missing.mac")), kCompiled);
    std::string text = readFile(dir.file("real/target.txt"));
    EXPECT_EQ(text, "*\r\n* Converted by OLVX from: " + dir.file("in.mac") +
                        "\r\n*\r\nf1      CursorDown\r\n\r\nf2      MacroBegin \"ab\"\r\n\r\n");
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
    EXPECT_TRUE(temporariesIn(dir.file("real")).empty());
}

/// Runs `script` with `sh` in a mount namespace of its own, where it may mount a tmpfs: as
/// root directly, otherwise in a user namespace. Returns false when the host allows neither.
bool runInMountNamespace(const std::string& script, const std::string& marker) {
    RunResult run = runProcess({"unshare", ::geteuid() == 0 ? "-m" : "-rm", "sh", script});
    return run.exitCode < 128 && fileExists(marker);
}

/// Each run of the script left its exit code in <run>.rc and its console in <run>.out: every one
/// ended with the write error and exit code 1.
void expectWriteErrors(const TempDir& dir, std::initializer_list<const char*> runs) {
    for (const char* run : runs) {
        EXPECT_EQ(readFile(dir.file(std::string(run) + ".rc")), "1\n") << run;
        std::string console = readFile(dir.file(std::string(run) + ".out"));
        ASSERT_GE(console.size(), kWriteError.size()) << run;
        EXPECT_EQ(console.substr(console.size() - kWriteError.size()), kWriteError)
            << run << ": " << console;
    }
}

TEST(FullFileSystem, FailedWritesKeepEveryByteAndLeaveNoTemporary) {
    TempDir dir;
    const std::string mount = dir.file("full");
    fs::create_directory(mount);
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    // Files an appending run writes more than a page into, so that part of it fits.
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "f1 \"a line of text to write\"\r\n\r\n";
    writeFile(dir.file("long.txt"), longText);
    std::string olvx;
    for (const std::string& word : wrapperCommand()) olvx += word + " ";
    olvx += OLVX_BINARY;

    writeFile(dir.file("old.mac"), kOldBinary);
    writeFile(dir.file("old.txt"), kOldText);
    // The appending text output run writes more than the page the old text file has, so that
    // part of the first block still fits: a short write.
    RunResult compiled = runOlvx({"long.mac", "long.txt", "/B", "/A-"}, {"", dir.path(), {}});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.console;

    // Each run's console and exit code go to files outside the mount, as do the files after.
    const std::string script = dir.file("full.sh");
    writeFile(script,
              "export LC_ALL=C\n"
              "cd '" +
                  dir.path() +
                  "' || exit 1\n"
                  "mount -t tmpfs -o size=64k olvx-full full || exit 0\n"
                  "touch mounted && cd full\n"
                  "cp ../old.mac ../old.txt . && cp ../old.txt long-old.txt\n"
                  "cat /dev/zero > fill 2>/dev/null\n"
                  "run() { name=$1; shift; " +
                  olvx +
                  " \"$@\" > ../$name.out; echo $? > ../$name.rc; }\n"
                  "run append old.mac ../in.txt /B /A\n"
                  "run over ../in.mac old.txt /T /A-\n"
                  "run appendtext ../long.mac long-old.txt /T /A /W0\n"
                  "ls -a > ../listing\n"
                  "cp old.mac ../old.mac.after; cp old.txt ../old.txt.after\n"
                  "cp long-old.txt ../long-old.txt.after\n"
                  "cd .. && umount full\n");

    if (!runInMountNamespace(script, dir.file("mounted")))
        GTEST_SKIP() << "this host lets the test mount no tmpfs (needs root or user namespaces)";

    expectWriteErrors(dir, {"append", "over", "appendtext"});
    EXPECT_EQ(readFile(dir.file("old.mac.after")), kOldBinary);
    EXPECT_EQ(readFile(dir.file("old.txt.after")), kOldText);
    EXPECT_EQ(readFile(dir.file("long-old.txt.after")), kOldText);
    EXPECT_EQ(readFile(dir.file("listing")), ".\n..\nfill\nlong-old.txt\nold.mac\nold.txt\n");
}

TEST(FullFileSystem, NoRoomForATemporaryFileLeavesTheFileAlone) {
    // Without a free inode no temporary file can be made; writing in place instead would cut
    // the old file and then run out of room filling it again.
    TempDir dir;
    fs::create_directory(dir.file("full"));
    writeFile(dir.file("in.txt"), kText);
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "f1 \"a line of text to write\"\r\n\r\n";
    writeFile(dir.file("long.txt"), longText);
    writeFile(dir.file("old.mac"), kOldBinary);
    writeFile(dir.file("old.txt"), kOldText);
    RunResult compiled = runOlvx({"long.mac", "long.txt", "/B", "/A-"}, {"", dir.path(), {}});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.console;
    std::string olvx;
    for (const std::string& word : wrapperCommand()) olvx += word + " ";
    olvx += OLVX_BINARY;

    const std::string script = dir.file("inodes.sh");
    writeFile(script,
              "export LC_ALL=C\n"
              "cd '" +
                  dir.path() +
                  "' || exit 1\n"
                  "mount -t tmpfs -o size=64k,nr_inodes=8 olvx-full full || exit 0\n"
                  "touch mounted && cd full\n"
                  "cp ../old.mac ../old.txt . && cat /dev/zero > fill 2>/dev/null\n"
                  "i=0; while touch f$i 2>/dev/null; do i=$((i+1)); done\n"
                  "ls -a > ../listing.before\n"
                  "run() { name=$1; shift; " +
                  olvx +
                  " \"$@\" > ../$name.out; echo $? > ../$name.rc; }\n"
                  "run text ../long.mac old.txt /T /A- /W0\n"
                  "run binary old.mac ../in.txt /B /A-\n"
                  "ls -a > ../listing.after\n"
                  "cp old.mac ../old.mac.after; cp old.txt ../old.txt.after\n"
                  "cd .. && umount full\n");
    if (!runInMountNamespace(script, dir.file("mounted")))
        GTEST_SKIP() << "this host lets the test mount no tmpfs (needs root or user namespaces)";

    expectWriteErrors(dir, {"text", "binary"});
    EXPECT_EQ(readFile(dir.file("old.mac.after")), kOldBinary);
    EXPECT_EQ(readFile(dir.file("old.txt.after")), kOldText);
    EXPECT_EQ(readFile(dir.file("listing.after")), readFile(dir.file("listing.before")));
}

}  // namespace
}  // namespace olvx::e2e
