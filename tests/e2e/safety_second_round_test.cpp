// What a hostile or unlucky machine does to the files of olvx: appenders at the same time, disks
// that fill up while a file grows in place, standard streams redirected onto the files of the
// run, locks held by other users, files planted in shared directories, lost output.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "e2e/safety_shell.h"

namespace olvx::e2e::safety {
namespace {

// The bytes old output files start from in several tests. It mixes a comment line with a
// definition and ends in CRLF, so text appended after it begins on a line of its own, and any
// rewriting of the old part shows up in a plain byte comparison.
const std::string kOldText = "* kept as it was\r\nf9 BegLine\r\n";

/// A binary macro file compiled from `text` in `dir`, by the program itself.
void compile(const TempDir& dir, const std::string& name, const std::string& text) {
    // The source is kept next to the result as name.src. Both names stand in single quotes in the
    // command, so `name` must not contain one.
    writeFile(dir.file(name + ".src"), text);
    // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
    ASSERT_EQ(
        runShell(olvxCommand() + " '" + name + "' '" + name + ".src' /B /A-", dir.path()).code, 0);
}

/// Runs `script` with sh in a mount namespace of its own, where `fs` (a directory of `dir`) is a
/// tmpfs of `kilobytes` KB; what the script leaves outside `fs` stays. False when the host allows
/// no such namespace or mount.
bool runOnTmpfs(const TempDir& dir, int kilobytes, const std::string& script) {
    ::mkdir(dir.file("fs").c_str(), 0755);
    // The marker file is what tells success: a failed mount, or an exit within `script`, ends sh
    // before the last line, so "finished" is never written. It must lie outside `fs`, because the
    // tmpfs goes away with the namespace.
    writeFile(dir.file("script.sh"), "mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                                         "k olvxtest fs || exit 99\n" + script +
                                         "\necho done > finished\n");
    // Mounting needs root rights. Another user gets them through -r, which adds a user namespace
    // where the caller is mapped to root.
    std::string unshare = isRoot() ? "unshare -m" : "unshare -rm";
    runShell(unshare + " sh script.sh", dir.path(), dir.file("console.outer"));
    return fileExists(dir.file("finished"));
}

/// The definition lines of a text macro file (every line that is neither blank nor a comment).
std::set<std::string> definitionLines(const std::string& text) {
    // A set, because appenders may finish in any order. It also means that a definition written
    // twice looks the same as one written once.
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline splits at the newline only, so the CR of a CRLF ending is still there. It has to
        // go before the blank test, or a blank CRLF line would count as a definition.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '*' || line[0] == ' ') continue;
        lines.insert(line);
    }
    return lines;
}

/// 60 key names, each of which can begin a definition of its own.
std::vector<std::string> sixtyKeys() {
    std::vector<std::string> keys;
    // 26 letters with two prefixes make 52 keys, and f1 to f8 bring them to 60. f9 stays out
    // because the shared file starts with a macro on it, which an appender must not replace.
    for (char c = 'a'; c <= 'z'; ++c) {
        keys.push_back(std::string("@") + c);
        keys.push_back(std::string("^") + c);
    }
    for (int f = 1; f <= 8; ++f) keys.push_back("f" + std::to_string(f));
    return keys;
}

// Each key is first compiled and written out alone to learn its text line. Then all appenders run
// against one file, and what that file holds must be the sum of those lines.
TEST(ConcurrentAppends, SixtyBinaryAppendersOfSixtyKeysKeepEveryMacro) {
    TempDir dir;
    const std::vector<std::string> keys = sixtyKeys();
    std::set<std::string> expected;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        writeFile(dir.file("k" + std::to_string(i) + ".txt"), keys[i] + " CursorDown\n");
        // The line each macro is written as, from a file of its own.
        ASSERT_EQ(runShell(olvxCommand() + " one.mac k" + std::to_string(i) + ".txt /B /A- && " +
                               olvxCommand() + " one.mac one.txt /T /A-",
                           dir.path())
                      .code,
                  0);
        // one.mac is replaced on each pass (/A-), so one.txt holds the definition of the current
        // key and not those of earlier ones.
        for (const std::string& line : definitionLines(readFile(dir.file("one.txt"))))
            expected.insert(line);
    }
    // If two keys were written as the same line, the set would hold fewer than 60 entries, and the
    // loss of one of those macros would go unnoticed later.
    ASSERT_EQ(expected.size(), keys.size());
    // The macro shared.mac holds before any append, which makes 61 lines in all. The key is padded
    // to eight columns.
    expected.insert("f9      BegLine");

