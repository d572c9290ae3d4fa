// End-to-end tests of the long options and of '-' as a file name: the built olvx run as a shell
// user runs it, with standard output and standard error captured apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"
#include "reliability/macro_generator.h"
#include "vocab/code_page_437.h"

namespace olvx::e2e {
namespace {

/// Standard output (console), standard error (errors) and the exit code of a run.
using Outcome = RunResult;

/// olvx with the arguments (under OLVX_E2E_WRAPPER when set).
Outcome olvx(const std::vector<std::string>& args, const std::string& input = "",
             const std::string& directory = "") {
    // The wrapper's words go first, so that the wrapper starts olvx. When there is no wrapper, the
    // binary is the first word. The arguments stay separate words and meet no shell, so a name
    // such as `a"b.txt` needs no quoting here.
    std::vector<std::string> command = wrapperCommand();
    command.push_back(OLVX_BINARY);
    command.insert(command.end(), args.begin(), args.end());
    return runProcess(command, {input, directory, {}});
}

/// A shell command line in `directory`, where $OLVX runs olvx (with the wrapper's words).
Outcome shell(const std::string& script, const std::string& directory) {
    // The words are joined with spaces, and the scripts write $OLVX without quotes, so that the
    // shell splits it into words again. A wrapper word or binary path must therefore hold no
    // space, and no single quote either, since the assignment stands in single quotes.
    std::string olvxCommand;
    for (const std::string& word : wrapperCommand()) olvxCommand += word + " ";
    olvxCommand += OLVX_BINARY;
    // The exit code is that of the script's last command. In a pipeline that is the last program,
    // so a failure of an earlier olvx shows only in what it wrote.
    return runProcess({"/bin/sh", "-c", "OLVX='" + olvxCommand + "'; " + script},
                      {"", directory, {}});
}

const std::string kHeader = kMacroFileHeader;

/// The lines of a text, without their line breaks.
std::vector<std::string> linesOf(const std::string& text) {
    // A line break ends a line and does not start another: "a\n" gives one line, "\r\na\n" gives
    // an empty line and "a", and an empty text gives none. Tests that count lines depend on this.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break still counts as a line. `start` then goes one past the
        // size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // One carriage return is taken off, so that CR LF and LF texts give the same lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The usage text with LF line breaks, as --help and the long-option errors show it.
std::string usageWithLf() {
    // usage() begins with a line break. linesOf turns that into an empty first line, which comes
    // back as a single "\n", so one character is cut and not the two of CR LF.
    std::string text;
    for (const std::string& line : linesOf(usage())) text += line + "\n";
    return text.substr(1);  // without the empty line the console puts first
}

/// Text with these warnings at known places: (1,15) an unknown command, (2,8) a string that
/// is not closed; and an error at (3,17).
const std::string kFaultyText =
    "f1 CursorDown Bogus\r\n"
    "   \"abc\r\n"
    "f2 isCurrChar \"ab\"\r\n";
// These are the first two lines of kFaultyText, so the warnings stand at the same places, (1,15)
// and (2,8). Without the third line there is no error, and a run exits with 0 unless --werror is
// given.
const std::string kWarningsOnly =
    "f1 CursorDown Bogus\r\n"
    "   \"abc\r\n";
// The two macros give the two progress dots that the tests expect in `banner() + "..\r\n"`. The
// text has a jump forward to `done` and one back to `again`, and it compiles without a message.
const std::string kGoodText =
    "* Two macros\r\n"
    "f1 BegLine \"Hi\" #13 CursorDown 3\r\n"
    "f2 again: isCurrChar 'x' JTrue done CursorRight Jump again\r\n"
    "   done: EndLine\r\n";

/// The binary macro file that `text` compiles to, by the plain file form.
std::string compiled(const std::string& text) {
    // The work is done in a directory of its own, so that the caller's directory gains no files
    // and its listing can be compared exactly. No a.mac exists there, so there is no output file
    // to ask about.
    TempDir dir;
    writeFile(dir.file("a.txt"), text);
    Outcome r = olvx({dir.file("a.mac"), dir.file("a.txt"), "/B"});
    EXPECT_EQ(r.exitCode, 0) << r.console;
    return readFile(dir.file("a.mac"));
}

// --help, --version, unknown options ---------------------------------------------------------

TEST(LongOptionsHelp, UsageThenEverySwitchAndLongOptionOnStandardOutput) {
    Outcome r = olvx({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "");
    // With position 0, rfind can match only at the start, so this checks that the output begins
    // with the usage text.
    ASSERT_EQ(r.console.rfind(usageWithLf(), 0), 0u) << r.console;
    for (const char* item : {"/W<n>",
                             "(default 80)",
                             "/I<n>",
                             "(default 9)",
                             "/E<n>",
                             "(default 20)",
                             "/C",
                             "/Q",
                             "/M",
                             "/U",
                             "/B",
                             "/T",
                             "/A",
                             "/H",
                             "/?",
                             "--help",
                             "--version",
                             "--quiet",
                             "--check",
                             "--werror",
                             "--diagnostics=gnu|json",
                             "--utf8",
                             "--eol=lf",
                             "--list-commands",
                             "--list-keys",
                             "--lock-wait=<s>"})
        EXPECT_NE(r.console.find(item), std::string::npos) << item;
    // The help text ends its lines with LF alone, unlike the console, so that it suits shell
    // tools.
    EXPECT_EQ(r.console.find('\r'), std::string::npos);
    EXPECT_EQ(r.console.find("Olvan Macro Program"), std::string::npos) << "no banner";
    // Whatever else stands on the command line, nothing is asked or converted.
    TempDir dir;
    writeFile(dir.file("a.mac"), kHeader);
    // --help comes last here, after a complete /T command with an input file that exists. The
    // output must still be the help text alone, and the check below shows that a.txt was not
    // written.
    EXPECT_EQ(olvx({"a.mac", "a.txt", "/T", "--help"}, "", dir.path()).console, r.console);
    EXPECT_FALSE(fileExists(dir.file("a.txt")));
}

TEST(LongOptionsHelp, PipedIntoGrep) {
    TempDir dir;
    // The -e is needed because the pattern begins with hyphens and grep would otherwise take it
    // for an option. The exit code is grep's, which is 0 when a line matches.
    Outcome r = shell("$OLVX --help | grep -e '--werror'", dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("--werror"), std::string::npos);
    EXPECT_EQ(linesOf(r.console).size(), 1u);
}

TEST(LongOptionsVersion, ProjectVersionAndBannerVersionNothingAsked) {
    // The first list names its type in full because the compiler cannot deduce an element type
    // from bare braces. The second shows that neither --quiet nor a file name changes the answer.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--version"}, {"--quiet", "--version", "a.mac"}}) {
        // The input line would answer a question for a file name. The exact comparison of the
        // console below shows that no such question is put.
        Outcome r = olvx(args, "a.mac\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.console, "olvx 3.0.0\nOlvan Macro Program v3.00B\n");
    }
}

TEST(LongOptionsErrors, UnknownOptionNamesTheWordThenUsageExitOne) {
    // An unknown option is quoted as the whole word, value included, while a bad value is quoted
    // alone beside its option. `--Help` shows that case matters. The numbers -1 and 86401 lie just
    // outside the range from 0 to 86400.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "olvx: unrecognized option '--bogus'"},
        {{"a.mac", "--bogus=x", "/T"}, "olvx: unrecognized option '--bogus=x'"},
        {{"--Help"}, "olvx: unrecognized option '--Help'"},
        {{"--eol=cr"}, "olvx: invalid argument 'cr' for '--eol' (valid: 'lf', 'crlf')"},
        {{"--diagnostics"}, "olvx: option '--diagnostics' requires an argument"},
        {{"--quiet=1"}, "olvx: option '--quiet' doesn't allow an argument"},
        {{"--lock-wait=x"},
         "olvx: invalid argument 'x' for '--lock-wait' (valid: seconds from 0 to 86400)"},
        {{"--lock-wait=86401"},
         "olvx: invalid argument '86401' for '--lock-wait' (valid: seconds from 0 to 86400)"},
        {{"--lock-wait=-1"},
         "olvx: invalid argument '-1' for '--lock-wait' (valid: seconds from 0 to 86400)"},
        {{"--lock-wait"}, "olvx: option '--lock-wait' requires an argument"},
    };
    for (const Case& c : cases) {
        Outcome r = olvx(c.args, "x\n");
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_EQ(r.console, "") << c.message;
        // The message and the usage text both go to standard error with LF line breaks, and
        // standard output stays empty, so a pipe that reads olvx gets nothing.
        EXPECT_EQ(r.errors, c.message + "\n" + usageWithLf()) << c.message;
    }
}

TEST(LongOptionsErrors, AfterDoubleHyphenALongOptionIsAFileName) {
    TempDir dir;
    writeFile(dir.file("a.mac"), kHeader + record(59, "\x03"));
    // The switches stand before the double hyphen. The word after it is the second file name, so
    // the text is written to a file called `--bogus`.
    Outcome r = olvx({"/T", "/A-", "a.mac", "--", "--bogus"}, "", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(r.console, banner() + ".\r\n");
    EXPECT_TRUE(fileExists(dir.file("--bogus")));
}

TEST(LongOptionsErrors, SlashSwitchesKeepTheirMessage) {
    Outcome r = olvx({"--quiet", "/X"});
    // Quiet: the message ends its own line, and no empty line comes before it.
    EXPECT_EQ(r.console, "OLVX Error:  Unrecognized command switch 'X'\a\r\n" + usage());
    // A bad slash switch is reported on standard output, with the bell and the usage text in its
    // CR LF form. A bad long option goes to standard error instead, but both exit with 1.
    EXPECT_EQ(r.exitCode, 1);
}

// --list-commands, --list-keys -----------------------------------------------------------------

TEST(LongOptionsLists, EveryCommandAndEveryKeyOneALine) {
    Outcome commands = olvx({"--list-commands"});
    EXPECT_EQ(commands.exitCode, 0);
    EXPECT_EQ(commands.errors, "");
    std::vector<std::string> lines = linesOf(commands.console);
    // The count is exact, so a command added to the list or dropped from it fails here until the
    // number is changed. The key count below works the same way.
    EXPECT_EQ(lines.size(), 196u);
    bool found = false;
    for (const std::string& line : lines) found |= line.find("CursorDown") != std::string::npos;
    EXPECT_TRUE(found);

    Outcome keys = olvx({"--list-keys"});
    EXPECT_EQ(keys.exitCode, 0);
    EXPECT_EQ(linesOf(keys.console).size(), 193u);
    EXPECT_NE(keys.console.find("f1"), std::string::npos);
}

// --quiet ------------------------------------------------------------------------------------

TEST(LongOptionsQuiet, NoBannerNoDotsNoFinalLineBreakSameFile) {
    TempDir dir;
    writeFile(dir.file("a.mac"), compiled(kGoodText));
    Outcome loud = olvx({"a.mac", "loud.txt", "/T"}, "", dir.path());
    Outcome quiet = olvx({"--quiet", "a.mac", "quiet.txt", "/T"}, "", dir.path());
    // One dot stands for each of the two macros. With --quiet the banner, the dots and the final
    // line break all go, which leaves the console empty.
    EXPECT_EQ(loud.console, banner() + "..\r\n");
    EXPECT_EQ(quiet.console, "");
    EXPECT_EQ(quiet.errors, "");
    EXPECT_EQ(quiet.exitCode, 0);
    std::string loudText = readFile(dir.file("loud.txt"));
    std::string quietText = readFile(dir.file("quiet.txt"));
    // The header comment names the binary file, the same for both.
    EXPECT_EQ(quietText, loudText);
}

TEST(LongOptionsQuiet, EachMessageOnAnEndedLineOfItsOwnPromptsAsBefore) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kWarningsOnly);
    Outcome r = olvx({"--quiet", "a.mac", "a.txt", "/B"}, "", dir.path());
    // Without --quiet a message begins with a line break and leaves its own line open. Here it is
    // the other way round. The unknown word is echoed in lower case, although the text has
    // `Bogus`.
    EXPECT_EQ(r.console,
              "OLVX Warning (1,15):  Unknown command <bogus> skipped.\r\n"
              "OLVX Warning (2,8):  Quoted string not closed at end of line.\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // With no file names olvx asks for one, even when quiet, and the prompt keeps the line break
    // before it. The empty answer ends the run with exit code 0.
    Outcome asked = olvx({"--quiet"}, "\n");
    EXPECT_EQ(asked.console, "\r\nEnter Olvan 'binary' macro filename: \r\n");
    EXPECT_EQ(asked.exitCode, 0);
}

// --diagnostics ------------------------------------------------------------------------------

TEST(LongOptionsDiagnostics, GnuLinesCarryFileLineAndColumnOnStandardError) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kFaultyText);
    Outcome console = olvx({"a.mac", "a.txt", "/B"}, "", dir.path());
    // This run has an output name of its own, so that it cannot meet a file from the run before
    // and ask about it.
    Outcome gnu = olvx({"--diagnostics=gnu", "b.mac", "a.txt", "/B"}, "", dir.path());
    EXPECT_EQ(gnu.errors,
              "a.txt:1:15: warning: Unknown command <bogus> skipped.\n"
              "a.txt:2:8: warning: Quoted string not closed at end of line.\n"
              "a.txt:3:17: error: Quoted string after isCurrChar can only be a single letter.\n");
    EXPECT_EQ(gnu.exitCode, 1);
    EXPECT_EQ(console.exitCode, 1);
    // The console is the same, less the messages.
    EXPECT_EQ(gnu.console, banner() + "..\r\n");
    // The bell belongs to the console form of an error. It must appear on neither stream here,
    // because programs read the GNU lines.
    EXPECT_EQ(gnu.console.find('\a'), std::string::npos);
    EXPECT_EQ(gnu.errors.find('\a'), std::string::npos);
}

TEST(LongOptionsDiagnostics, GnuFileIsTheNameAsGivenAndNoPositionNamesTheProgram) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kWarningsOnly);
    Outcome r =
        olvx({"--diagnostics=gnu", "/E0", dir.file("a.mac"), "./a.txt", "/B"}, "", dir.path());
    // With /E0 the first warning already passes the limit, so the one at (2,8) is not reported.
    // The cancelling message has no position and so begins with the program's name, while the
    // input keeps the `./` it was given.
    EXPECT_EQ(r.errors,
              "./a.txt:1:15: warning: Unknown command <bogus> skipped.\n"
              "olvx: error: Too many errors.  Cancelling!\n");
    // This message has no position either. Inside its text the file appears with its full path,
    // although the command line gave only `x.txt`.
    Outcome missing = olvx({"--diagnostics=gnu", "a.mac", "x.txt", "/B"}, "", dir.path());
    EXPECT_EQ(missing.errors,
              "olvx: error: Input file " + dir.file("x.txt") + " does not exist.\n");
    EXPECT_EQ(missing.exitCode, 1);
}

