// End-to-end tests of olvx.exe, the Windows program, run under wine: drive letters, both
// separators, letter case, the read-only attribute, replacing a file that another process
// holds open, and the CR LF console. Skipped unless OLVX_TEST_PROGRAM names an .exe.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

const std::string kHeader = kMacroFileHeader;
/// One macro, f1 bound to CursorUp.
const std::string kBinary = kHeader + bytes({0x01, 0x00, 0x3B, 0x00, 0x00, 0x00, 0x06});
const std::string kOldText = "old text, kept unless replaced\r\n";

/// The name wine's drive Z: gives a file of this host: "/tmp/x" is "z:\tmp\x".
std::string windowsName(const std::string& path) {
    std::string name = "z:" + path;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

class WindowsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testingWindowsProgram()) GTEST_SKIP() << "OLVX_TEST_PROGRAM names no Windows program";
        writeFile(dir.file("m.mac"), kBinary);
    }

    RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
        return runOlvx(args, {input, dir.path(), {}});
    }

    /// Runs the command line that `script` makes of the program's name in the test's
    /// directory: in a POSIX shell, where wine makes the standard handles of Unix descriptors,
    /// or in the Windows command shell, which opens redirected files by name.
    template <typename Script>
    RunResult runShell(bool windowsShell, Script script) {
        std::vector<std::string> command = programCommand();
        if (!windowsShell) {
            std::string program;
            for (const std::string& word : command)
                program += (program.empty() ? "'" : " '") + word + "'";
            return runProcess({"sh", "-c", script(program)}, {"", dir.path(), {}});
        }
        // Unquoted: cmd /c drops the first and the last quote of its line.
        const std::string program = windowsName(windowsProgramPath());
        command.back() = "cmd";
        command.push_back("/c");
        command.push_back(script(program));
        return runProcess(command, {"", dir.path(), {}});
    }

    /// The text output run's file, as a file named `textName` by olvx.
    void expectTextFileFrom(const std::string& binaryName) {
        std::string text = readFile(dir.file("m.txt"));
        EXPECT_EQ(text.rfind("*\r\n* Converted by OLVX from: " + binaryName + "\r\n*\r\n", 0), 0u)
            << text;
        EXPECT_NE(text.find("f1"), std::string::npos) << text;
    }

    TempDir dir;
};

TEST_F(WindowsProgram, DriveLettersAndBothSeparatorsNameTheFile) {
    // Every spelling below names m.mac and m.txt in the test's directory; the resolved name
    // has a lower-case drive letter, '\' between components and the case of the name kept.
    const std::string windowsDir = windowsName(dir.path());
    std::string forward = windowsDir;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    struct Case {
        const char* name;
        std::string binaryArg;
        std::string textArg;
    } cases[] = {
        {"drive letter and backslashes", "Z" + windowsDir.substr(1) + "\\m.mac",
         windowsDir + "\\m.txt"},
        {"drive letter and slashes", forward + "/m.mac", forward + "/sub/../m.txt"},
        {"mixed separators", windowsDir + "/./m.mac", windowsDir + "\\\\m.txt"},
        {"relative to the drive's current directory", "z:m.mac", "Z:.\\m.txt"},
        {"rooted on the current drive", windowsDir.substr(2) + "\\m.mac", "m.txt"},
    };
    for (const Case& c : cases) {
        std::remove(dir.file("m.txt").c_str());
        RunResult r = run({c.binaryArg, c.textArg, "/T"});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.console;
        EXPECT_EQ(r.console, banner() + ".\r\n") << c.name;
        expectTextFileFrom(windowsDir + "\\m.mac");
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"m.mac", "m.txt"}))
            << c.name;
    }
}

TEST_F(WindowsProgram, NamesThatDifferOnlyInCaseAreTheSameFile) {
    const std::string windowsDir = windowsName(dir.path());
    struct Case {
        const char* name;
        std::string binaryArg;
        std::string textArg;
    } cases[] = {
        {"upper and lower case", "m.mac", "M.MAC"},
        {"mixed case through a folded component", "m.mac", ".\\SUB\\..\\M.Mac"},
        {"absolute upper case and relative", windowsDir + "\\M.MAC", "m.mac"},
        {"drive letter in the other case", "Z" + windowsDir.substr(1) + "\\m.mac", "z:m.MAC"},
    };
    for (const Case& c : cases) {
        RunResult r = run({c.binaryArg, c.textArg, "/T"});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.console, banner() + error("Input file and output file are the same.") + "\r\n" +
                                 usage() + "\r\n")
            << c.name;
        EXPECT_EQ(readFile(dir.file("m.mac")), kBinary) << c.name;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"m.mac"})) << c.name;
    }
    // Letters beyond ASCII have a case too: the file system folds them as well.
    writeFile(dir.file("\xC3\xA4rger.mac"), kBinary);                   // "ärger.mac"
    RunResult r = run({"\xC3\xA4rger.mac", "\xC3\x84RGER.MAC", "/T"});  // "ÄRGER.MAC"
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, banner() + error("Input file and output file are the same.") + "\r\n" +
                             usage() + "\r\n");
}

