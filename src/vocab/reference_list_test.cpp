/*
 * Checks the two reference lists through their text form alone: commandListText and keyListText
 * build the lists, linesOf cuts them into lines and wordsOf cuts a line into its fields. The first
 * test covers the shape: line counts, fields per command line, trailing blanks and repeated
 * command names. The second looks up chosen rows by their fields and pins the first and last rows.
 * Because rows are compared as words, column widths may change without breaking these tests.
 */
#include "vocab/reference_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace olvx {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // std::getline drops the LF and gives no extra empty line after a final one, so the number of
    // lines equals the number of list items.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The words of one line, blanks of any number between them.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST(ReferenceList, ListsEveryNamedCommandAndEveryKeyOnce) {
    const std::string commands = commandListText();
    const std::string keys = keyListText();
    // Stops here on an empty text, for which back() below would be undefined.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), '\n');
    EXPECT_EQ(linesOf(commands).size(), 196u);
    EXPECT_EQ(linesOf(keys).size(), 193u);

    std::vector<std::string> names;
    for (const std::string& line : linesOf(commands)) {
        const auto words = wordsOf(line);
        ASSERT_GE(words.size(), 2u) << line;
        ASSERT_LE(words.size(), 3u) << line;
        // The last character that is not a blank must be the last of the line; this fails if
        // padding is added after the final field.
        EXPECT_EQ(line.find_last_not_of(' '), line.size() - 1) << "trailing blank: " << line;
        names.push_back(words[0]);
    }
    // Sorting brings equal names together, so adjacent_find sees any repeat, wherever the two
    // stood in the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(ReferenceList, LinesGiveOpcodeOperandAndKeyCode) {
    const auto commands = linesOf(commandListText());
    const auto keys = linesOf(keyListText());
    // A row matches with its full word list, so {"RepeatCmd", "159"} also requires that no operand
    // word follows the opcode.
    const std::vector<std::vector<std::string>> expected = {{"AddLine", "30"},
                                                            {"BegFile", "0"},
                                                            {"InputCh", "40", "character"},
                                                            {"isCurrChar", "200", "character"},
                                                            {"JFalse", "156", "label"},
                                                            {"JTrue", "157", "label"},
                                                            {"Jump", "158", "label"},
                                                            {"RepeatCmd", "159"},
                                                            {"ToggleCenterFinds", "201"},
                                                            {"ToggleSortCaseInsensitive", "197"}};
    for (const auto& words : expected) {
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [&](const auto& line) { return wordsOf(line) == words; });
        EXPECT_NE(found, commands.end()) << words[0];
    }
    // The first and last rows tie the text to table order; a search like the one above would
    // accept any order.
    EXPECT_EQ(wordsOf(commands.front()), (std::vector<std::string>{"AddLine", "30"}));
    EXPECT_EQ(wordsOf(keys.front()), (std::vector<std::string>{"#del", "296"}));
    EXPECT_EQ(wordsOf(keys.back()), (std::vector<std::string>{"~", "300"}));
    const std::vector<std::vector<std::string>> keyLines = {
        {"@\\", "43"}, {"`", "299"}, {"^break", "0"}, {"@greycursorright", "157"}, {"main", "304"}};
    for (const auto& words : keyLines) {
        const auto found = std::find_if(keys.begin(), keys.end(),
                                        [&](const auto& line) { return wordsOf(line) == words; });
        EXPECT_NE(found, keys.end()) << words[0];
    }
}

}  // namespace
}  // namespace olvx