TEST(LongOptionsDiagnostics, TextOutputWarningsNameTheTextFile) {
    TempDir dir;
    // 0xCA is 202, the op-code the warning names, and it follows an op-code that is known.
    writeFile(dir.file("a.mac"), kHeader + record(59, bytes({0x03, 0xCA})));
    Outcome r = olvx({"--diagnostics=gnu", "a.mac", "out.txt", "/T"}, "", dir.path());
    // The line and column are places in the text that olvx writes, so the message names out.txt
    // and not the binary input.
    EXPECT_EQ(r.errors,
              "out.txt:4:30: warning: Unsupported op-code <202> in binary macro input.\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(LongOptionsDiagnostics, EachLineBeginsALineWhereTheConsoleSharesTheStream) {
    TempDir dir;
    // The first record has the unknown op-code and the second is good, so one dot comes before the
    // message and one after it.
    writeFile(dir.file("w.mac"), kHeader + record(59, bytes({0x03, 0xCA})) + record(60, "\x05"));
    // The console's progress dot stands before the message on the one stream.
    Outcome merged = shell("$OLVX --diagnostics=gnu w.mac - /T 2>&1 >/dev/null", dir.path());
    // The shell applies redirections from left to right: standard error goes to the captured
    // stream first, and only then is standard output, with the macro text, thrown away. What is
    // captured is thus standard error, where the console and the diagnostics meet because the text
    // goes to `-`.
    EXPECT_EQ(merged.console, banner() +
                                  ".\n-:4:30: warning: Unsupported op-code <202> in binary "
                                  "macro input.\n.\r\n");
    Outcome both = shell("$OLVX --diagnostics=gnu w.mac a.txt /T 2>&1", dir.path());
    // The dot leaves its line open, so a line break must come before the message. Without it the
    // line would begin with `.a.txt:4:30`, and a tool would read a wrong file name.
    EXPECT_EQ(both.console, banner() +
                                ".\na.txt:4:30: warning: Unsupported op-code <202> in "
                                "binary macro input.\n.\r\n");
    // Apart, neither stream gets a line break of the other's.
    Outcome apart = olvx({"--diagnostics=gnu", "w.mac", "b.txt", "/T"}, "", dir.path());
    EXPECT_EQ(apart.console, banner() + "..\r\n");
    EXPECT_EQ(apart.errors,
              "b.txt:4:30: warning: Unsupported op-code <202> in binary macro input.\n");
}

TEST(LongOptionsDiagnostics, JsonOneObjectALine) {
    TempDir dir;
    // The quote in the file name must come out as `\"` in each JSON line, or the string would end
    // too early.
    writeFile(dir.file("a\"b.txt"), kFaultyText);
    Outcome r = olvx({"--diagnostics=json", "a.mac", "a\"b.txt", "/B"}, "", dir.path());
    // endColumn is the column after the last character meant: `Bogus` fills 15 to 19 and gives 20,
    // and the single letter at 17 gives 18. The string that is not closed points at a place with
    // no width, so both its columns are 8.
    EXPECT_EQ(
        r.errors,
        "{\"file\":\"a\\\"b.txt\",\"line\":1,\"column\":15,\"severity\":\"warning\","
        "\"message\":\"Unknown command <bogus> skipped.\",\"code\":\"unknown-command\","
        "\"endColumn\":20}\n"
        "{\"file\":\"a\\\"b.txt\",\"line\":2,\"column\":8,\"severity\":\"warning\","
        "\"message\":\"Quoted string not closed at end of line.\",\"code\":\"unclosed-string\","
        "\"endColumn\":8}\n"
        "{\"file\":\"a\\\"b.txt\",\"line\":3,\"column\":17,\"severity\":\"error\","
        "\"message\":\"Quoted string after isCurrChar can only be a single letter.\","
        "\"code\":\"iscurrchar-not-single\",\"endColumn\":18}\n");
    EXPECT_EQ(r.exitCode, 1);
}

// --check, --werror --------------------------------------------------------------------------

TEST(LongOptionsCheck, BinaryOutputReportsEveryMessageAndWritesNothing) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kFaultyText);
    Outcome run = olvx({"a.mac", "a.txt", "/B"}, "", dir.path());
    // Whatever the first run left is removed, so that the listing below shows only what the
    // --check run wrote.
    std::remove(dir.file("a.mac").c_str());
    Outcome check = olvx({"--check", "a.mac", "a.txt", "/B"}, "", dir.path());
    EXPECT_EQ(check.console, run.console);
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"a.txt"});

    writeFile(dir.file("ok.txt"), kGoodText);
    // Neither /B nor /T is given. ok.txt is there and ok.mac is not, so the direction follows from
    // the files, and --check must not change that.
    Outcome good = olvx({"--check", "ok.mac", "ok.txt"}, "", dir.path());
    EXPECT_EQ(good.console, banner() + "..\r\n");
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.txt", "ok.txt"}));
}