    // How the processes interleave differs from run to run, so the race is repeated. Compiling
    // shared.mac anew brings it back to f9 alone.
    for (int round = 0; round < 3; ++round) {
        compile(dir, "shared.mac", "f9 BegLine\n");
        std::vector<std::unique_ptr<Background>> runs;
        // The constructor returns right after the fork, so all the processes are started before
        // the first is waited for. They are held by pointer since a Background cannot be copied.
        for (std::size_t i = 0; i < keys.size(); ++i)
            runs.push_back(std::make_unique<Background>(
                std::vector<std::string>{OLVX_BINARY, "shared.mac",
                                         "k" + std::to_string(i) + ".txt", "/B", "/A"},
                dir.path()));
        // All runs must have ended before the file is read. EXPECT rather than ASSERT keeps the
        // loop going after a failure.
        for (auto& run : runs) EXPECT_EQ(run->wait().code, 0) << "round " << round;
        ASSERT_EQ(runShell(olvxCommand() + " shared.mac all.txt /T /A-", dir.path()).code, 0);
        // Equality works both ways: a lost append leaves a line out, and a damaged record would
        // bring in one that is not expected.
        EXPECT_EQ(definitionLines(readFile(dir.file("all.txt"))), expected) << "round " << round;
        EXPECT_TRUE(temporariesIn(dir.path()).empty());
    }
}

TEST(InPlaceGrowth, RunningOutOfRoomLeavesEveryOldByte) {
    // A file with two names is rewritten in place. Where the new text needs more room than the
    // disk has, the room is asked for before any old byte is written over; a temporary file
    // tried first gives its room back before the old file needs it.
    TempDir dir;
    compile(dir, "big.mac", manyDefinitions(300));
    ASSERT_EQ(runShell(olvxCommand() + " big.mac expected.txt /T /A-", dir.path()).code, 0);
    // The old text fits in one 4096-byte block. If the new text did too, it could be written over
    // the old without asking for room, and the full disk would never be felt.
    ASSERT_GT(readFile(dir.file("expected.txt")).size(), 4096u);
    writeFile(dir.file("old.txt"), kOldText);
    const std::string run = olvxCommand() + " big.mac ";
    // The tmpfs has 16 KB, four blocks of 4096 bytes. In the first case a.txt takes one and the
    // filler takes all the rest, dd stopping when the disk is full. In the second the filler takes
    // one, leaving two: a temporary copy and a grown old file cannot both have their room at once.
    struct Case {
        const char* what;
        std::string setUp;
        const char* output;
        bool succeeds;
    } cases[] = {
        {"a hard-linked file on a full disk",
         "cp old.txt fs/a.txt && ln fs/a.txt fs/b.txt\n"
         "dd if=/dev/zero of=fs/filler bs=4096 count=64 2>/dev/null\n",
         "fs/a.txt", false},
        {"a bind-mounted file with room for the new text alone",
         "cp old.txt fs/a.txt && : > fs/mounted.txt && mount --bind fs/a.txt fs/mounted.txt || "
         "exit 98\n"
         "dd if=/dev/zero of=fs/filler bs=4096 count=1 2>/dev/null\n",
         "fs/mounted.txt", true},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so that a "finished" or "rc" left by the one before
        // cannot be taken for a result of this one.
        TempDir run_dir;
        std::system(("cp '" + dir.file("big.mac") + "' '" + dir.file("old.txt") + "' '" +
                     run_dir.path() + "'")
                        .c_str());
        // The exit code must be saved before any other command replaces it. Everything to be
        // checked is copied out of `fs`, which cannot be seen once the namespace ends. a.txt is
        // the same file as b.txt and as mounted.txt, so it shows what was written through either
        // name.
        std::string script = c.setUp + run + c.output +
                             " /T /A- > console; echo $? > rc; cp fs/a.txt result.txt; "
                             "ls -a fs > listing";
        if (!runOnTmpfs(run_dir, 16, script)) GTEST_SKIP() << "no tmpfs may be mounted here";
        std::string shown = readFile(run_dir.file("console"));
        if (c.succeeds) {
            EXPECT_EQ(readFile(run_dir.file("rc")), "0\n") << c.what << shown;
            // The header comment names the binary file by its full name, which differs.
            EXPECT_EQ(definitionLines(readFile(run_dir.file("result.txt"))),
                      definitionLines(readFile(dir.file("expected.txt"))))
                << c.what;
        } else {
            // The run must fail with the system's own reason and leave the old text byte for byte,
            // without reporting any damage to it.
            EXPECT_EQ(readFile(run_dir.file("rc")), "1\n") << c.what;
            EXPECT_NE(shown.find("Error writing output file (No space left on device)\a"),
                      std::string::npos)
                << c.what << shown;
            EXPECT_EQ(shown.find("damaged"), std::string::npos) << c.what << shown;
            EXPECT_EQ(readFile(run_dir.file("result.txt")), kOldText) << c.what;
        }
        // The listing is made with ls -a, since the names looked for begin with a dot, which a
        // plain ls hides.
        EXPECT_EQ(readFile(run_dir.file("listing")).find(".olvx-"), std::string::npos) << c.what;
    }
}