TEST_F(WindowsProgram, ReadOnlyAttributeRefusesTheOutputFile) {
    writeFile(dir.file("m.txt"), kOldText);
    ASSERT_EQ(chmod(dir.file("m.txt").c_str(), 0444), 0);  // wine's read-only attribute
    RunResult r = run({"m.mac", "m.txt", "/T", "/A-"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console,
              banner() + error("Output file " + windowsName(dir.file("m.txt")) + " is Read Only!") +
                  "\r\n");
    EXPECT_EQ(readFile(dir.file("m.txt")), kOldText);
}

TEST_F(WindowsProgram, EveryWordThatBeginsWithASlashIsASwitch) {
    // The POSIX rule that "/a/b" is an absolute path does not hold on Windows.
    RunResult r = run({"/x/y.mac", "m.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console,
              banner() + error("Unrecognized command switch 'X'") + "\r\n" + usage() + "\r\n");
    r = run({"m.mac", "m.txt", "/Tmp/a.mac"});  // the switch T, whatever its value
    EXPECT_EQ(r.exitCode, 0) << r.console;
    expectTextFileFrom(windowsName(dir.file("m.mac")));
}

TEST_F(WindowsProgram, ConsoleLinesEndInCrLfAndAnswersMayEndInCrLf) {
    writeFile(dir.file("m.txt"), kOldText);
    // Answers typed at a Windows console end in CR LF; each is taken without its CR.
    RunResult r = run({}, "m.mac\r\nm.txt\r\nt\r\nn\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(r.console, banner() + "\r\nEnter Olvan 'binary' macro filename: \r\n" +
                             "Enter 'text' macro filename: \r\n" +
                             "Output 'binary' or 'text' (B/T) : \r\n" +
                             "Append output to existing file (Y/N) : \r\n.\r\n");
    expectTextFileFrom(windowsName(dir.file("m.mac")));
    // No line feed goes out without its carriage return, and none gets a second one.
    for (std::size_t i = r.console.find('\n'); i != std::string::npos;
         i = r.console.find('\n', i + 1)) {
        ASSERT_GT(i, 0u);
        EXPECT_EQ(r.console[i - 1], '\r') << i;
        if (i > 1) {
            EXPECT_NE(r.console[i - 2], '\r') << i;
        }
    }
    std::string text = readFile(dir.file("m.txt"));
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              std::count(text.begin(), text.end(), '\r'));
}

TEST_F(WindowsProgram, NamesBeyondAsciiAndBeyond260Characters) {
    // Names reach the program as UTF-16 and the files as UTF-8 on wine's drive Z:; a name
    // longer than the classic 260-character limit is opened in its long form.
    writeFile(dir.file("gr\xC3\xB6\xC3\x9F"
                       "e.mac"),
              kBinary);
    RunResult r =
        run({"gr\xC3\xB6\xC3\x9F"
             "e.mac",
             "\xC3\x84rger.txt", "/T"});
    EXPECT_EQ(r.exitCode, 0) << r.console;
    std::string text = readFile(dir.file("\xC3\x84rger.txt"));
    EXPECT_EQ(text.rfind("*\r\n* Converted by OLVX from: " +
                             windowsName(dir.file("gr\xC3\xB6\xC3\x9F"
                                                  "e.mac")) +
                             "\r\n",
                         0),
              0u)
        << text;

    std::string deep = dir.path();
    for (char c : std::string("defgh")) {
        deep += "/" + std::string(60, c);
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_GT(deep.size(), 300u);
    writeFile(deep + "/m.mac", kBinary);
    r = run({windowsName(deep + "/m.mac"), windowsName(deep) + "/long.txt", "/T"});
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(r.console, banner() + ".\r\n");
    text = readFile(deep + "/long.txt");
    EXPECT_EQ(text.rfind("*\r\n* Converted by OLVX from: " + windowsName(deep + "/m.mac"), 0), 0u);
    r = run({windowsName(deep + "/m.mac"), windowsName(deep) + "/long.txt", "/T", "/A-"});
    EXPECT_EQ(r.exitCode, 0) << r.console;  // replaced through a long temporary name too
    EXPECT_EQ(listDirectory(deep), (std::vector<std::string>{"long.txt", "m.mac"}));
}

TEST_F(WindowsProgram, TheNulDeviceIsWrittenAndNoFileMade) {
    // NUL (in any case, in any directory) is the Windows device that takes every byte.
    for (const char* name : {"NUL", "nul", "sub\\..\\Nul"}) {
        RunResult r = run({"m.mac", name, "/T", "/A-"});
        EXPECT_EQ(r.exitCode, 0) << name << r.console;
        EXPECT_EQ(r.console, banner() + ".\r\n") << name;
        EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"m.mac"})) << name;
    }
}