TEST(LongOptionsCheck, ExistingOutputIsNeitherAskedAboutNorTouched) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    const std::string old = kHeader + record(59, "\x03");
    writeFile(dir.file("a.mac"), old);
    // Write permission is taken away to show that --check does not need it for the output file.
    chmod(dir.file("a.mac").c_str(), 0444);
    // The `y` would answer the append question. The console below holds no question, so the answer
    // is not used.
    Outcome r = olvx({"--check", "a.mac", "a.txt", "/B"}, "y\n", dir.path());
    EXPECT_EQ(r.console, banner() + "..\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(dir.file("a.mac")), old);
    // The listing also shows that no temporary file stays behind.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.mac", "a.txt"}));
}

TEST(LongOptionsCheck, TextOutputLaysOutAndWritesNothing) {
    TempDir dir;
    writeFile(dir.file("a.mac"), kHeader + record(59, bytes({0x03, 0xCA})) + record(60, "\x05"));
    Outcome r = olvx({"--check", "a.mac", "a.txt", "/T"}, "", dir.path());
    // The warning's own full stop is followed by the dot of the second record, which gives the two
    // dots before the final line break.
    EXPECT_EQ(r.console, banner() +
                             ".\r\nOLVX Warning (4,30):  Unsupported op-code <202> in binary macro "
                             "input..\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"a.mac"});

    writeFile(dir.file("bad.mac"), "not a macro file");
    Outcome bad = olvx({"--check", "bad.mac", "b.txt", "/T"}, "", dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.console.find("is not a valid Olvan binary macro file."), std::string::npos);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.mac", "bad.mac"}));
}

TEST(LongOptionsCheck, WerrorMakesAWarningFailWithTheSameMessages) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kWarningsOnly);
    Outcome check = olvx({"--check", "a.mac", "a.txt", "/B"}, "", dir.path());
    Outcome strict = olvx({"--check", "--werror", "a.mac", "a.txt", "/B"}, "", dir.path());
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(strict.exitCode, 1);
    // --werror changes the exit code alone. The warnings are still called warnings and keep their
    // places.
    EXPECT_EQ(strict.console, check.console);
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"a.txt"});

    // Without --check a warning that fails the run leaves no file, and an old one as it was,
    // in both directions; the messages are the same.
    Outcome plain = olvx({"a.mac", "a.txt", "/B"}, "", dir.path());
    Outcome werror = olvx({"--werror", "b.mac", "a.txt", "/B"}, "", dir.path());
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(werror.exitCode, 1);
    EXPECT_EQ(werror.console, plain.console);
    EXPECT_FALSE(fileExists(dir.file("b.mac")));
    writeFile(dir.file("b.mac"), kHeader);
    // b.mac now exists, and /A- settles the append question in advance, so the run gets as far as
    // the warning that makes it fail.
    EXPECT_EQ(olvx({"--werror", "b.mac", "a.txt", "/B", "/A-"}, "", dir.path()).exitCode, 1);
    EXPECT_EQ(readFile(dir.file("b.mac")), kHeader);
    // A binary macro file whose text has a warning: an opcode above the table.
    writeFile(dir.file("odd.mac"), kHeader + record(59, bytes({0x03, 0xCA})));
    for (const char* append : {"/A-", "/A"}) {
        // The old text is written again for each switch, so that the second round does not depend
        // on what the first one left.
        writeFile(dir.file("odd.txt"), "* old\r\n");
        Outcome text = olvx({"--werror", "odd.mac", "odd.txt", "/T", append}, "", dir.path());
        EXPECT_EQ(text.exitCode, 1) << append << text.console;
        EXPECT_EQ(readFile(dir.file("odd.txt")), "* old\r\n") << append;
    }

    writeFile(dir.file("ok.txt"), kGoodText);
    EXPECT_EQ(olvx({"--check", "--werror", "ok.mac", "ok.txt"}, "", dir.path()).exitCode, 0);
}