TEST(StandardStreams, AreComparedWithTheOtherFileAndKeepItsKind) {
    TempDir dir;
    compile(dir, "m.mac", "f1 CursorDown\nf2 \"hello\"\n");
    const std::string binary = readFile(dir.file("m.mac"));
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    writeFile(dir.file("notes.txt"), "my notes, not macros\n");
    struct Case {
        const char* command;  ///< after "olvx "
        const char* file;     ///< the file that must keep its bytes
        const char* message;
    } cases[] = {
        {"self.mac - /B /A- < self.mac", "self.mac", "Input file and output file are the same."},
        {"self.mac - /T 1<>self.mac", "self.mac", "Input file and output file are the same."},
        {"self.mac - /T >> self.mac", "self.mac", "Input file and output file are the same."},
        {"m.mac - /T >> self.mac", "self.mac", " is not a text macro file; not replaced."},
        {"m.mac - /T 1<>self.mac", "self.mac", " is not a text macro file; not replaced."},
        {"- in.txt /B /A- >> notes.txt", "notes.txt", " is not a binary macro file; not replaced."},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that damage done in one cannot spoil the next.
        writeFile(dir.file("self.mac"), binary);
        const std::string before = readFile(dir.file(c.file));
        std::remove(dir.file("stdout").c_str());
        // Redirections inside the command win over the outer file. "stdout" therefore catches the
        // console text only where the command leaves standard output alone, as in the first case;
        // both places are searched.
        Ended ended = runShell(olvxCommand() + " " + c.command + " 2> console", dir.path(),
                               dir.file("stdout"));
        // The console is on standard error where standard output carries the data.
        std::string shown = readFile(dir.file("console"));
        if (fileExists(dir.file("stdout"))) shown += readFile(dir.file("stdout"));
        EXPECT_EQ(ended.code, 1) << c.command;
        EXPECT_EQ(readFile(dir.file(c.file)), before) << c.command;
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.command << "\n" << shown;
    }
    // The same streams onto other files are written as before.
    writeFile(dir.file("self.mac"), binary);
    // Here the shell has created the output file empty, so it holds no other kind of data to
    // protect.
    EXPECT_EQ(runShell(olvxCommand() + " self.mac - /T > fresh.txt 2>/dev/null", dir.path()).code,
              0);
    EXPECT_NE(readFile(dir.file("fresh.txt")).find("f2      MacroBegin \"hello\""),
              std::string::npos);
    EXPECT_EQ(runShell(olvxCommand() + " - in.txt /B /A- > new.mac 2>/dev/null", dir.path()).code,
              0);
    // The five bytes a binary macro file begins with show that the data itself went to standard
    // output, without console text ahead of it.
    EXPECT_EQ(readFile(dir.file("new.mac")).substr(0, 5), bytes({0xFF, 0xFF, 'T', 'A', 'K'}));
}

