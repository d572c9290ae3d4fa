// The prompts and the checks of both files before a run, as a user meets them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/olvx_runner.h"

namespace olvx::e2e {
namespace {

// Runs the program in a temporary directory, feeds the typed answers through standard input, and
// compares the console text, the exit code and the files left behind. Expected consoles are put
// together from the banner, the prompt constants and the error text, so a missing, extra or
// reordered question fails an exact comparison. The tests cover naming the files, choosing the
// direction and choosing whether to append, with each choice given either as an argument or as an
// answer.
const std::string kEmptyBinary = macroFile({});
// The prompts end in a space and hold no line break; the expected consoles add "\r\n" after each
// one.
const std::string kBinaryPrompt = "Enter Olvan 'binary' macro filename: ";
const std::string kTextPrompt = "Enter 'text' macro filename: ";
const std::string kModePrompt = "Output 'binary' or 'text' (B/T) : ";
const std::string kAppendPrompt = "Append output to existing file (Y/N) : ";

// GoogleTest builds a new fixture for each test, so a test starts with an empty directory and must
// write the files it needs.
struct PromptsTest : ::testing::Test {
    TempDir dir;
    // Relative names in args are looked up in dir. With the default empty input, a question meets
    // end of input at once instead of waiting.
    RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
        return runOlvx(args, {input, dir.path(), {}});
    }
};

TEST_F(PromptsTest, NeitherFileExistsShowsTheUsage) {
    RunResult r = run({"a.mac", "a.txt"});
    EXPECT_EQ(r.console, banner() + error("Neither file exists.") + "\r\n" + usage() + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
    // The refused run must not have created either of the named files.
    EXPECT_TRUE(listDirectory(dir.path()).empty());
}

TEST_F(PromptsTest, TwoNamesOfOneFileAreTheSame) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("m.mac"), dir.file("link.mac"));
    std::filesystem::create_hard_link(dir.file("m.mac"), dir.file("hard.mac"));
    // Comparing the names as text would catch only the first. The dotted and absolute forms need
    // the path resolved, link.mac needs the link followed, and hard.mac has a path of its own, so
    // only the identity of the file on disk gives it away.
    const std::vector<std::string> secondNames = {"m.mac",           "./m.mac",  "sub/../m.mac",
                                                  dir.file("m.mac"), "link.mac", "hard.mac",
                                                  "sub//..//./m.mac"};
    for (const std::string& second : secondNames) {
        RunResult r = run({"m.mac", second, "/T"});
        EXPECT_EQ(r.console, banner() + error("Input file and output file are the same.") + "\r\n" +
                                 usage() + "\r\n")
            << second;
        EXPECT_EQ(r.exitCode, 1);
    }
    // Had one spelling slipped through, /T would have written text over the macro file it was
    // reading.
    EXPECT_EQ(readFile(dir.file("m.mac")), kEmptyBinary);
}

TEST_F(PromptsTest, DirectionIsInferredFromTheFileThatExists) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    // Neither /B nor /T is given: m.mac exists and new.txt does not, so the binary file is the
    // input. /A- settles the append question in advance.
    RunResult r = run({"m.mac", "new.txt", "/A-"});
    EXPECT_EQ(r.console, banner() + "\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fileExists(dir.file("new.txt")));
}