// '-' as a file name -------------------------------------------------------------------------

TEST(LongOptionsStdio, PipedTextInGivesTheSameBinaryAsTheFileForm) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    const std::string expected = compiled(kGoodText);
    // The first `-` is the binary output and the second is the text input. The shell, not olvx,
    // opens a.mac, and since olvx ends the pipeline, the exit code is its own.
    Outcome r = shell("cat a.txt | $OLVX - - /B > a.mac", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(dir.file("a.mac")), expected);
    // The console went to standard error.
    EXPECT_EQ(r.errors, banner() + "..\r\n");
    EXPECT_EQ(r.console, "");
}

TEST(LongOptionsStdio, TextToStandardOutputIsTheFileAndRoundTripsThroughAPipe) {
    TempDir dir;
    const std::string binary = compiled(kGoodText);
    writeFile(dir.file("a.mac"), binary);
    Outcome file = olvx({"a.mac", "a.txt", "/T"}, "", dir.path());
    Outcome piped = olvx({"a.mac", "-", "/T"}, "", dir.path());
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.console, readFile(dir.file("a.txt")));
    // When the text takes standard output, the console moves to standard error unchanged, so that
    // the two cannot mix.
    EXPECT_EQ(piped.errors, file.console);
    EXPECT_FALSE(fileExists(dir.file("-")));

    // Only the first run writes its data to standard output, so only its console goes to standard
    // error. The second run reads `-` but writes to a file, and its console stays on standard
    // output.
    Outcome round = shell("$OLVX a.mac - /T | $OLVX b.mac - /B", dir.path());
    EXPECT_EQ(round.exitCode, 0) << round.console;
    EXPECT_EQ(readFile(dir.file("b.mac")), binary);
    EXPECT_EQ(round.console, banner() + "..\r\n");
    EXPECT_EQ(round.errors, banner() + "..\r\n") << "the first run's console";
}

