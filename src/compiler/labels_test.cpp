// Labels and jumps: offsets forward and back, every message, the limits of
// 32 labels, 32 jumps and 32 significant characters.
#include "compiler/labels.h"

#include <gtest/gtest.h>

#include "compiler/compiler_test_support.h"
#include "support/item_line.h"

namespace olvx {
namespace {

using testing::bytes;
using testing::warning;

// One source text and what compiling it must give. The text may hold several definitions: only the
// first one's bytes are compared, while the console is compared for the whole text, so a message
// from a later definition must be listed too.
struct JumpCase {
    const char* name;
    std::string text;
    std::string body;     ///< of the first definition
    std::string console;  ///< dots and messages
};

// Each case gets a harness of its own, so no label, jump or console text carries over from the
// case before.
void expectJumps(std::initializer_list<JumpCase> cases) {
    for (const JumpCase& c : cases) {
        testing::SourceHarness h;
        auto all = h.compileAll(c.text);
        // Guards all[0] below. A fatal assertion returns from this helper, so the cases after it
        // in the list are not run.
        ASSERT_FALSE(all.empty()) << c.name;
        EXPECT_EQ(all[0].body, c.body) << c.name;
        EXPECT_EQ(h.console(), c.console) << c.name;
        // Label and jump messages are warnings: none of them may stop the run.
        EXPECT_TRUE(h.reporter.runIsGood()) << c.name;
    }
}

// An offset is the label's position less that of the jump's first offset byte, stored low byte
// first. In "back", top is 0 and the operand 2, giving -2, or FE FF. In "the worked example",
// again is 21 and its operand 28, giving -7, or F9 FF; done is 30 and its operand 24, giving 6.
TEST(Labels, OffsetsLeadForwardAndBack) {
    expectJumps({
        {"back", "f1 top: CursorDown Jump top\n", bytes({3, 158, 0xFE, 0xFF}), "."},
        {"forward to the end", "f1 Jump end CursorDown end:\n", bytes({158, 3, 0, 3}), "."},
        {"case is ignored", "f1 Jump There CursorUp there:\n", bytes({158, 3, 0, 6}), "."},
        {"a string between jump and label", "f1 Jump \"ab\" there there:\n",
         bytes({158, 6, 0, 40, 'a', 40, 'b'}), "."},
        {"& and a comment between jump and label",
         "f1 JFalse & * comment\n   there CursorUp there:\n", bytes({156, 3, 0, 6}), "."},
        {"whatever follows a jump is its label", "f1 Jump 12 CursorUp 12:\n", bytes({158, 3, 0, 6}),
         "."},
        {"a used label ending in ':'", "f1 Jump x: CursorUp x:\n", bytes({158, 3, 0, 6}), "."},
        // A word of 31 bytes is looked up folded, its label of 32 bytes with the ':' as written.
        {"names of 31 characters",
         "f1 Jump " + std::string(31, 'Q') + " CursorUp " + std::string(31, 'q') + ":\n",
         bytes({158, 3, 0, 6}), "."},
        {"names of 30 characters",
         "f1 Jump " + std::string(30, 'q') + " CursorUp " + std::string(30, 'Q') + ":\n",
         bytes({158, 3, 0, 6}), "."},
        {"underscores are part of the name", "f1 Jump My_Loop CursorUp my_loop: Jump myloop\n",
         bytes({158, 3, 0, 6, 158, 2, 0}),
         "." + warning(1, 40, "Label <myloop> not found--jump ignored.")},
        {"the worked example",
         "f9 MacroBegin BegLine \"Hi, \"\"you\"\"\" #13\n"
         "   again: isCurrChar 'x' JTrue done\n"
         "          CursorRight Jump again\n"
         "   done:  CursorDown 3\n",
         bytes({0x01, 0x28, 0x48, 0x28, 0x69, 0x28, 0x2C, 0x28, 0x20, 0x28, 0x22, 0x28,
                0x79, 0x28, 0x6F, 0x28, 0x75, 0x28, 0x22, 0x28, 0x0D, 0xC8, 0x78, 0x9D,
                0x06, 0x00, 0x05, 0x9E, 0xF9, 0xFF, 0x03, 0x9F, 0x28, 0x32, 0x2C}),
         "."},
    });
}

// An unresolved jump keeps 2, 0, which leads just past its own two offset bytes. Two kinds of case
// here do get an offset: a jump to its own opcode is written as -1 and warned about, and after a
// duplicate definition the first position counts, so a at 0 less operand 2 gives -2. The second a,
// at 1, would have given -1.
TEST(Labels, JumpsThatCannotBeResolvedKeepThePlaceholder) {
    expectJumps({
        {"to itself", "f1 top: Jump top\n", bytes({158, 0xFF, 0xFF}),
         "." + warning(1, 14, "Macro contains an infinite loop.")},
        {"JTrue and JFalse to themselves", "f1 a: JTrue a b: JFalse b\n",
         bytes({157, 0xFF, 0xFF, 156, 0xFF, 0xFF}),
         "." + warning(1, 13, "Macro contains an infinite loop.") +
             warning(1, 25, "Macro contains an infinite loop.")},
        {"a label never defined", "f1 Jump NoWhere CursorUp\n", bytes({158, 2, 0, 6}),
         "." + warning(1, 9, "Label <nowhere> not found--jump ignored.")},
        {"the last item of the file", "f1 CursorUp JTrue\n", bytes({6, 157, 2, 0}),
         "." + warning(2, 13, "Label missing--jump ignored.")},
        {"the last item before the next definition", "f1 JTrue\nf2 CursorUp\n", bytes({157, 2, 0}),
         "." + warning(2, 1, "Label missing--jump ignored.") + "."},
        {"labels belong to their own definition", "f1 Jump a\nf2 a: CursorUp\n", bytes({158, 2, 0}),
         "." + warning(1, 9, "Label <a> not found--jump ignored.") + "."},
        {"a second definition", "f1 a: CursorUp a: Jump a\n", bytes({6, 158, 0xFE, 0xFF}),
         "." + warning(1, 16, "Duplicate definition for label <a>.")},
    });
}

TEST(Labels, The33rdLabelIsIgnored) {
    testing::ItemLine line;
    // The names all differ, so each asks for an entry of its own, and l33 finds the table full.
    for (int i = 1; i <= 33; ++i) line.add("l" + std::to_string(i) + ":");
    line.add("CursorUp");
    line.add("Jump");
    line.add("l33");
    line.add("Jump");
    line.add("l32");
    testing::SourceHarness h;
    auto all = h.compileAll(line.text + "\n");
    ASSERT_EQ(all.size(), 1u);
    // l1 to l32 stand at 0; the jump to l33 gets no entry and keeps its placeholder.
    EXPECT_EQ(all[0].body, bytes({6, 158, 2, 0, 158, 0xFB, 0xFF}));
    // The full table is reported twice, at the definition of l33 (item 32, counted from 0) and at
    // its use (item 35). No "not found" message follows, because finishJumps goes through recorded
    // jumps only.
    EXPECT_EQ(h.console(), "." + warning(1, line.columns[32], "Too many labels--ignored.") +
                               warning(1, line.columns[35], "Too many labels--ignored."));
}

TEST(Labels, The33rdJumpIsIgnored) {
    testing::ItemLine line;
    for (int i = 0; i < 33; ++i) {
        line.add("Jump");
        // The 33rd jump has a label of its own, b, which is defined at the end; so the console
        // shows no "not found" message for it.
        line.add(i < 32 ? "a" : "b");
    }
    line.add("a:");
    line.add("b:");
    testing::SourceHarness h;
    auto all = h.compileAll(line.text + "\n");
    ASSERT_EQ(all.size(), 1u);
    std::string expected;
    for (int i = 0; i < 32; ++i) {
        // The 33 jumps take 99 bytes and labels take none, so a stands at 99. Offsets run from 98
        // for the first jump down to 5 for the 32nd, and the high byte stays 0.
        int offset = 99 - (3 * i + 1);  // from the operand to the label after the last jump
        expected += bytes({158, offset, 0});
    }
    // The real distance to b would also be 99 - 97 = 2, so these bytes look the same either way;
    // the warning below is what shows the drop.
    expected += bytes({158, 2, 0});
    EXPECT_EQ(all[0].body, expected);
    EXPECT_EQ(h.console(), "." + warning(1, line.columns[65], "Too many jumps--ignored."));
}

// All three spellings must end as the same 32 letters. The label stands at 0 and the operands at 2
// and 5, hence -2 and -5. The last name has exactly 32 characters and draws no warning.
TEST(Labels, OnlyTheFirst32CharactersCount) {
    std::string name(32, 'L');
    testing::ItemLine line;
    line.add(name + "12345678:");
    line.add("CursorUp");
    line.add("Jump");
    line.add(name + "abcdefgh");
    line.add("Jump");
    line.add(name);
    testing::SourceHarness h;
    auto all = h.compileAll(line.text + "\n");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].body, bytes({6, 158, 0xFE, 0xFF, 158, 0xFB, 0xFF}));
    std::string cut = "Only first 32 characters are significant in labels.";
    EXPECT_EQ(h.console(),
              "." + warning(1, line.columns[0], cut) + warning(1, line.columns[3], cut));
}

