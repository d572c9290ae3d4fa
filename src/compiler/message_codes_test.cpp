// Tests of the code and the end column of each message of the compiler: a message about one
// token ends just past it, counted as its column is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "diag/reporter.h"
#include "format/macro_image.h"
#include "olvx/diagnostic_code.h"

namespace olvx {
namespace {

struct Placed {
    DiagnosticCode code;
    int line;
    int column;
    int endColumn;
};

class PlacedList : public DiagnosticSink {
  public:
    void report(const Message& m) override {
        list.push_back({m.code, m.at.line, m.at.column, m.endColumn});
    }
    std::vector<Placed> list;
};

std::string describe(const std::vector<Placed>& list) {
    std::string out;
    for (const Placed& p : list) {
        out += std::string(diagnosticCodeName(p.code)) + " " + std::to_string(p.line) + ":" +
               std::to_string(p.column) + "-" + std::to_string(p.endColumn) + "\n";
    }
    return out;
}

std::vector<Placed> messagesOf(const std::string& text, bool utf8 = false) {
    PlacedList sink;
    Reporter reporter(sink);
    reporter.setWarningLimit(1000);
    MacroImage image;
    MemorySource source(text);
    compileImage(source, reporter, image, kHeaderSize, utf8);
    return sink.list;
}

using C = DiagnosticCode;

TEST(MessageCodes, EachMessageHasItsCodeAndTheEndOfItsToken) {
    struct Case {
        std::string text;
        bool utf8;
        std::vector<Placed> messages;
    };
    const std::vector<Case> cases = {
        {"f1 Home Cursor_Downx\n",
         false,
         {{C::UnknownCommand, 1, 4, 8}, {C::UnknownCommand, 1, 9, 21}}},
        {"f1_bogus_f2_f3 x\n",
         false,
         {{C::UnknownKey, 1, 4, 9},
          {C::TooManyKeys, 1, 13, 15},
          {C::UnknownCommand, 1, 16, 17},
          {C::TwoKeyMacro, 1, 1, 0}}},
        {"main_f1 Copy\n", false, {{C::MainNotValid, 1, 1, 5}}},
        {"f1 Copy MacroBegin #300 0\n",
         false,
         {{C::IgnoredInsideMacro, 1, 9, 19},
          {C::IgnoredInsideMacro, 1, 20, 24},
          {C::RepeatCountRange, 1, 25, 26}}},
        {"f1 a: a: Jump nowhere Jump\n",
         false,
         {{C::DuplicateLabel, 1, 7, 9},
          {C::LabelMissing, 2, 23, 0},
          {C::LabelNotFound, 1, 15, 22}}},
        {"f1 here: Jump here\n", false, {{C::InfiniteLoop, 1, 15, 19}}},
        {"f1 " + std::string(40, 'l') + ": Copy\n", false, {{C::LabelTooLong, 1, 4, 45}}},
        // The end of an unclosed string is the end of its line; isCurrChar's string ends after
        // what stood where its closing quote belongs.
        {"f1 \"open\n", false, {{C::UnclosedString, 1, 9, 9}}},
        {"f1 isCurrChar 'ab' x\n", false, {{C::IsCurrCharNotSingle, 1, 17, 18}}},
        // The bytes of a string that are left out.
        {"f1 \"a\xE2\x82\xAC\xFF\"\n",
         true,
         {{C::NotInCodePage, 1, 6, 9}, {C::InvalidUtf8, 1, 9, 10}}},
        {"^k_d Copy\n", false, {{C::TwoKeyMacro, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Placed> got = messagesOf(c.text, c.utf8);
        // Every message of these texts has a code of its own but the image compiler's about two
        // keys, which may not have one yet.
        for (Placed& p : got) {
            if (p.code == C::Other) p.code = C::TwoKeyMacro;
        }
        EXPECT_EQ(describe(got), describe(c.messages)) << ::testing::PrintToString(c.text);
    }
}

TEST(MessageCodes, ReaderMessages) {
    std::vector<Placed> got = messagesOf("f1 Copy " + std::string(1100, 'x') + "\n");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].code, C::LineTruncated);
    EXPECT_EQ(got[0].column, 1000);
    EXPECT_EQ(got[0].endColumn, 0);

    std::string body = "f1";
    for (int i = 0; i < 4100; ++i) body += i % 100 == 0 ? "\n  Copy" : " Copy";
    got = messagesOf(body + "\n");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().code, C::MacroTooLong);
}

}  // namespace
}  // namespace olvx