TEST(LongOptionsStdio, BinaryFromStandardInput) {
    TempDir dir;
    const std::string binary = compiled(kGoodText);
    writeFile(dir.file("a.mac"), binary);
    // The `&&` lets the second run start only if the first succeeds. Both runs read the binary
    // file as `-`, so the header comment that names it is the same and the two texts can be
    // compared whole.
    Outcome r = shell("$OLVX - a.txt /T < a.mac && $OLVX - - /T < a.mac > b.txt", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.console << r.errors;
    const std::string text = readFile(dir.file("a.txt"));
    EXPECT_NE(text.find("BegLine"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("b.txt")), text);
}

TEST(LongOptionsStdio, DashIsNeverAskedAbout) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    // Both sides are there; the append question would read the data.
    Outcome r = shell("$OLVX - - /B < a.txt > a.mac", dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // The console is on standard error here because the binary file takes standard output, so a
    // question would appear there.
    EXPECT_EQ(r.errors.find("Append"), std::string::npos);

    Outcome append = shell("$OLVX - - /B /A < a.txt > b.mac", dir.path());
    EXPECT_EQ(append.exitCode, 1);
    EXPECT_NE(append.errors.find("OLVX Error:  Cannot append to standard output.\a"),
              std::string::npos)
        << append.errors;
    // The shell creates b.mac for the redirection before olvx starts. The file therefore exists,
    // and being empty shows that olvx wrote nothing to it.
    EXPECT_EQ(readFile(dir.file("b.mac")), "");
}

TEST(LongOptionsStdio, APromptThatWouldReadTheDataIsAnError) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    // This file has to exist, because the append question comes up only for an output file that is
    // already there.
    writeFile(dir.file("old.mac"), compiled(kGoodText));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        // the text file's name would be asked while the binary file is read from standard input
        {{"-", "/T"}, "Standard input is the input file; no answer can be read."},
        // the append question for an existing output file
        {{"old.mac", "-", "/B"}, "Standard input is the input file; no answer can be read."},
        // the direction question: either file may be standard input
        {{"old.mac", "-"}, "Give /B or /T when a file name is '-'."},
    };
    for (const Case& c : cases) {
        // The macro text is on standard input. If olvx asked a question, it would take the first
        // line as the answer and lose it from the data.
        Outcome r = olvx(c.args, kGoodText, dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.console.find("OLVX Error:  " + c.message + "\a"), std::string::npos)
            << r.console;
        EXPECT_EQ(r.console.find("Enter"), std::string::npos) << r.console;
        EXPECT_EQ(r.console.find("(Y/N)"), std::string::npos) << r.console;
    }
    EXPECT_EQ(readFile(dir.file("old.mac")), compiled(kGoodText));
}