TEST(DescriptorNames, AreWrittenWhereTheDescriptorStands) {
    TempDir dir;
    compile(dir, "m.mac", "f1 CursorDown\n");
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    ASSERT_EQ(runShell(olvxCommand() + " m.mac expected.txt /T /A-", dir.path()).code, 0);
    const std::string text = readFile(dir.file("expected.txt"));
    // Three names for descriptor 1, which the shell has opened on log.txt for appending. Although
    // /A- asks for replacement, the text must go after what the log holds.
    for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
        writeFile(dir.file("log.txt"), "what the log held\n");
        Ended ended = runShell(olvxCommand() + " m.mac " + name + " /T /A- >> log.txt", dir.path());
        EXPECT_EQ(ended.code, 0) << name;
        const std::string log = readFile(dir.file("log.txt"));
        // The old line is 18 bytes long, newline included. Only the beginning is compared, so that
        // console text following in the same log does no harm.
        EXPECT_EQ(log.substr(0, 18 + text.size()), "what the log held\n" + text) << name;
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << name;
    }
    // Another descriptor, and a pipe.
    writeFile(dir.file("log.txt"), "kept\n");
    // Standard output goes elsewhere this time, so the log must match exactly, with nothing after
    // the text.
    EXPECT_EQ(runShell(olvxCommand() + " m.mac /dev/fd/3 /T /A- 3>> log.txt", dir.path()).code, 0);
    EXPECT_EQ(readFile(dir.file("log.txt")), "kept\n" + text);
    EXPECT_EQ(
        runShell(olvxCommand() + " /dev/stdout in.txt /B /A- | cat > piped.mac", dir.path()).code,
        0);
    // The exit code above is that of cat, the last command of the pipeline. These bytes are what
    // shows that olvx wrote its data into the pipe.
    EXPECT_EQ(readFile(dir.file("piped.mac")).substr(0, 14), readFile(dir.file("m.mac")));
}

TEST(LockWaits, ALockHeldByAnotherUserIsWaitedForABoundedTime) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    compile(dir, "v.mac", "f9 BegLine\n");
    compile(dir, "in.mac", "f1 CursorDown\n");
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    writeFile(dir.file("v.txt"), kOldText);
    const std::string oldBinary = readFile(dir.file("v.mac"));
    ::chmod(dir.file("v.mac").c_str(), 0644);
    ::chmod(dir.file("v.txt").c_str(), 0644);
    // Any user who may read a file may hold a shared lock on it.
    const std::string holder = nobodyCanRunOlvx() ? asNobody() : "";
    for (const char* held : {"v.mac", "v.txt"}) {
        // One process that holds the lock itself, so that ending it lets go of the lock.
        const std::string flag = dir.file(std::string("held.") + held);
        // A shared lock is enough to keep an exclusive one out. The flush matters because output
        // to a file is buffered and "held" would otherwise not appear during the sleep, which at
        // 60 s far outlasts the wait of 1 s. The destructor kills the holder at the end of each
        // pass.
        Background lock({"sh", "-c",
                         "exec " + holder +
                             "/usr/bin/python3 -c 'import fcntl, sys, time\n"
                             "f = open(sys.argv[1])\nfcntl.flock(f, fcntl.LOCK_SH)\n"
                             "print(\"held\", flush=True)\ntime.sleep(60)' " +
                             held},
                        dir.path(), flag);
        // olvx may start only once the lock is really held, or it could finish its append before
        // the holder gets there.
        ASSERT_TRUE(waitFor([&] { return readFile(flag) == "held\n"; }));
        // The locked file is the output in both cases: v.mac for a binary append, v.txt for a text
        // one.
        const std::string command = std::string(held) == "v.mac"
                                        ? " v.mac in.txt /B /A --lock-wait=1"
                                        : " in.mac v.txt /T /A --lock-wait=1";
        Ended ended = runShell(olvxCommand() + command, dir.path(), dir.file("console"));
        std::string shown = readFile(dir.file("console"));
        EXPECT_EQ(ended.code, 1) << held;
        EXPECT_NE(shown.find("Waiting for " + dir.file(held) + ", locked by another program..."),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("OLVX Error:  Output file " + dir.file(held) +
                             " is still locked by another program; nothing written.\a"),
                  std::string::npos)
            << shown;
        // Both files are compared on each pass, the one that was locked and the one not involved.
        EXPECT_EQ(readFile(dir.file("v.mac")), oldBinary);
        EXPECT_EQ(readFile(dir.file("v.txt")), kOldText);
        EXPECT_TRUE(temporariesIn(dir.path()).empty());
    }

    // A lock let go of during the wait is taken, and the run goes on.
    int lock = ::open(dir.file("v.txt").c_str(), O_RDONLY | O_CLOEXEC);
    // An flock lock belongs to the open file, and a forked child shares it. O_CLOEXEC closes the
    // child's copy when olvx is started; without it olvx would keep the very lock it waits for,
    // and closing it here would not let go of it.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    Background olvx({OLVX_BINARY, "in.mac", "v.txt", "/T", "/A"}, dir.path(), dir.file("console"));
    // The lock is released only after the message appears, which proves that the run was waiting
    // and did not just find the file free.
    ASSERT_TRUE(waitFor(
        [&] { return readFile(dir.file("console")).find("Waiting for") != std::string::npos; }));
    ::close(lock);
    EXPECT_EQ(olvx.wait().code, 0);
    // The old text is still in front, so the run appended after its wait and did not start the
    // file afresh.
    EXPECT_EQ(readFile(dir.file("v.txt")), kOldText + "f1      CursorDown\r\n\r\n");
}