TEST_F(WindowsProgram, LeftoverTemporaryFilesAreNeverTakenForAFile) {
    // A run that was killed while it wrote may leave its temporary file; "*.*" (what a
    // directory stands for) never names it, so no later run reads or replaces it.
    std::remove(dir.file("m.mac").c_str());
    writeFile(dir.file(".m.mac.olvx-k1ll3d"), kBinary);
    RunResult r = run({".", "out.txt", "/T"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, banner() + error("Neither file exists.") + "\r\n" + usage() + "\r\n");
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{".m.mac.olvx-k1ll3d"}));
    EXPECT_EQ(readFile(dir.file(".m.mac.olvx-k1ll3d")), kBinary);
}

TEST_F(WindowsProgram, DashReadsAndWritesTheStandardStreamsPipedOrRedirected) {
    const std::string text = "f1 CursorUp\r\n";
    // Piped: the binary macro file read by each kind of run, the text read and the binary
    // macro file written.
    RunResult r = run({"-", "m.txt", "/T"}, kBinary);
    EXPECT_EQ(r.exitCode, 0) << r.console;
    expectTextFileFrom("-");
    r = run({"--inspect", "-"}, kBinary);
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(r.console.rfind("-: 14 bytes\n000000  ff ff 54 41 4b 12 00   header, right\n", 0), 0u)
        << r.console;
    r = run({"--salvage", "-", "s.mac", "/B", "--quiet"}, kBinary);
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(readFile(dir.file("s.mac")), kBinary);
    r = run({"-", "-", "/B"}, text);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.console, kBinary);
    // --textconv writes the text to standard output, for a diff to show.
    r = run({"--textconv", "m.mac"});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.console, "f1      CursorUp\n\n");

    // A text far longer than a pipe holds at once arrives in many reads, every one of them kept.
    std::string padded;
    while (padded.size() < (std::size_t{256} << 10))
        padded += "* a comment line to pad the text\r\n";
    r = run({"-", "-", "/B"}, padded + text);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.console, kBinary);

    // Redirected from and to files, which the standard handles then are: made of Unix
    // descriptors by wine, and opened by name by the Windows command shell.
    writeFile(dir.file("m.txt"), text);
    for (bool windowsShell : {false, true}) {
        std::remove(dir.file("r.mac").c_str());
        RunResult shell = runShell(windowsShell, [](const std::string& olvx) {
            return olvx + " - r.txt /T < m.mac && " + olvx +
                   " --inspect - < m.mac > inspected && " + olvx + " - - /B < m.txt > r.mac";
        });
        EXPECT_EQ(shell.exitCode, 0) << windowsShell << shell.console << shell.errors;
        EXPECT_NE(readFile(dir.file("r.txt")).find("f1"), std::string::npos) << windowsShell;
        EXPECT_EQ(readFile(dir.file("inspected")).rfind("-: 14 bytes\n", 0), 0u) << windowsShell;
        EXPECT_EQ(readFile(dir.file("r.mac")), kBinary) << windowsShell;
    }
}

TEST_F(WindowsProgram, RedirectedStreamsAreComparedWithTheOtherFileAndKeepItsKind) {
    // A run that would read and write one file, or replace a file of the other kind behind
    // standard output, is refused and the file keeps every byte. (Wine cannot tell the volume
    // of a handle it made of a Unix descriptor, so the redirections are made by the Windows
    // command shell.)
    writeFile(dir.file("m.txt"), "f1 CursorUp\r\n");
    writeFile(dir.file("notes.txt"), "my notes, not macros\r\n");
    const std::string same = "Input file and output file are the same.";
    struct Case {
        const char* command;  ///< after the program's name
        const char* file;     ///< the file that must keep its bytes
        std::string message;
    } cases[] = {
        {"m.mac - /B /A- < m.mac", "m.mac", same},
        {"- m.txt /T /A- < m.txt", "m.txt", same},
        {"m.mac - /T >> m.mac", "m.mac", same},
        {"m.mac - /T >> self.mac", "self.mac", "Output file - is not a text macro file"},
        {"- m.txt /B /A- >> notes.txt", "notes.txt", "Output file - is not a binary macro file"},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("self.mac"), kBinary);
        const std::string before = readFile(dir.file(c.file));
        RunResult r =
            runShell(true, [&](const std::string& olvx) { return olvx + " " + c.command; });
        EXPECT_EQ(r.exitCode, 1) << c.command << r.console;
        // The console is on standard error where standard output carries the data.
        EXPECT_NE((r.console + r.errors).find("OLVX Error:  " + c.message), std::string::npos)
            << c.command << r.console << r.errors;
        EXPECT_EQ(readFile(dir.file(c.file)), before) << c.command;
    }
}