TEST(LongOptionsStdio, NameAskedWhileStandardInputIsFreeConsoleOnStandardError) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    // Here `-` is the binary output, so standard input carries no data and can answer the question
    // for the text file's name.
    Outcome r = olvx({"-", "/B"}, "a.txt\n", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.console, compiled(kGoodText));
    // The prompt must go to standard error too, or it would end up inside the binary file on
    // standard output.
    EXPECT_EQ(r.errors, banner() + "\r\nEnter 'text' macro filename: \r\n..\r\n");
}

TEST(LongOptionsStdio, InputLongerThanAMacroFileIsRefused) {
    TempDir dir;
    // The x at the end makes the input one byte longer than the 4096 bytes given to the second
    // run, which are accepted. The two runs thus pin the limit from both sides.
    const std::string big = kHeader + record(59, std::string(4089 - 6, '\x03')) + "x";
    Outcome tooLong = olvx({"-", "a.txt", "/T"}, big, dir.path());
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_EQ(tooLong.console,
              banner() + "\r\nOLVX Error:  - is not a valid Olvan binary macro file.\a\r\n");
    EXPECT_FALSE(fileExists(dir.file("a.txt")));
    Outcome fits = olvx({"-", "b.txt", "/T"}, big.substr(0, 4096), dir.path());
    EXPECT_EQ(fits.exitCode, 0) << fits.console;
}

TEST(LongOptionsStdio, DirectionFollowsFromTheFileThatIsNotThere) {
    TempDir dir;
    writeFile(dir.file("a.txt"), kGoodText);
    // new.mac does not exist, so it can only be the output, and `-` must be the text input. With a
    // binary file that exists, the same form is refused and /B or /T is demanded.
    Outcome r = shell("$OLVX new.mac - < a.txt", dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(readFile(dir.file("new.mac")), compiled(kGoodText));
}

// --utf8 -------------------------------------------------------------------------------------

/// The characters of `utf8` as code page 437 bytes (every character must be in the code page).
std::string toCodePage437(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        Utf8Char ch = decodeUtf8(std::string_view(utf8).substr(i));
        // The checks are EXPECT and not ASSERT because an ASSERT may stand only in a function that
        // returns void. The loop therefore goes on after a failure, and `?` takes the place of a
        // character without a byte.
        EXPECT_TRUE(ch.valid) << "offset " << i;
        auto byte = codePage437Byte(ch.codePoint);
        EXPECT_TRUE(byte.has_value()) << "offset " << i;
        out += static_cast<char>(byte.value_or('?'));
        // A step of at least one byte keeps the loop from standing still if a decoded length is 0.
        i += std::max<std::size_t>(ch.length, 1);
    }
    return out;
}