TEST(LockWaits, ATextFromAPipeIsReadBeforeTheLockIsTaken) {
    TempDir dir;
    compile(dir, "v.mac", "f9 BegLine\n");
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    ASSERT_EQ(::mkfifo(dir.file("slow.fifo").c_str(), 0600), 0);
    // This run stays without input until the text is written below, so the second run takes place
    // entirely within its life.
    Background first({OLVX_BINARY, "v.mac", "slow.fifo", "/B", "/A"}, dir.path());
    // Opened once the first run reads it; the text comes only later.
    int writer = ::open(dir.file("slow.fifo").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // Time for the first run to get as far as it can without its text. If it took the lock that
    // early, the next run would meet it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // With no waiting allowed, a lock held by the first run would make this one fail at once.
    Ended second = runShell(olvxCommand() + " v.mac in.txt /B /A --lock-wait=0", dir.path(),
                            dir.file("console"));
    EXPECT_EQ(second.code, 0) << readFile(dir.file("console"));
    const std::string slow = "f2 CursorUp\n";
    // The line is far smaller than a pipe's buffer, so the write does not block. Closing the
    // writer then gives the first run its end of file.
    EXPECT_EQ(::write(writer, slow.data(), slow.size()), static_cast<ssize_t>(slow.size()));
    ::close(writer);
    EXPECT_EQ(first.wait().code, 0);
    ASSERT_EQ(runShell(olvxCommand() + " v.mac all.txt /T /A-", dir.path()).code, 0);
    // f1 was added while the first run was waiting for text. A first run that built on v.mac as it
    // was before that would write f9 and f2 and lose f1.
    EXPECT_EQ(definitionLines(readFile(dir.file("all.txt"))),
              (std::set<std::string>{"f9      BegLine", "f1      CursorDown", "f2      CursorUp"}));
}

TEST(PlantedFiles, AFileOrFifoOfAnotherUserInASharedDirectoryIsRefused) {
    if (!isRoot()) GTEST_SKIP() << "only root may give files to another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 01777);
    compile(dir, "in.mac", "f1 CursorDown\n");
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    writeFile(dir.file("planted.txt"), "planted\n");
    writeFile(dir.file("planted.mac"), "");
    ASSERT_EQ(::mkfifo(dir.file("planted.fifo").c_str(), 0666), 0);
    for (const char* name : {"planted.txt", "planted.mac", "planted.fifo"}) {
        // The user must differ from root, which runs olvx and owns the directory. With mode 0666
        // the files can be written by anyone, so a refusal must come from the owner check and not
        // from permissions.
        ASSERT_EQ(::chown(dir.file(name).c_str(), 65534, 65534), 0);
        ::chmod(dir.file(name).c_str(), 0666);
    }
    // Text output is tried both replacing and appending, on a plain file and on a FIFO; binary
    // output is tried replacing.
    const char* commands[] = {
        " in.mac planted.txt /T /A-", " in.mac planted.txt /T /A",  " in.mac planted.fifo /T /A-",
        " in.mac planted.fifo /T /A", " planted.mac in.txt /B /A-", " planted.fifo in.txt /B /A-",
    };
    for (const char* command : commands) {
        // exec puts olvx in the shell's place, so running() and the kill in the destructor apply
        // to olvx itself.
        Background olvx({"sh", "-c", "exec " + olvxCommand() + command}, dir.path(),
                        dir.file("console"));
        // A FIFO that were opened would wait here for a reader.
        ASSERT_TRUE(waitFor([&] { return !olvx.running(); })) << command;
        std::string shown = readFile(dir.file("console"));
        EXPECT_EQ(olvx.wait().code, 1) << command;
        EXPECT_NE(shown.find(" is owned by another user; not replaced.\a"), std::string::npos)
            << command << shown;
        EXPECT_EQ(readFile(dir.file("planted.txt")), "planted\n");
        EXPECT_EQ(readFile(dir.file("planted.mac")), "");
        EXPECT_TRUE(temporariesIn(dir.path()).empty());
    }
    // A file of the directory's owner, and one of the caller's own, are written.
    ::chown(dir.file("planted.txt").c_str(), 0, 0);
    // The same file passes once its owner is root, so the owner alone made the difference above.
    EXPECT_EQ(runShell(olvxCommand() + " in.mac planted.txt /T /A-", dir.path()).code, 0);
}

TEST(EchoedTokens, ControlBytesReachTheConsoleAsQuestionMarks) {
    TempDir dir;
    // The first key is a terminal sequence that sets the window title, ESC to BEL; the second line
    // holds one that clears the screen. Echoed as they are, they would act on the user's terminal.
    writeFile(dir.file("evil.txt"), "\033]0;pwned\007 CursorDown\nf1 \x1b[2J\n");
    runShell(olvxCommand() + " out.mac evil.txt /B /A-", dir.path(), dir.file("console"));
    std::string shown = readFile(dir.file("console"));
    EXPECT_NE(shown.find("Unknown key <?]0;pwned?> skipped."), std::string::npos) << shown;
    for (char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        // Below 32 only CR, LF and BEL may appear, the last because olvx ends its error messages
        // with it. ESC is 27 and fails, as does DEL, 127. Bytes from 128 up pass.
        EXPECT_TRUE(byte >= 32 ? byte != 127 : (c == '\r' || c == '\n' || c == '\a'))
            << "byte " << int(byte) << " in " << shown;
    }
}

TEST(CheckReadsOnly, ABinaryFileCheckedForAppendingIsNeitherWrittenNorLocked) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    compile(dir, "ro.mac", "f9 BegLine\n");
    const std::string old = readFile(dir.file("ro.mac"));
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    ::chmod(dir.file("ro.mac").c_str(), 0444);
    ::chmod(dir.file("in.txt").c_str(), 0644);
    // Another program holds the file's lock: a check does not wait for it.
    int held = ::open(dir.file("ro.mac").c_str(), O_RDONLY | O_CLOEXEC);
    // Held for the whole check. Together with --lock-wait=0 below, any attempt to lock the file
    // would end in failure.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Root may write a file whatever its mode, so 0444 means something only when the check runs as
    // another user.
    const std::string user = nobodyCanRunOlvx() ? asNobody() : "";
    Ended ended = runShell(user + olvxCommand() + " ro.mac in.txt /B /A --check --lock-wait=0",
                           dir.path(), dir.file("console"));
    ::close(held);
    EXPECT_EQ(ended.code, 0) << readFile(dir.file("console"));
    EXPECT_EQ(readFile(dir.file("ro.mac")), old);
}