// Calls the table functions directly, with positions and bodies made by hand. The test framework
// builds a new fixture for each test, so both tables start empty.
class LabelTableTest : public testing::SourceTest {
  protected:
    static constexpr Position kHere{1, 1};
    LabelTable labels;
    JumpTable jumps;
};

// Only one ':' is dropped, and before the length is measured: 32 characters and a ':' pass
// silently, while 33 and a ':' are cut with a warning.
TEST_F(LabelTableTest, NamesAreNormalised) {
    struct Case {
        std::string name;
        std::string normal;
    } cases[] = {{"ABC:", "abc"},
                 {"abc::", "abc:"},
                 {":", ""},
                 {"A_b9", "a_b9"},
                 {std::string(32, 'X') + ":", std::string(32, 'x')}};
    for (const Case& c : cases)
        EXPECT_EQ(normalizeLabelName(reporter, kHere, c.name).view(), c.normal);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(normalizeLabelName(reporter, kHere, std::string(33, 'a') + ":").view(),
              std::string(32, 'a'));
    EXPECT_EQ(console(), warning(1, 1, "Only first 32 characters are significant in labels."));
}

TEST_F(LabelTableTest, UseThenDefinitionSetsThePosition) {
    EXPECT_EQ(enterLabel(reporter, kHere, labels, "x", kUndefinedLabel), 0);
    EXPECT_EQ(enterLabel(reporter, kHere, labels, "y:", 4), 1);
    // Folds to x and fills in the entry that the use made; a position still undefined is no
    // duplicate, so nothing is warned.
    EXPECT_EQ(enterLabel(reporter, kHere, labels, "X:", 7), 0);
    EXPECT_EQ(labels.entries[0].position, 7);
    // A later use passes kUndefinedLabel, which must not overwrite the known position.
    EXPECT_EQ(enterLabel(reporter, kHere, labels, "x", kUndefinedLabel), 0);
    EXPECT_EQ(labels.entries[0].position, 7);
    EXPECT_EQ(findLabel(labels, "y"), 1);
    EXPECT_EQ(findLabel(labels, "z"), -1);
    EXPECT_EQ(console(), "");
}

