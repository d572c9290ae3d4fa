// A definition line built item by item for tests that name the column of an
// item: "f1" and the items, each after one blank.
#pragma once

#include <string>
#include <vector>

namespace olvx::testing {

struct ItemLine {
    std::string text = "f1";
    std::vector<int> columns;  ///< the column at which each item begins

    void add(const std::string& item) {
        text += " ";
        columns.push_back(static_cast<int>(text.size()) + 1);
        text += item;
    }
};

}  // namespace olvx::testing