TEST(LostOutput, ARunWhoseOutputGoesNowhereFails) {
    TempDir dir;
    compile(dir, "m.mac", "f1 CursorDown\n");
    struct Case {
        const char* command;  ///< after "olvx "
        const char* message;  ///< on standard error
    } cases[] = {
        {"m.mac - /T >&-", "Error writing output file (Bad file descriptor)"},
        {"--help > /dev/full", "olvx: error writing standard output\n"},
        {"--version > /dev/full", "olvx: error writing standard output\n"},
        {"--list-keys > /dev/full", "olvx: error writing standard output\n"},
    };
    for (const Case& c : cases) {
        Ended ended = runShell(olvxCommand() + " " + c.command + " 2> errors", dir.path());
        EXPECT_EQ(ended.code, 1) << c.command;
        EXPECT_NE(readFile(dir.file("errors")).find(c.message), std::string::npos)
            << c.command << "\n"
            << readFile(dir.file("errors"));
    }
}

TEST(LostOutput, AnAppendToAFifoWaitsForItsReader) {
    TempDir dir;
    compile(dir, "m.mac", "f1 CursorDown\n");
    ASSERT_EQ(::mkfifo(dir.file("out.fifo").c_str(), 0600), 0);
    Background olvx({OLVX_BINARY, "m.mac", "out.fifo", "/T", "/A"}, dir.path());
    // Time for olvx to reach the FIFO, which has no reader yet. It must then either be waiting or
    // have failed; ending with success would mean that the text was thrown away.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!olvx.running()) {
        // Failing is allowed; discarding the text is not.
        EXPECT_NE(olvx.wait().code, 0);
        return;
    }
    // Reading must come before wait(): olvx can only go on once this end is open, and the read
    // ends when olvx closes its own.
    std::ifstream reader(dir.file("out.fifo"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(olvx.wait().code, 0);
    EXPECT_EQ(text, "f1      CursorDown\r\n\r\n");
}

TEST(JsonNames, ABytePastUtf8IsToldApartFromTheCharacter) {
    TempDir dir;
    // The byte FF can never occur in UTF-8, while C3 BF is the UTF-8 form of the character U+00FF.
    // Turning the lone byte into that character would give both files one name. The odd key is
    // there to draw a diagnostic, which carries the file name.
    writeFile(dir.file("n\xFF.txt"), "zz_f1 CursorDown\n");
    writeFile(dir.file("n\xC3\xBF.txt"), "zz_f1 CursorDown\n");
    std::string shown[2];
    const char* names[2] = {"n\xFF.txt", "n\xC3\xBF.txt"};
    for (int i = 0; i < 2; ++i) {
        runShell(
            olvxCommand() + " out.mac '" + names[i] + "' /B /A- --quiet --diagnostics=json 2> json",
            dir.path());
        shown[i] = readFile(dir.file("json"));
    }
    // The stray byte is written as a lone surrogate, DC00 plus FF, which no valid UTF-8 name can
    // produce. The real character stays as its two bytes.
    EXPECT_NE(shown[0].find("\"file\":\"n\\udcff.txt\""), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("\"file\":\"n\xC3\xBF.txt\""), std::string::npos) << shown[1];
}

#ifdef OLVX_FAIL_AFTER_TEMPORARY
TEST(LowMemory, RightAfterTheTemporaryFileIsMadeLeavesNothingBehind) {
    TempDir dir;
    // The program as the dynamic loader starts it (the build's own, or its twin when that one
    // is linked statically), so that the preloaded allocator takes its place.
    const std::string preload = std::string("LD_PRELOAD='") + OLVX_FAIL_AFTER_TEMPORARY + "' '" +
                                OLVX_PRELOADABLE_BINARY + "'";
    // A wrapper command would receive the preloaded allocator in place of olvx. The '?' run then
    // tries whether the program starts and ends normally with it.
    if (!wrapperCommand().empty() || runShell(preload + " '?' 2>/dev/null", dir.path()).code != 0)
        GTEST_SKIP() << "olvx does not run with a preloaded allocator in this build";
    // Made with the ordinary command, without the preload, so the setup does not meet the failing
    // allocator.
    compile(dir, "in.mac", "f1 CursorDown\n");
    writeFile(dir.file("in.txt"), "f1 CursorDown\n");
    writeFile(dir.file("old.mac"), readFile(dir.file("in.mac")));
    writeFile(dir.file("old.txt"), kOldText);
    // A new file, a replaced one and an appended one for binary output, then a new and a replaced
    // one for text.
    for (const char* command :
         {" new.mac in.txt /B /A-", " old.mac in.txt /B /A-", " old.mac in.txt /B /A",
          " in.mac new.txt /T /A-", " in.mac old.txt /T /A-"}) {
        // Joined so that one comparison covers both old files, whichever of them the command
        // names.
        const std::string before = readFile(dir.file("old.mac")) + readFile(dir.file("old.txt"));
        Ended ended = runShell(preload + command + " 2>/dev/null", dir.path(), dir.file("console"));
        EXPECT_FALSE(ended.signalled) << command;
        // It must be 1 and not just nonzero: a shell reports a child killed by a signal as 128
        // plus the signal number, which `signalled` alone would miss.
        EXPECT_EQ(ended.code, 1) << command << readFile(dir.file("console"));
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << command;
        EXPECT_FALSE(fileExists(dir.file("new.mac")) || fileExists(dir.file("new.txt"))) << command;
        EXPECT_EQ(readFile(dir.file("old.mac")) + readFile(dir.file("old.txt")), before) << command;
    }
}
#endif

}  // namespace
}  // namespace olvx::e2e::safety
