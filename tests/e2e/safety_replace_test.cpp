// Output files that cannot simply be replaced by a rename: written in place without cutting
// them first, with their links, owners and names kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/safety_shell.h"

namespace olvx::e2e::safety {
namespace {

// The body has two bytes where kCompiled has one, so new contents written over this file in place
// must also shorten it, or an old byte would trail them.
const std::string kOldBinary = macroFile({record(61, "\x06\x06")});
const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";
const std::string kText = "f1 CursorDown\n";
const std::string kCompiled = macroFile({record(59, "\x03")});

// Uses lstat, so a symbolic link is described itself and not its target; the dangling link test
// depends on that.
struct stat statOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

/// A directory that the second user may enter, and the command prefix that runs as that user
/// (empty when the tests do not run as root: the caller is then the user who may not write).
struct SecondUser {
    bool available = false;
    std::string prefix;
};

// Finds a caller whom directory permissions bind, as they do not bind root. An ordinary user
// serves as it is, with an empty prefix; root needs nobody, and when nobody cannot run olvx the
// default result tells the test to skip.
SecondUser secondUser() {
    if (!isRoot()) return {true, ""};
    if (!nobodyCanRunOlvx()) return {};
    return {true, asNobody()};
}

// Two runs go to the same file. The first fails while reading its text and must change nothing;
// the second succeeds, which shows that the file could be written all along and that the first
// result is not due to permissions.
TEST(InPlace, AFailedReadLeavesEveryByteOfTheOldFile) {
    // The directory may not be written, the file may: it is written in place, and the text
    // cannot be read (/proc/self/mem fails at its start).
    SecondUser user = secondUser();
    if (!user.available) GTEST_SKIP() << "the second user cannot run olvx here";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0755), 0);
    // The file is made while the directory still has its write bit: an ordinary user could not
    // create it after the chmod to 0555.
    writeFile(dir.file("ro/out.mac"), kOldBinary);
    ::chmod(dir.file("ro/out.mac").c_str(), 0666);
    writeFile(dir.file("in.txt"), kText);
    ::chmod(dir.file("in.txt").c_str(), 0644);
    ::chmod(dir.file("ro").c_str(), 0555);

    Ended ended = runShell(user.prefix + olvxCommand() + " ro/out.mac /proc/self/mem /B /A-",
                           dir.path(), dir.file("console"));
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(console(dir.file("console")).find("Error reading input file"), std::string::npos)
        << console(dir.file("console"));
    EXPECT_EQ(readFile(dir.file("ro/out.mac")), kOldBinary);

    // Where the read succeeds, the new contents are written in place.
    ended = runShell(user.prefix + olvxCommand() + " ro/out.mac in.txt /B /A-", dir.path());
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(readFile(dir.file("ro/out.mac")), kCompiled);
    EXPECT_TRUE(temporariesIn(dir.file("ro")).empty());
    ::chmod(dir.file("ro").c_str(), 0755);
}

// A rename would give a.mac a new inode and leave b.mac with the old contents. Reading the results
// through the b names therefore shows that the shared file itself was written.
TEST(InPlace, HardLinksStayOneFileWithTheNewContents) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    writeFile(dir.file("a.mac"), kOldBinary + kOldBinary);  // longer than the new contents
    writeFile(dir.file("a.txt"), kOldText + kOldText + kOldText);
    ASSERT_EQ(::link(dir.file("a.mac").c_str(), dir.file("b.mac").c_str()), 0);
    ASSERT_EQ(::link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);

    EXPECT_EQ(runOlvx({"a.mac", "in.txt", "/B", "/A-"}, {"", dir.path(), {}}).exitCode, 0);
    EXPECT_EQ(runOlvx({"in.mac", "a.txt", "/T", "/A-"}, {"", dir.path(), {}}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("b.mac")), kCompiled);
    EXPECT_EQ(statOf(dir.file("a.mac")).st_ino, statOf(dir.file("b.mac")).st_ino);
    std::string text = readFile(dir.file("b.txt"));
    EXPECT_EQ(text, "*\r\n* Converted by OLVX from: " + dir.file("in.mac") +
                        "\r\n*\r\nf1      CursorDown\r\n\r\n");
    EXPECT_EQ(statOf(dir.file("a.txt")).st_nlink, 2u);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