// recordJump enters the label before it looks for room in the jump table. The 32 jumps to a share
// entry 0, so fresh gets index 1.
TEST_F(LabelTableTest, DroppedJumpStillEntersItsLabel) {
    for (int i = 0; i < 32; ++i) recordJump(reporter, labels, jumps, "a", 1, {1, 1});
    recordJump(reporter, labels, jumps, "fresh", 100, {3, 9});
    EXPECT_EQ(jumps.count, 32);
    EXPECT_EQ(findLabel(labels, "fresh"), 1);
    EXPECT_EQ(console(), warning(3, 9, "Too many jumps--ignored."));
}

TEST_F(LabelTableTest, FixUpStaysInsideTheWrittenBytes) {
    enterLabel(reporter, kHere, labels, "far:", 4000);
    recordJump(reporter, labels, jumps, "far", 1, {1, 5});
    recordJump(reporter, labels, jumps, "far", 3, {1, 9});  // its offset bytes were never written
    std::array<std::uint8_t, 4> body{158, 2, 0, 158};
    // The first operand fits, as 1 + 2 is within 4 bytes, and gets 4000 - 1 = 3999, or 0x0F9F. The
    // second would need 3 + 2 = 5 bytes, so it is skipped without a message and the last 158
    // stays.
    finishJumps(reporter, kHere, labels, jumps, false, body);
    EXPECT_EQ(body, (std::array<std::uint8_t, 4>{158, 0x9F, 0x0F, 158}));  // 3999
    EXPECT_EQ(console(), "");
}

TEST_F(LabelTableTest, MissingLabelIsNotReportedOnceTheRunStopped) {
    enterLabel(reporter, kHere, labels, "nowhere", kUndefinedLabel);
    recordJump(reporter, labels, jumps, "nowhere", 1, {2, 3});
    // Must come before finishJumps, which asks whether the run is good only for the pending jump.
    reporter.stopRun();
    std::array<std::uint8_t, 3> body{158, 2, 0};
    finishJumps(reporter, kHere, labels, jumps, true, body);
    // The pending jump is not reported; the recorded one still is.
    EXPECT_EQ(console(), warning(2, 3, "Label <nowhere> not found--jump ignored."));
}

}  // namespace
}  // namespace olvx