TEST(LongOptionsUtf8, TextOutputWritesGlyphsCountsCharactersAndCompilesBack) {
    TempDir dir;
    // The literal is split after \xE1 because the `e` that follows is a hex digit and would be
    // read as part of the escape.
    std::string body = literals(
        "caf\x82 \xB0\xB1\xB2 Stra\xE1"
        "e \x7F");
    body += bytes({0xC8, 0x82});  // isCurrChar with the operand 0x82
    // Sixty characters do not fit the width of 40 set below, so the string has to be broken across
    // lines. In UTF-8 each of them takes three bytes, which shows whether widths count bytes or
    // characters.
    body += literals(std::string(60, '\xC4'));
    const std::string binary = kHeader + record(59, body);
    writeFile(dir.file("a.mac"), binary);

    Outcome plain = olvx({"a.mac", "plain.txt", "/T", "/W40", "/C"}, "", dir.path());
    Outcome utf8 = olvx({"--utf8", "a.mac", "utf8.txt", "/T", "/W40", "/C"}, "", dir.path());
    EXPECT_EQ(utf8.exitCode, 0);
    EXPECT_EQ(utf8.console, plain.console);
    const std::string text = readFile(dir.file("utf8.txt"));
    for (const char* glyph : {"\"café ░▒▓ Straße \"", "\"⌂\" isCurrChar \"é\"", "\"────"})
        EXPECT_NE(text.find(glyph), std::string::npos) << glyph << "\n" << text;
    // The same layout, character for character: the widths count characters, not bytes.
    EXPECT_EQ(toCodePage437(text), readFile(dir.file("plain.txt")));
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with("*")) continue;  // the header comment names the file
        std::size_t characters = 0;
        // A UTF-8 continuation byte has the form 10xxxxxx. Leaving those out counts each character
        // once: é is C3 A9, and only C3 counts.
        for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
        EXPECT_LE(characters, 40u) << line;
    }

    Outcome back = olvx({"--utf8", "b.mac", "utf8.txt", "/B"}, "", dir.path());
    EXPECT_EQ(back.exitCode, 0) << back.console;
    EXPECT_EQ(readFile(dir.file("b.mac")), binary);
}

TEST(LongOptionsUtf8, TextInputBecomesCodePageBytesAndSkipsTheByteOrderMark) {
    const std::string utf8Text =
        "\xEF\xBB\xBF"
        "f1 \"é░ß\" isCurrChar '⌂' \"½\"\n";
    // This is the same line in code page bytes: é is 82, ░ is B0, ß is E1, ⌂ is 7F and ½ is AB. It
    // is compiled without --utf8 and must give the same file.
    const std::string cp437Text = "f1 \"\x82\xB0\xE1\" isCurrChar '\x7F' \"\xAB\"\n";
    TempDir dir;
    writeFile(dir.file("u.txt"), utf8Text);
    Outcome r = olvx({"--utf8", "u.mac", "u.txt", "/B"}, "", dir.path());
    // The single dot is for the one macro. No warning follows, so the byte order mark is skipped
    // silently and not reported as an unknown character.
    EXPECT_EQ(r.console, banner() + ".\r\n");
    EXPECT_EQ(readFile(dir.file("u.mac")), compiled(cp437Text));
}