TEST(InPlace, AWriteThatCannotGetItsRoomLeavesEveryOldByte) {
    // 1024 bytes may be written (sh counts 512-byte blocks); the new image is 4095 bytes. The
    // room is made before the first old byte is written over, so the old file stays whole.
    TempDir dir;
    // The 4095 bytes are the 7-byte header and 584 records of 7 bytes; one record more would pass
    // 4096.
    writeFile(dir.file("in.txt"), manyDefinitions(600));
    writeFile(dir.file("a.mac"), kOldBinary);
    // The second name forces the write in place, where no untouched old file is left to fall back
    // on if the write stops halfway.
    ASSERT_EQ(::link(dir.file("a.mac").c_str(), dir.file("b.mac").c_str()), 0);
    Ended ended = runShell("ulimit -f 2; exec " + olvxCommand() + " a.mac in.txt /B /A-",
                           dir.path(), dir.file("console"));
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. An exit code of 1
    // with the message below shows that olvx got the failure back as an error and reported it.
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(console(dir.file("console"))
                  .find("OLVX Error:  Error writing output file (File too large)\a"),
              std::string::npos)
        << console(dir.file("console"));
    EXPECT_EQ(readFile(dir.file("b.mac")), kOldBinary);
    EXPECT_EQ(statOf(dir.file("b.mac")).st_nlink, 2u);
}

TEST(InPlace, TheOwnerAndGroupOfAReplacedFileAreKept) {
    if (!isRoot()) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    for (const char* name : {"a.mac", "a.txt"}) {
        // Three bytes are shorter than a macro file header, so the /B run does not refuse the file
        // as one of the other kind.
        writeFile(dir.file(name), "old");
        ASSERT_EQ(::chown(dir.file(name).c_str(), 65534, 65534), 0);
        ::chmod(dir.file(name).c_str(), 0640);
    }
    EXPECT_EQ(runOlvx({"a.mac", "in.txt", "/B", "/A-"}, {"", dir.path(), {}}).exitCode, 0);
    EXPECT_EQ(runOlvx({"in.mac", "a.txt", "/T", "/A-"}, {"", dir.path(), {}}).exitCode, 0);
    for (const char* name : {"a.mac", "a.txt"}) {
        struct stat st = statOf(dir.file(name));
        EXPECT_EQ(st.st_uid, 65534u) << name;
        EXPECT_EQ(st.st_gid, 65534u) << name;
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
        // Owner and mode would also be unchanged if nothing had been written, so the contents must
        // differ too.
        EXPECT_NE(readFile(dir.file(name)), "old") << name;
    }
}

// Writing through the link means creating the missing target in real. When no byte can then be
// written, that new file must go again, while the link stays.
TEST(InPlace, ADanglingLinkWhoseTargetCannotBeWrittenLeavesNoFile) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    ::symlink("real/missing.mac", dir.file("link.mac").c_str());
    ::symlink("real/missing.txt", dir.file("link.txt").c_str());
    // No byte may be written at all.
    // The console goes through a pipe to a shell without the limit. olvx runs without the
    // test wrapper: valgrind itself cannot run under this limit.
    for (const char* args : {"link.mac in.txt /B /A-", "in.mac link.txt /T /A-"}) {
        // The limit holds only in the inner parentheses. The shell outside them writes rc, which
        // it could not do under a limit of 0, and cat passes the console on.
        std::string script =
            "{ (ulimit -f 0; exec " + olvxCommand() + " " + args + "); echo $? > rc; } | cat";
        runShell(script, dir.path(), dir.file("console"));
        EXPECT_EQ(readFile(dir.file("rc")), "1\n") << args;
        EXPECT_NE(console(dir.file("console")).find("Error writing output file (File too large)"),
                  std::string::npos)
            << args << console(dir.file("console"));
    }
    std::remove(dir.file("rc").c_str());
    std::remove(dir.file("console").c_str());
    // An empty listing rules out both an empty target and a forgotten temporary file.
    EXPECT_EQ(listDirectory(dir.file("real")), std::vector<std::string>{});
    EXPECT_EQ(statOf(dir.file("link.mac")).st_mode & S_IFMT, static_cast<unsigned>(S_IFLNK));
}

// 255 bytes is the longest file name on the usual Linux file systems. A temporary name formed by
// adding to the output name would pass it for the longest lengths here, although the output name
// itself is allowed.
TEST(OutputNames, NamesUpToTheHostsLimitCanBeWritten) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    for (std::size_t length : {200u, 242u, 243u, 250u, 255u}) {
        // The extension counts towards the length: for 255 the name is 251 letters and ".mac".
        std::string binary = std::string(length - 4, 'b') + ".mac";
        std::string text = std::string(length - 4, 't') + ".txt";
        RunResult r = runOlvx({binary, "in.txt", "/B", "/A-"}, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 0) << length << r.console;
        EXPECT_EQ(readFile(dir.file(binary)), kCompiled) << length;
        r = runOlvx({"in.mac", text, "/T", "/A-"}, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 0) << length << r.console;
        EXPECT_TRUE(fileExists(dir.file(text))) << length;
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << length;
    }
}