TEST_F(PromptsTest, ModeQuestionIsAskedAgainUntilBOrT) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    writeFile(dir.file("m.txt"), "old text");
    // "x" is refused and brings the mode question back, "Bt" answers it, and "y" is left for the
    // append question. The length compared next is the line break after the banner (2) plus two
    // prompts with their own breaks; what compiling "old text" reports later is not pinned down.
    RunResult r = run({"m.mac", "m.txt"},
                      "x\n"
                      "Bt\n"
                      "y\n");
    // "Bt" begins with B: the binary direction, text to binary, appended to the binary file.
    EXPECT_EQ(r.console.substr(0, banner().size() + 2 + 2 * (kModePrompt.size() + 2)),
              banner() + "\r\n" + kModePrompt + "\r\n" + kModePrompt + "\r\n");
    EXPECT_NE(r.console.find(kAppendPrompt + "\r\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("m.txt")), "old text");
}

TEST_F(PromptsTest, EmptyAnswersCancelWithoutAMessage) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    writeFile(dir.file("m.txt"), "old text");
    // End of input ("") and an empty line ("\n") cancel alike, at whichever question is open. In
    // the last case "t" answers the mode question and the empty line then cancels at the append
    // question.
    struct Case {
        std::vector<std::string> args;
        std::string input, console;
    } cases[] = {
        {{}, "", banner() + "\r\n" + kBinaryPrompt + "\r\n\r\n"},
        {{"m.mac"}, "\n", banner() + "\r\n" + kTextPrompt + "\r\n\r\n"},
        {{}, "m.mac\n", banner() + "\r\n" + kBinaryPrompt + "\r\n" + kTextPrompt + "\r\n\r\n"},
        {{"m.mac", "m.txt"}, "", banner() + "\r\n" + kModePrompt + "\r\n\r\n"},
        {{"m.mac", "m.txt", "/T"}, "", banner() + "\r\n" + kAppendPrompt + "\r\n\r\n"},
        {{"m.mac", "m.txt"},
         "t\n\n",
         banner() + "\r\n" + kModePrompt + "\r\n" + kAppendPrompt + "\r\n\r\n"},
    };
    // The cases share the two files, so the reads after the loop show a write made by any of them.
    for (const Case& c : cases) {
        RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.console, c.console) << ::testing::PrintToString(c.args) << c.input;
        EXPECT_EQ(r.exitCode, 0);
    }
    EXPECT_EQ(readFile(dir.file("m.txt")), "old text");
    EXPECT_EQ(readFile(dir.file("m.mac")), kEmptyBinary);
}

TEST_F(PromptsTest, AppendQuestionTakesOnlyAFirstLetterYOrN) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    writeFile(dir.file("m.txt"), "old text");
    // The first character alone decides: a space and "m" are both refused, then the "y" of "yes"
    // is taken, which makes three prompts. Unlike in a typed file name, a leading blank is not
    // skipped.
    RunResult r = run({"m.mac", "m.txt", "/T"},
                      " y\n"
                      "maybe\n"
                      "yes\n");
    EXPECT_EQ(r.console, banner() + "\r\n" + kAppendPrompt + "\r\n" + kAppendPrompt + "\r\n" +
                             kAppendPrompt + "\r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // Appending the macros of a file that holds none leaves the text as it was.
    EXPECT_EQ(readFile(dir.file("m.txt")), "old text");
}

TEST_F(PromptsTest, AppendSwitchOrFourthWordAsksNothing) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    writeFile(dir.file("m.txt"), "old text");
    // The first element spells out its type because the element type of the list cannot be deduced
    // from nested braces alone.
    for (std::vector<std::string> args : {std::vector<std::string>{"m.mac", "m.txt", "/T", "/A"},
                                          {"m.mac", "m.txt", "t", "y"},
                                          {"m.mac", "m.txt", "t", "Y"}}) {
        RunResult r = run(args);
        EXPECT_EQ(r.console, banner() + "\r\n") << ::testing::PrintToString(args);
        EXPECT_EQ(readFile(dir.file("m.txt")), "old text");
    }
}

TEST_F(PromptsTest, MissingInputIsReportedByItsResolvedName) {
    writeFile(dir.file("m.txt"), "f1 CursorDown\n");
    // "sub" does not exist here, yet the message must show the name with "sub/.." already folded
    // away.
    RunResult r = run({"sub/../gone.mac", "m.txt", "/T", "/A-"});
    EXPECT_EQ(r.console,
              banner() + error("Input file " + dir.file("gone.mac") + " does not exist.") + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(dir.file("m.txt")), "f1 CursorDown\n");
    EXPECT_FALSE(fileExists(dir.file("gone.mac")));
}

TEST_F(PromptsTest, ReadOnlyOutputIsRefusedBeforeTheAppendQuestion) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    writeFile(dir.file("m.txt"), "old text");
    RunOptions options{"", dir.path(), {}};
    // Permission bits do not stop root from writing, so each kind of user needs its own way to
    // make the output unwritable.
    if (geteuid() == 0) {
        // Root may write any file: run as an unprivileged user, who may read but not write.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    } else {
        ASSERT_EQ(chmod(dir.file("m.txt").c_str(), 0444), 0);
    }
    // No append switch is given, so a check made too late would show the append prompt before the
    // error and fail the exact comparison.
    RunResult r = runOlvx({"m.mac", "m.txt", "/T"}, options);
    EXPECT_EQ(r.console,
              banner() + error("Output file " + dir.file("m.txt") + " is Read Only!") + "\r\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(dir.file("m.txt")), "old text");
}

