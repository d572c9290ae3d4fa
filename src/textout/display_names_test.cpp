// Tests of the display forms of command names and of the two name tables.
#include "textout/display_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace olvx {
namespace {

LayoutOptions form(bool underscores, bool mixedCase) {
    LayoutOptions s;
    s.underscores = underscores;
    s.mixedCase = mixedCase;
    return s;
}

TEST(DisplayNames, CommandNamesInEveryForm) {
    struct Case {
        const char* name;
        const char* underscored;       // /U
        const char* underscoredLower;  // /U /M-
    } cases[] = {
        {"AddLine", "Add_Line", "add_line"},
        {"isCurrChar", "is_Curr_Char", "is_curr_char"},
        {"MakeBotOfScreen", "Make_Bot_Of_Screen", "make_bot_of_screen"},
        {"HalfPgDn", "Half_Pg_Dn", "half_pg_dn"},
        {"DelLtWord", "Del_Lt_Word", "del_lt_word"},
        {"UnKill", "Un_Kill", "un_kill"},
        {"GPQuit", "GP_Quit", "gp_quit"},
        {"GExit", "GExit", "gexit"},
        {"JFalse", "JFalse", "jfalse"},
        {"ToggleEGA43", "Toggle_EGA_43", "toggle_ega_43"},
        {"SetEGA25", "Set_EGA_25", "set_ega_25"},
        {"SetCtabwidth", "Set_Ctabwidth", "set_ctabwidth"},
        {"ToggleSortCaseInsensitive", "Toggle_Sort_Case_Insensitive",
         "toggle_sort_case_insensitive"},
        {"Dos", "Dos", "dos"},
    };
    for (const Case& c : cases) {
        std::string lower = c.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(makeDisplayName(c.name, form(false, true)).view(), c.name);
        EXPECT_EQ(makeDisplayName(c.name, form(false, false)).view(), lower) << c.name;
        EXPECT_EQ(makeDisplayName(c.name, form(true, true)).view(), c.underscored) << c.name;
        EXPECT_EQ(makeDisplayName(c.name, form(true, false)).view(), c.underscoredLower) << c.name;
    }
}

TEST(DisplayNames, UnderscoreScanOnNamesOutsideTheTable) {
    struct Case {
        const char* name;
        const char* underscored;
    } cases[] = {
        {"", ""},
        {"A", "A"},
        {"AB", "AB"},       // the first two characters never start a word
        {"aB1", "aB_1"},    // a digit after a capital starts a word
        {"ab12", "ab_12"},  // digits after digits stay joined
        {"abc1d2", "abc_1d_2"},
        {"abc12345", "abc_12345"},
        {"abCDEFG", "ab_CDEFG"},  // a run of capitals stays one word
        {"ab9C", "ab_9_C"},       // a capital after a digit starts a word
        {"abc#C", "abc#_C"},      // other characters are not looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeDisplayName(c.name, form(true, true)).view(), c.underscored) << c.name;
}

TEST(DisplayNames, OnlyCapitalsChangeCase) {
    EXPECT_EQ(makeDisplayName("aZ_9#@\xC4", form(false, false)).view(), "az_9#@\xC4");
}

TEST(DisplayNames, LongNameIsCutAtTheRowSize) {
    // 26 letters with 12 word starts: underscores go in while there is room, and no letter is
    // lost for them.
    const std::string name = "AbCdEfGhIjKlMnOpQrStUvWxYz";
    const DisplayName shown = makeDisplayName(name, form(true, true));
    EXPECT_EQ(shown.view(), "Ab_Cd_EfGhIjKlMnOpQrStUvWxYz");
    EXPECT_EQ(shown.length, kMaxDisplayNameLength);
    EXPECT_EQ(makeDisplayName(name + "0123", form(false, true)).view(), name + "01");
}

TEST(DisplayNames, TablesHoldEveryNameAtItsCode) {
    for (const LayoutOptions& s :
         {form(false, true), form(false, false), form(true, true), form(true, false)}) {
        DisplayNames names;
        names.commands[54] = makeDisplayName("stale", s);
        names.keys[2] = "stale";
        buildDisplayNames(s, names);
        for (unsigned opcode : {54u, 65u, 81u, 119u, 127u, 187u})
            EXPECT_TRUE(names.commands[opcode].view().empty()) << opcode;
        EXPECT_TRUE(names.keys[2].empty());
        EXPECT_TRUE(names.keys[287].empty());
        EXPECT_EQ(names.keys[59], "f1");
        EXPECT_EQ(names.keys[304], "main");
        EXPECT_EQ(names.keys[151], "@greyhome");

        for (const CommandEntry& entry : CommandTable) {
            const std::string_view shown = names.commands[entry.opcode].view();
            EXPECT_EQ(shown, makeDisplayName(entry.name, s).view());
            // The compiler drops underscores after the first character and ignores case:
            // every display form must read back as its command.
            std::string readBack;
            for (char c : shown)
                if (c != '_') readBack += c;
            EXPECT_EQ(findCommand(readBack), &entry - CommandTable.data()) << shown;
            EXPECT_LE(shown.size(), kMaxDisplayNameLength);
        }
        for (const KeyEntry& key : KeyTable) EXPECT_EQ(names.keys[key.code], key.name);
    }
}

TEST(DisplayNames, DefaultsKeepTheTableSpelling) {
    DisplayNames names;
    buildDisplayNames(LayoutOptions{}, names);
    EXPECT_EQ(names.commands[kOpMacroBegin].view(), "MacroBegin");
    EXPECT_EQ(names.commands[kOpIsCurrChar].view(), "isCurrChar");
    EXPECT_EQ(names.commands[135].view(), "ToggleEGA43");
    buildDisplayNames(form(false, false), names);
    EXPECT_EQ(names.commands[kOpMacroBegin].view(), "macrobegin");
    EXPECT_EQ(names.commands[kOpIsCurrChar].view(), "iscurrchar");
    EXPECT_EQ(names.commands[135].view(), "toggleega43");
}

}  // namespace
}  // namespace olvx