TEST(OutputNames, ADirectoryOrAPatternIsNoFileName) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("in.mac"), kCompiled);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    // The output is the second argument with /T and the first with /B, so both directions are
    // tried with a directory and with a wildcard.
    struct Case {
        std::vector<std::string> args;
    } cases[] = {{{"in.mac", "sub", "/T", "/A-"}},
                 {{"in.mac", "sub/", "/T", "/A-"}},
                 {{"in.mac", "x*.txt", "/T", "/A-"}},
                 {{"sub", "in.txt", "/B", "/A-"}},
                 {{"out?.mac", "in.txt", "/B", "/A-"}}};
    const std::string message = "\r\nOLVX Error:  Error writing output file (not a file name)\a";
    for (const Case& c : cases) {
        RunResult r = runOlvx(c.args, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 1) << c.args[1];
        EXPECT_NE(r.console.find(message), std::string::npos) << c.args[1] << r.console;
    }
    EXPECT_EQ(listDirectory(dir.file("sub")), std::vector<std::string>{});
    // The exact listing shows that no file was created under the pattern's literal name and that
    // no temporary file stayed behind.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"in.mac", "in.txt", "sub"}));
}

// The sticky bit lets nobody create files here but not rename one over root's file. The file's own
// mode of 0666 still permits writing it, so that is the way left.
TEST(RefusedRename, AFileOfAnotherUserInAStickyDirectoryIsWrittenInPlace) {
    if (!nobodyCanRunOlvx()) GTEST_SKIP() << "needs root and the second user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 01777);
    writeFile(dir.file("in.txt"), kText);
    ::chmod(dir.file("in.txt").c_str(), 0644);
    writeFile(dir.file("root.mac"), kOldBinary);
    ::chmod(dir.file("root.mac").c_str(), 0666);
    Ended ended = runShell(asNobody() + olvxCommand() + " root.mac in.txt /B /A-", dir.path(),
                           dir.file("console"));
    EXPECT_EQ(ended.code, 0) << console(dir.file("console"));
    EXPECT_EQ(readFile(dir.file("root.mac")), kCompiled);
    // A file put in its place by nobody would belong to nobody; owner 0 shows that it is still
    // root's file.
    EXPECT_EQ(statOf(dir.file("root.mac")).st_uid, 0u);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

// The kernel refuses a rename over a mount point, so the new contents have to go into the mounted
// file itself.
TEST(RefusedRename, ABindMountedFileIsWrittenInPlace) {
    TempDir dir;
    writeFile(dir.file("in.txt"), kText);
    writeFile(dir.file("source.mac"), kOldBinary);
    writeFile(dir.file("mounted.mac"), "placeholder");
    // Mounting needs privilege: -m gives the script its own mount namespace, and -r first maps an
    // ordinary user to root in a user namespace.
    std::string unshare = isRoot() ? "unshare -m" : "unshare -rm";
    // If the mount fails, exit 99 leaves before rc is written, and the missing rc makes the test
    // skip.
    std::string script = unshare + " sh -c 'mount --bind source.mac mounted.mac || exit 99; " +
                         olvxCommand() + " mounted.mac in.txt /B /A-; echo $? > rc'";
    runShell(script, dir.path(), dir.file("console"));
    if (!fileExists(dir.file("rc"))) GTEST_SKIP() << "no mount namespace may be made here";
    EXPECT_EQ(readFile(dir.file("rc")), "0\n") << console(dir.file("console"));
    // The mount ended with its namespace, so mounted.mac shows its own bytes again and the
    // compiled ones are found in source.mac.
    EXPECT_EQ(readFile(dir.file("source.mac")), kCompiled);
    EXPECT_EQ(readFile(dir.file("mounted.mac")), "placeholder");
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

// With the append-only attribute the kernel refuses to truncate, rename or remove the file and
// opens it for writing only in append mode, so neither a replacement nor a rewrite in place could
// work.
TEST(Appending, AnAppendOnlyFileIsAppendedTo) {
    TempDir dir;
    writeFile(dir.file("in.mac"), kCompiled);
    writeFile(dir.file("a.txt"), kOldText);
    if (std::system(("chattr +a '" + dir.file("a.txt") + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system or the user cannot set the append-only attribute";
    RunResult r = runOlvx({"in.mac", "a.txt", "/T", "/A"}, {"", dir.path(), {}});
    // The attribute is taken off before the checks, as the file could not be deleted while it is
    // set.
    std::system(("chattr -a '" + dir.file("a.txt") + "'").c_str());
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(readFile(dir.file("a.txt")), kOldText + "f1      CursorDown\r\n\r\n");
}

TEST(Appending, APipeIsAppendedTo) {
    // /dev/stdout is the console's pipe here: the text goes there, before the console's bytes.
    TempDir dir;
    writeFile(dir.file("in.mac"), kCompiled);
    RunResult r = runOlvx({"in.mac", "/dev/stdout", "/T", "/A"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0) << r.console;
    // A pipe has no last byte to look at, so the text starts at once, with no line break put
    // before it.
    EXPECT_EQ(r.console, "f1      CursorDown\r\n\r\n" + banner() + ".\r\n");
}

}  // namespace
}  // namespace olvx::e2e::safety
