// writeTextFile: the records of a binary macro file written as a text macro file, with or
// without the header comment, into a sink that may fill up.
#include "textout/text_file_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/macro_bytes.h"
#include "textout/textout_test_support.h"

namespace olvx {
namespace {

using testing::literals;
using testing::macroFile;
using testing::record;
using testing::word;
using textout_test::MemoryTextSink;

/// One call of writeTextFile on `data`, with the messages in their console form.
struct Writing {
    Writing() { reporter.setPrefix("OLVX"); }
    void run(const std::string& data, const LayoutOptions& options = {},
             const TextFileStart& start = {false, "a.mac"}) {
        const std::vector<std::uint8_t> bytes(data.begin(), data.end());
        writeTextFile(bytes, options, start, reporter, sink);
    }
    MemoryTextSink sink;
    testing::ConsoleFormSink diagnostics;
    Reporter reporter{diagnostics};
};

const std::string kHeaderComment = "*\r\n* Converted by OLVX from: a.mac\r\n*\r\n";
/// f1 CursorDown, and f2 f3 typing "ab" (a body that begins with text shows MacroBegin).
const std::string kTwoMacros = macroFile({record(59, "\x03"), record(60, 61, literals("ab"))});

TEST(WriteTextFile, TheHeaderCommentThenEveryMacroInFileOrder) {
    Writing w;
    w.run(kTwoMacros);
    EXPECT_EQ(w.sink.text, kHeaderComment +
                               "f1      CursorDown\r\n\r\n"
                               "f2_f3   MacroBegin \"ab\"\r\n\r\n");
    EXPECT_EQ(w.diagnostics.text, "..");
    EXPECT_TRUE(w.reporter.runIsGood());
}

TEST(WriteTextFile, AFileOfNoRecordsIsTheHeaderCommentAlone) {
    Writing w;
    w.run(macroFile({}));
    EXPECT_EQ(w.sink.text, kHeaderComment);
    EXPECT_EQ(w.diagnostics.text, "");
}

TEST(WriteTextFile, TheHeaderCommentShowsControlCharactersOfTheNameAsQuestionMarks) {
    Writing w;
    w.run(macroFile({}), {}, {false, "evil\nf1 DelLine\x1b[2J\x7f.mac"});
    EXPECT_EQ(w.sink.text, "*\r\n* Converted by OLVX from: evil?f1 DelLine?[2J?.mac\r\n*\r\n");
}

TEST(WriteTextFile, AnAppendedTextHasNoHeaderAndCountsLinesFromItsFirst) {
    // A jump cut short is written with a warning at its place in the text.
    const std::string data = macroFile({record(59, "\x9E")});
    Writing fresh;
    fresh.run(data);
    Writing appended;
    appended.run(data, {}, {true, "a.mac"});
    EXPECT_EQ(fresh.sink.text, kHeaderComment + appended.sink.text);
    EXPECT_EQ(appended.sink.text.rfind("f1", 0), 0u) << appended.sink.text;
    ASSERT_NE(fresh.diagnostics.text.find("Warning (4,"), std::string::npos)
        << fresh.diagnostics.text;
    EXPECT_NE(appended.diagnostics.text.find("Warning (1,"), std::string::npos)
        << appended.diagnostics.text;
}

TEST(WriteTextFile, LfLineEndsReachTheHeaderCommentToo) {
    LayoutOptions options;
    options.lfLineEnds = true;
    Writing w;
    w.run(kTwoMacros, options);
    EXPECT_EQ(w.sink.text,
              "*\n* Converted by OLVX from: a.mac\n*\n"
              "f1      CursorDown\n\n"
              "f2_f3   MacroBegin \"ab\"\n\n");
}

TEST(WriteTextFile, AFullSinkStopsTheRunWithOneErrorWhereverItFills) {
    Writing whole;
    whole.run(kTwoMacros);
    for (std::size_t room = 0; room < whole.sink.text.size(); ++room) {
        Writing w;
        w.sink.room = room;
        w.run(kTwoMacros);
        EXPECT_FALSE(w.reporter.runIsGood()) << room;
        EXPECT_EQ(w.reporter.exitCode(), 1) << room;
        // Once the header comment is in, what the sink took is the start of the whole text.
        if (room >= kHeaderComment.size()) {
            EXPECT_EQ(whole.sink.text.rfind(w.sink.text, 0), 0u) << room;
        }
        const std::string& console = w.diagnostics.text;
        const std::string error = "\r\nOLVX Error:  Error writing output file\a";
        EXPECT_EQ(console.find(error), console.size() - error.size()) << room << console;
        EXPECT_EQ(console.find("OLVX Error"), console.rfind("OLVX Error")) << room << console;
    }
}

TEST(WriteTextFile, ARecordThatOverrunsTheDataEndsTheWalk) {
    // Data that did not pass the checks: the second record claims ten bytes, the data holds one.
    const std::string data =
        macroFile({record(59, "\x03")}) + word(10) + word(60) + word(0) + "\x06";
    Writing w;
    w.run(data);
    EXPECT_EQ(w.sink.text, kHeaderComment + "f1      CursorDown\r\n\r\n");
    EXPECT_TRUE(w.reporter.runIsGood());
}

}  // namespace
}  // namespace olvx
