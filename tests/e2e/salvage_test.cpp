// End-to-end tests of --inspect and --salvage: the built olvx on real files, its verdict
// against the text output run's, its listing and JSON, and the salvaged file written as
// safely as every output (kept kinds, a failed write that leaves the old file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/olvx_runner.h"
#include "e2e/safety_shell.h"
#include "reliability/damage.h"
#include "reliability/salvage_checks.h"

namespace olvx::e2e {
namespace {

using reliability::DamageKind;

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

/// The offset the listing's last line says the loader refuses the file at, or -1.
long refusedAt(const std::string& listing) {
    const std::string marker = "the loader refuses it at offset ";
    const std::size_t at = listing.rfind(marker);
    if (at == std::string::npos) return -1;
    return std::stol(listing.substr(at + marker.size(), 8), nullptr, 16);
}

TEST(Inspect, AgreesWithTheTextOutputRunOnGeneratedDamagedAndCorpusFiles) {
    TempDir dir;
    reliability::Random random(5);
    std::vector<std::vector<std::uint8_t>> files = reliability::filesAndDamagedCopies(random, 24);
    for (const char* target : {"text_output", "inspect"}) {
        const auto corpus = std::filesystem::path(OLVX_SOURCE_DIR) / "fuzz" / "corpus" / target;
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
            files.push_back(testing::byteList(readFile(entry.path().string())));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        writeFile(dir.file("in.mac"), asText(files[i]));
        RunResult listing = runOlvx({"--inspect", "in.mac"}, {"", dir.path(), {}});
        RunResult converted =
            runOlvx({"in.mac", "out.txt", "/T", "/A-", "--quiet"}, {"", dir.path(), {}});
        EXPECT_EQ(listing.exitCode, converted.exitCode) << "file " << i;
        EXPECT_EQ(refusedAt(listing.console), reliability::referenceLoaderBreak(files[i]))
            << "file " << i;
    }
}

TEST(Inspect, ListsTheHeaderRecordsItemsAndTheBreak) {
    TempDir dir;
    // f1: MacroBegin, InputCh 'a', Jump -4; then a record whose body runs past the end.
    writeFile(dir.file("a.mac"), macroFile({record(59, bytes({92, 40, 'a', 158, 0xFC, 0xFF}))}) +
                                     word(9) + word(60) + word(0) + bytes({3}));
    RunResult r = runOlvx({"--inspect", "a.mac"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console,
              "a.mac: 26 bytes\n"
              "000000  ff ff 54 41 4b 12 00   header, right\n"
              "000007  06 00 3b 00 00 00      record 1, body of 6 bytes, key f1 (59)\n"
              "00000d    5c                   MacroBegin\n"
              "00000e    28 61                InputCh 97 'a'\n"
              "000010    9e fc ff             Jump -4 to 00000d (item 1)\n"
              "000013                         break (record body): the body length 9 runs past "
              "the end of the data: 1 byte is left after the record's head\n"
              "a.mac: not a valid Olvan binary macro file; the loader refuses it at offset "
              "000013 (record body)\n");

    RunResult json = runOlvx({"--inspect", "a.mac", "--diagnostics=json"}, {"", dir.path(), {}});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.console.rfind("{\"file\":\"a.mac\",\"size\":26,\"valid\":false,", 0), 0u)
        << json.console;
    EXPECT_NE(json.console.find("{\"check\":\"record-body\",\"offset\":19,\"value\":9,"
                                "\"expectedLow\":0,\"expectedHigh\":1,"),
              std::string::npos)
        << json.console;
    EXPECT_NE(json.console.find("\"name\":\"Jump\",\"named\":true,\"operand\":\"jump\","
                                "\"complete\":true,\"jumpOffset\":-4,\"jumpTarget\":0,"
                                "\"jumpTargetOffset\":13,\"targetItem\":0}"),
              std::string::npos)
        << json.console;
    EXPECT_EQ(json.console.back(), '\n');

    // Standard input, named '-', is inspected as a file is.
    RunResult piped = runOlvx({"--inspect", "-"}, {readFile(dir.file("a.mac")), dir.path(), {}});
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.console.rfind("-: 26 bytes\n000000  ff ff 54 41 4b 12 00", 0), 0u)
        << piped.console;