TEST(LongOptionsUtf8, CharacterOutsideTheCodePageIsLeftOutWithAWarning) {
    TempDir dir;
    writeFile(dir.file("u.txt"), "f1 \"a€b\"\n   \"x\x82y\" \"\xF0\x9F\x98\x80\"\n");
    Outcome r = olvx({"--utf8", "u.mac", "u.txt", "/B"}, "", dir.path());
    EXPECT_EQ(r.console, banner() +
                             ".\r\nOLVX Warning (1,6):  Character U+20AC is not in code page 437--"
                             "left out."
                             "\r\nOLVX Warning (2,6):  Invalid UTF-8 <82>--left out."
                             "\r\nOLVX Warning (2,11):  Character U+1F600 is not in code page 437--"
                             "left out.\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // The rest of each string is kept. The string that held only the last character becomes empty
    // and adds nothing to the record.
    EXPECT_EQ(readFile(dir.file("u.mac")), compiled("f1 \"ab\"\n   \"xy\"\n"));
}

TEST(LongOptionsUtf8, WhatIsNoCodePageCharacterIsNamedWhereItStands) {
    // Columns count the bytes of the line. In `'éa'` é fills 16 and 17, so the letter too many is
    // at 18. In `'€'` the three bytes fill 25 to 27, and the error stands at the closing quote,
    // 28. A sequence cut short, such as E2 82, gives one warning, but ED A0 80, which would encode
    // a surrogate, gives one for each byte.
    struct Case {
        std::string line;
        std::string console;
        int exitCode;
        std::string body;  ///< the text, without --utf8, that gives the same record
    } cases[] = {
        {"f1 \"a\xE2\x82\"", "\r\nOLVX Warning (1,6):  Invalid UTF-8 <E2 82>--left out.", 0,
         "f1 \"a\""},
        {"f1 \"\xE2\x82x\xC3\"",
         "\r\nOLVX Warning (1,5):  Invalid UTF-8 <E2 82>--left out."
         "\r\nOLVX Warning (1,8):  Invalid UTF-8 <C3>--left out.",
         0, "f1 \"x\""},
        {"f1 \"\xED\xA0\x80\"",
         "\r\nOLVX Warning (1,5):  Invalid UTF-8 <ED>--left out."
         "\r\nOLVX Warning (1,6):  Invalid UTF-8 <A0>--left out."
         "\r\nOLVX Warning (1,7):  Invalid UTF-8 <80>--left out.",
         0, "f1 \"\""},
        {"f1 isCurrChar \"é\" \"Ω\"", "", 0, "f1 isCurrChar \"\x82\" \"\xEA\""},
        {"f1 CursorUp isCurrChar '€'",
         "\r\nOLVX Warning (1,25):  Character U+20AC is not in code page 437--left out."
         "\r\nOLVX Error (1,28):  Quoted string after isCurrChar can only be a single letter.\a",
         1, ""},
        {"f1 isCurrChar 'éa'",
         "\r\nOLVX Error (1,18):  Quoted string after isCurrChar can only be a single letter.\a", 1,
         ""},
    };
    for (const Case& c : cases) {
        // Each case has its own directory, so that no u.mac from an earlier case raises the append
        // question.
        TempDir dir;
        writeFile(dir.file("u.txt"), c.line + "\r\n");
        Outcome r = olvx({"--utf8", "u.mac", "u.txt", "/B"}, "", dir.path());
        EXPECT_EQ(r.console, banner() + "." + c.console + "\r\n") << c.line;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.line;
        // An empty body marks the cases that end in an error, where there is no record to compare.
        if (!c.body.empty()) {
            EXPECT_EQ(readFile(dir.file("u.mac")), compiled(c.body)) << c.line;
        }
    }
}

TEST(LongOptionsUtf8, GeneratedFilesRoundTripInEveryLayout) {
    const std::vector<std::vector<std::string>> layouts = {
        {}, {"/W29", "/I5", "/C", "/U", "/M-", "/Q-"}, {"/W1000", "/I1"}, {"/W3", "/I1"}};
    // /W1000 works as /W333 with --utf8, so that every line's bytes fit the compiler's line.
    for (std::uint32_t seed : {3u, 77u, 2024u}) {
        for (std::size_t l = 0; l < layouts.size(); ++l) {
            // The generator starts again from the same seed for each layout, so a failure can be
            // repeated from the seed and layout number in its message.
            reliability::Random random(seed);
            reliability::Layout layout;  // what the generator keeps out of long lines
            // Only the /W1000 layout tells the generator about long lines. The others keep 80
            // here, even where the switch asks for 29 or 3.
            layout.width = l == 2 ? 1000 : 80;
            layout.doubleQuotes = l != 1;
            reliability::GeneratorOptions options;
            // The files are compared byte for byte at the end, so the generated one must hold
            // nothing that the way through text and back would change.
            options.modelledChanges = false;
            options.fileSize = reliability::kMaxFileSize;
            const std::string binary =
                reliability::buildMacroFile(reliability::randomMacroFile(random, layout, options));
            TempDir dir;
            writeFile(dir.file("in.mac"), binary);
            std::vector<std::string> args = {"--utf8", "in.mac", "t.txt", "/T"};
            args.insert(args.end(), layouts[l].begin(), layouts[l].end());
            // This is an ASSERT because without t.txt the way back has nothing to compile.
            ASSERT_EQ(olvx(args, "", dir.path()).exitCode, 0);
            Outcome back = olvx({"--utf8", "out.mac", "t.txt", "/B"}, "", dir.path());
            EXPECT_EQ(back.exitCode, 0) << back.console;
            // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole
            // binary files, as EXPECT_EQ would.
            EXPECT_TRUE(readFile(dir.file("out.mac")) == binary)
                << "seed " << seed << " layout " << l;
        }
    }
}

// --eol --------------------------------------------------------------------------------------

TEST(LongOptionsEol, LfLineBreaksAndTheSameRecordsBack) {
    TempDir dir;
    const std::string binary = compiled(kGoodText);
    writeFile(dir.file("a.mac"), binary);
    olvx({"a.mac", "crlf.txt", "/T"}, "", dir.path());
    Outcome r = olvx({"--eol=lf", "a.mac", "lf.txt", "/T"}, "", dir.path());
    EXPECT_EQ(r.exitCode, 0);
    std::string expected = readFile(dir.file("crlf.txt"));
    // Each CR LF of the first text becomes LF, which must give the second text exactly. The option
    // may thus change nothing but the line ends, not even where a line is broken.
    for (std::size_t p; (p = expected.find("\r\n")) != std::string::npos;)
        expected.replace(p, 2, "\n");
    EXPECT_EQ(readFile(dir.file("lf.txt")), expected);
    EXPECT_EQ(r.console, banner() + "..\r\n") << "the console keeps CR LF";
    // The compiler gets no --eol here: it takes LF line ends as they are and gives back the same
    // bytes.
    olvx({"b.mac", "lf.txt", "/B"}, "", dir.path());
    EXPECT_EQ(readFile(dir.file("b.mac")), binary);
}

}  // namespace
}  // namespace olvx::e2e