/// A second Windows process that holds a file open for reading (windows/hold_file.cpp).
class FileHolder {
  public:
    FileHolder(const std::string& share, const std::string& path) {
        std::string program = windowsProgramPath();
        program = program.substr(0, program.find_last_of('/') + 1) + "hold_file.exe";
        available_ = access(program.c_str(), R_OK) == 0;
        if (!available_) return;
        std::vector<std::string> command = programCommand();
        command.back() = program;
        command.push_back(share);
        command.push_back(windowsName(path));
        std::vector<char*> argv;
        for (auto& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            available_ = false;
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        // Wait until the holder has the file open.
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos && readable() && read(output_, &c, 1) == 1)
            line += c;
        opened_ = line == "open\n";
        if (!opened_) status_ = line;
    }

    /// Lets the holder go; returns what it read through its handle.
    std::string release() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        std::string content;
        char buffer[4096];
        for (ssize_t n; readable() && (n = read(output_, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<std::size_t>(n));
        close(output_);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            // Its output has ended; give it a moment to exit, then end it.
            for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
        return content;
    }

    ~FileHolder() {
        if (pid_ > 0) release();
    }

    bool available() const { return available_; }
    bool opened() const { return opened_; }
    const std::string& status() const { return status_; }

  private:
    /// Waits for output of the holder; a holder silent for 20 seconds is taken as gone.
    bool readable() const {
        pollfd fd = {output_, POLLIN, 0};
        return poll(&fd, 1, 20000) > 0;
    }

    bool available_ = false;
    bool opened_ = false;
    std::string status_;
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
};

/// What a run that replaces `name` while another process reads it may leave: the new file
/// in place and a successful run, or a clean failure that keeps every byte of the old file.
/// Never a mix, a cut file or a temporary file left behind.
void expectReplacedOrKept(const TempDir& dir, const RunResult& r, const std::string& name,
                          const std::string& before, bool mayBeReplaced) {
    std::string after = readFile(dir.file(name));
    if (mayBeReplaced && r.exitCode == 0) {
        EXPECT_EQ(r.console, banner() + ".\r\n");
        EXPECT_NE(after, before);
    } else {
        EXPECT_EQ(r.exitCode, 1) << r.console;
        EXPECT_NE(r.console.find(".\r\nOLVX Error:  Error writing output file"), std::string::npos)
            << r.console;
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"m.mac", "m.txt"}));
}

TEST_F(WindowsProgram, ReplacingAFileThatAnotherProcessReads) {
    // A reader that lets others delete the file: Windows 10 replaces the file under it (the
    // reader goes on reading the old file through its handle); an older host, or wine, may
    // refuse, and the run then fails and keeps the old file.
    writeFile(dir.file("m.txt"), kOldText);
    {
        FileHolder holder("all", dir.file("m.txt"));
        if (!holder.available()) GTEST_SKIP() << "hold_file.exe is not beside olvx.exe";
        ASSERT_TRUE(holder.opened()) << holder.status();
        RunResult r = run({"m.mac", "m.txt", "/T", "/A-"});
        expectReplacedOrKept(dir, r, "m.txt", kOldText, true);
        if (r.exitCode == 0) expectTextFileFrom(windowsName(dir.file("m.mac")));
        std::string seen = holder.release();
        EXPECT_TRUE(seen == kOldText || seen == readFile(dir.file("m.txt"))) << seen;
    }

    // A reader that shares the file for reading alone: the file may not be replaced, so the
    // run fails and the file keeps every byte it had.
    writeFile(dir.file("m.txt"), kOldText);
    {
        FileHolder holder("read", dir.file("m.txt"));
        ASSERT_TRUE(holder.opened()) << holder.status();
        RunResult r = run({"m.mac", "m.txt", "/T", "/A-"});
        expectReplacedOrKept(dir, r, "m.txt", kOldText, false);
        EXPECT_EQ(holder.release(), kOldText);
    }

    // The binary output run replaces its file the same way.
    writeFile(dir.file("m.txt"), "f2 CursorDown\r\n");
    for (const char* share : {"all", "read"}) {
        FileHolder holder(share, dir.file("m.mac"));
        ASSERT_TRUE(holder.opened()) << holder.status();
        RunResult r = run({"m.mac", "m.txt", "/B", "/A-"});
        expectReplacedOrKept(dir, r, "m.mac", kBinary, share == std::string("all"));
        if (r.exitCode == 0) {
            EXPECT_EQ(readFile(dir.file("m.mac")),
                      kHeader + bytes({0x01, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x03}));
            writeFile(dir.file("m.mac"), kBinary);
        }
        holder.release();
    }
}

}  // namespace
}  // namespace olvx::e2e