TEST_F(PromptsTest, TypedNameCountsUpToItsFirstBlank) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    // The leading space and tab are skipped and the name stops at the next blank, giving "m.mac";
    // the second answer gives "new.txt".
    RunResult r = run({"/T", "/A-"},
                      "  \tm.mac and more\n"
                      "new.txt tail\n");
    EXPECT_EQ(r.console, banner() + "\r\n" + kBinaryPrompt + "\r\n" + kTextPrompt + "\r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fileExists(dir.file("new.txt")));
    EXPECT_FALSE(fileExists(dir.file("new.txt tail")));
}

TEST_F(PromptsTest, AnAnswerEndsAtItsFirstNulByte) {
    writeFile(dir.file("m.mac"), kEmptyBinary);
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal; without it the string would already end at the
    // NUL and the program would never receive the rest.
    RunResult r = run({"/T", "/A-"}, "m.mac\0junk\n"s + "new.txt\0tail\n"s);
    EXPECT_EQ(r.console, banner() + "\r\n" + kBinaryPrompt + "\r\n" + kTextPrompt + "\r\n\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"m.mac", "new.txt"}));

    // A letter too: "y" before a NUL is the answer; after one it is none, which ends the run
    // without a second question.
    struct Case {
        std::string answer;
        bool replaced;  ///< the text file got the header of a new one
    };
    // "y" appends nothing from the empty macro file, so the text stays; "n" replaces it; a leading
    // NUL makes the answer empty, which cancels. The console is the same for all three, so only
    // the file's content tells them apart.
    const Case cases[] = {{"y\0n\n"s, false}, {"n\0y\n"s, true}, {"\0y\n"s, false}};
    for (const Case& c : cases) {
        // Written afresh each round, since the "n" case replaces it.
        writeFile(dir.file("m.txt"), "old text");
        r = run({"m.mac", "m.txt", "/T"}, c.answer);
        EXPECT_EQ(r.console, banner() + "\r\n" + kAppendPrompt + "\r\n\r\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(readFile(dir.file("m.txt")) != "old text", c.replaced) << r.console;
    }
}

TEST_F(PromptsTest, AnswerOfBlanksNamesEveryFileOfTheDirectory) {
    // "*" in an empty directory matches nothing: neither file exists.
    RunResult r = run({"/B"},
                      "   \n"
                      "x.txt\n");
    EXPECT_EQ(r.console, banner() + "\r\n" + kBinaryPrompt + "\r\n" + kTextPrompt + "\r\n" +
                             error("Neither file exists.") + "\r\n" + usage() + "\r\n");
    // With a file there, "*" exists, and is the same name on both sides.
    writeFile(dir.file("any"), "x");
    // A blank line is not an empty one: it stands for "*" here, where an empty line would have
    // cancelled the run.
    r = run({"/B"},
            " \n"
            " \n");
    EXPECT_NE(r.console.find(error("Input file and output file are the same.")), std::string::npos);
}

TEST_F(PromptsTest, WildcardNameExistsWhenAFileMatches) {
    writeFile(dir.file("b.mac"), kEmptyBinary);
    // b.mac does not begin with "z" and t.txt is not written yet, so neither side exists.
    RunResult r = run({"z*.mac", "t.txt", "/T"});
    EXPECT_EQ(r.console, banner() + error("Neither file exists.") + "\r\n" + usage() + "\r\n");
    writeFile(dir.file("t.txt"), "text");
    r = run({"?.mac", "t.txt", "/B", "/A-"});
    // The pattern matched b.mac, so the binary file exists: no append question, no error from
    // the checks; the run then works on the name as given.
    EXPECT_EQ(r.console.find(kAppendPrompt), std::string::npos);
    EXPECT_EQ(r.console.find("does not exist"), std::string::npos);
}

TEST_F(PromptsTest, DirectoryNameStandsForItsFiles) {
    std::filesystem::create_directory(dir.file("d"));
    writeFile(dir.file("d/one"), "x");
    // The trailing slash makes no difference: both names stand for the files in d.
    RunResult r = run({"d", "d/", "/T"});
    EXPECT_EQ(r.console, banner() + error("Input file and output file are the same.") + "\r\n" +
                             usage() + "\r\n");
}

}  // namespace
}  // namespace olvx::e2e
