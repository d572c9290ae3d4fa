// The nearest command and key to a misspelt name, and the names of labels.
#include <gtest/gtest.h>

#include <string>

#include "olvx/olvx.h"

namespace olvx {
namespace {

TEST(NearestName, CommandsAFewEditsAway) {
    const struct {
        const char* word;
        const char* nearest;  ///< nullptr: no suggestion
    } cases[] = {
        {"CursorDown", "CursorDown"},   // a name of the table is itself
        {"cursor_down", "CursorDown"},  // as the compiler reads names
        {"CursorDwn", "CursorDown"},    // a letter dropped
        {"CursorDownn", "CursorDown"},  // one added
        {"CusrorUp", "CursorUp"},       // two swapped
        {"BegLime", "BegLine"},         // one changed
        {"Cpy", "Copy"},
        {"Qzxwv", nullptr},  // too far from everything
        {"", nullptr},
        {"x", nullptr},
    };
    for (const auto& c : cases) {
        const CommandInfo* found = nearestCommand(c.word);
        if (c.nearest == nullptr) {
            EXPECT_EQ(found, nullptr) << c.word << " gave " << found->name;
        } else {
            ASSERT_NE(found, nullptr) << c.word;
            EXPECT_EQ(found->name, c.nearest) << c.word;
        }
    }
}

TEST(NearestName, KeysPreferTheSameFirstCharacter) {
    const struct {
        const char* name;
        const char* nearest;
    } cases[] = {
        {"f1", "f1"},
        {"F13", "f1"},  // f1, f11, f12 and f3 are one edit away; f1 comes first
        {"fx", "f1"},   // not @x nor ^x, which are as near
        {"centrecursor", "centercursor"},
        {"pgdwn", "pgdn"},
        {"main", nullptr},  // refused in a key spec, so never offered
        {"zzzzzz", nullptr},
    };
    for (const auto& c : cases) {
        const KeyInfo* found = nearestKey(c.name);
        if (c.nearest == nullptr) {
            EXPECT_EQ(found, nullptr) << c.name << " gave " << found->name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->name, c.nearest) << c.name;
        }
    }
}

TEST(NearestName, TheNamesOtherProgramsGive) {
    const struct {
        const char* typed;
        const char* key;      ///< as a key name; nullptr: no suggestion
        const char* command;  ///< as a command; nullptr: no suggestion
    } cases[] = {
        {"Esc", "escape", "Escape"},
        {"esc", "escape", "Escape"},
        {"Return", "enter", "Return"},
        {"Enter", "enter", "Return"},
        {"Alt-X", "@x", nullptr},
        {"alt+x", "@x", nullptr},
        {"M-x", "@x", nullptr},
        {"Ctrl+F5", "^f5", nullptr},
        {"C-x", "^x", nullptr},
        {"Control-PageUp", "^pgup", nullptr},
        {"Shift-F3", "#f3", nullptr},
        {"Shift-Insert", "#ins", nullptr},
        {"Alt-Escpe", "@escape", nullptr},  // the alias first, then a few edits
        {"Home", "home", "BegLine"},
        {"PageDown", "pgdn", "PageDown"},
        {"Delete", "del", "DelCh"},
        {"Up", "cursorup", "CursorUp"},
        {"Hyper-X", nullptr, nullptr},  // no modifier of the table
    };
    for (const auto& c : cases) {
        const KeyInfo* key = nearestKey(c.typed);
        if (c.key == nullptr) {
            EXPECT_EQ(key, nullptr) << c.typed << " gave " << key->name;
        } else {
            ASSERT_NE(key, nullptr) << c.typed;
            EXPECT_EQ(key->name, c.key) << c.typed;
        }
        if (c.command == nullptr) continue;
        const CommandInfo* command = nearestCommand(c.typed);
        ASSERT_NE(command, nullptr) << c.typed;
        EXPECT_EQ(command->name, c.command) << c.typed;
    }
}

TEST(LabelName, AsTheCompilerComparesLabels) {
    EXPECT_EQ(labelName("Top:"), "top");
    EXPECT_EQ(labelName("TOP"), "top");
    EXPECT_EQ(labelName(std::string(40, 'A') + ":"), std::string(32, 'a'));
    EXPECT_EQ(labelName(":"), "");
}

}  // namespace
}  // namespace olvx