    // A valid file, and one that cannot be read.
    writeFile(dir.file("b.mac"), macroFile({}));
    r = runOlvx({"--inspect", "b.mac"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("b.mac: a valid Olvan binary macro file of 0 records\n"),
              std::string::npos);
    r = runOlvx({"--inspect", "missing.mac"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, "");
}

TEST(Salvage, WritesTextThatCompilesBackToTheRecordsGotBack) {
    reliability::Random random(21);
    for (DamageKind kind : {DamageKind::Burst, DamageKind::Insertion, DamageKind::Truncation,
                            DamageKind::CrInserted}) {
        TempDir dir;
        std::vector<std::uint8_t> file;
        reliability::DamagedFile damaged;
        // A damaged copy that the loader refuses and that still holds records of one key.
        do {
            reliability::GeneratorOptions plain;
            plain.modelledChanges = false;
            reliability::Layout layout;
            const std::string built =
                reliability::buildMacroFile(reliability::randomMacroFile(random, layout, plain));
            file.assign(built.begin(), built.end());
            damaged = reliability::damageFile(random, file, kind);
        } while (reliability::referenceLoaderBreak(damaged.bytes) < 0 ||
                 salvage(damaged.bytes).records.size() < 2);
        writeFile(dir.file("bad.mac"), asText(damaged.bytes));
        RunResult r = runOlvx({"--salvage", "bad.mac", "got.txt"}, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 0) << r.console;
        EXPECT_NE(r.console.find("OLVX Warning:  "), std::string::npos) << r.console;
        const std::string text = readFile(dir.file("got.txt"));
        EXPECT_NE(text.find("* Offset "), std::string::npos);

        // /B writes the records as a valid binary macro file, which the text compiles back to.
        r = runOlvx({"--salvage", "bad.mac", "got.mac", "/B", "--quiet"}, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 0) << r.console;
        const std::vector<std::uint8_t> binary = testing::byteList(readFile(dir.file("got.mac")));
        EXPECT_EQ(binary, salvage(damaged.bytes).binary);
        EXPECT_EQ(reliability::referenceLoaderBreak(binary), -1);
        // Records of damaged bytes need not have a text form that compiles back to them byte
        // for byte (an opcode above 201, two keys); the text compiles, and its file is valid.
        r = runOlvx({"again.mac", "got.txt", "/B", "/A-", "--quiet"}, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 0) << r.console;
        EXPECT_EQ(
            reliability::referenceLoaderBreak(testing::byteList(readFile(dir.file("again.mac")))),
            -1)
            << reliability::damageName(kind);
    }
}

TEST(Salvage, AValidFileComesBackAsItselfAndAsTheTextOutputsMacros) {
    TempDir dir;
    const std::string file = macroFile({record(59, bytes({3, 4}))});
    writeFile(dir.file("a.mac"), file);
    RunResult r = runOlvx({"--salvage", "a.mac", "b.mac", "/B", "--quiet"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(readFile(dir.file("b.mac")), file);
    // From standard input to standard output, as '-' names them.
    r = runOlvx({"--salvage", "-", "-", "/B", "--quiet"}, {file, dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, file);
    r = runOlvx({"--salvage", "a.mac", "a.txt", "--quiet"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(dir.file("a.txt")),
              "*\r\n* Converted by OLVX from: " + programFileName(dir.file("a.mac")) +
                  "\r\n*\r\n* Offset 7 (0x7) in the damaged file: intact\r\n"
                  "f1      MacroBegin CursorDown CursorLeft\r\n\r\n");
}

TEST(Salvage, RefusesWhatItCannotDoAndWritesNothing) {
    TempDir dir;
    writeFile(dir.file("tiny.mac"), "abc");
    writeFile(dir.file("old.txt"), "old");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--salvage", "tiny.mac", "new.txt"}, "No macro could be got back from "},
        {{"--salvage", "tiny.mac", "old.txt", "/A"},
         "--salvage writes a new file; /A is not taken."},
        {{"--salvage", "tiny.mac"}, "--salvage needs the damaged file and the file to write."},
        {{"--salvage", "gone.mac", "old.txt"}, "Input file "},
    };
    for (const Case& c : cases) {
        RunResult r = runOlvx(c.args, {"", dir.path(), {}});
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.console.find("OLVX Error:  " + c.message), std::string::npos) << r.console;
        EXPECT_FALSE(fileExists(dir.file("new.txt")));
        EXPECT_EQ(readFile(dir.file("old.txt")), "old");
    }
}

TEST(Inspect, AnInputOfAnySizeIsReadInLittleMemory) {
    if (testingWindowsProgram()) GTEST_SKIP() << "a POSIX shell's memory limit";
    TempDir dir;
    // A whole record, then 200 MB of zero bytes through a pipe, to a program that may take no
    // more than 64 MB of memory.
    writeFile(dir.file("a.mac"), macroFile({record(59, bytes({3, 4}))}));
    // A sanitizer build does not start under such a limit: it then runs without one.
    const std::string limit = "ulimit -v 65536; ";
    const bool limitable =
        safety::runShell(limit + "exec " + safety::olvxCommand() + " '?'", dir.path()).code == 0;
    auto limited = [&](const std::string& arguments) {
        safety::runShell("{ cat a.mac; head -c 200000000 /dev/zero; } | (" +
                             (limitable ? limit : std::string()) + "exec " + safety::olvxCommand() +
                             " " + arguments + "); echo $? > rc",
                         dir.path(), dir.file("console"));
        return readFile(dir.file("console"));
    };
    std::string console = limited("--inspect -");
    EXPECT_EQ(readFile(dir.file("rc")), "1\n");
    EXPECT_EQ(console.substr(0, console.find('\n')),
              "-: 200000015 bytes; the first 1048576 are inspected");
    EXPECT_NE(console.find("the loader refuses it at offset 001000 (size)"), std::string::npos)
        << console;
    console = limited("--inspect - --diagnostics=json");
    EXPECT_NE(console.find("\"size\":200000015,\"inspected\":1048576,"), std::string::npos);

    // The salvage gets the record back and tells the bytes it did not search.
    console = limited("--salvage - got.txt");
    EXPECT_EQ(readFile(dir.file("rc")), "0\n") << console;
    EXPECT_NE(console.find("OLVX Warning:  Left out 198951439 bytes at offset 1048576 (0x100000): "
                           "past the first 1048576 bytes, which are all a salvage searches."),
              std::string::npos)
        << console;
    EXPECT_NE(readFile(dir.file("got.txt")).find("CursorDown"), std::string::npos);
}

TEST(Salvage, WritesItsOutputAsSafelyAsEveryRun) {
    TempDir dir;
    // A record whose body runs past the end of the data follows one whole record.
    const std::string damaged = macroFile({record(59, bytes({3, 4}))}) + bytes({40, 0, 60});
    writeFile(dir.file("bad.mac"), damaged);
    // Text is not written over a binary macro file, nor a binary over a text file.
    const std::string binary = macroFile({});
    writeFile(dir.file("keep.mac"), binary);
    writeFile(dir.file("keep.txt"), "f1 CursorDown\r\n");
    RunResult r = runOlvx({"--salvage", "bad.mac", "keep.mac"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.console.find("is not a text macro file; not replaced."), std::string::npos);
    EXPECT_EQ(readFile(dir.file("keep.mac")), binary);
    r = runOlvx({"--salvage", "bad.mac", "keep.txt", "/B"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.console.find("is not a binary macro file; not replaced."), std::string::npos);
    EXPECT_EQ(readFile(dir.file("keep.txt")), "f1 CursorDown\r\n");

    // A write that fails leaves the old file as it was and no temporary file.
    writeFile(dir.file("old.txt"), "old text\r\n");
    // The console goes through a pipe, which the file size limit does not bind.
    safety::runShell("{ (ulimit -f 0; exec " + safety::olvxCommand() +
                         " --salvage bad.mac old.txt); echo $? > rc; } | cat",
                     dir.path(), dir.file("console"));
    EXPECT_EQ(readFile(dir.file("rc")), "1\n");
    EXPECT_NE(readFile(dir.file("console")).find("Error writing output file"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("old.txt")), "old text\r\n");
    EXPECT_TRUE(temporariesIn(dir.path()).empty());

    // --check tells the same and writes nothing.
    r = runOlvx({"--salvage", "bad.mac", "none.txt", "--check"}, {"", dir.path(), {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("OLVX Warning:  Left out 3 bytes at offset 15 (0xf): a record that "
                             "runs past the end of the data."),
              std::string::npos)
        << r.console;
    EXPECT_FALSE(fileExists(dir.file("none.txt")));
}

}  // namespace
}  // namespace olvx::e2e
