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

TEST(LabelName, AsTheCompilerComparesLabels) {
    EXPECT_EQ(labelName("Top:"), "top");
    EXPECT_EQ(labelName("TOP"), "top");
    EXPECT_EQ(labelName(std::string(40, 'A') + ":"), std::string(32, 'a'));
    EXPECT_EQ(labelName(":"), "");
}

}  // namespace
}  // namespace olvx
