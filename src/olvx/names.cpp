// The nearest table entry to a name that is in no table: what an editor offers when a word is
// misspelt, compared as the compiler compares names.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/definition_compiler.h"
#include "olvx/olvx.h"
#include "vocab/key_table.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

/// A written name as the lookups compare it, with room for the longest word the compiler cuts.
std::string commandForm(std::string_view word) {
    std::vector<char> scratch(word.size());
    return std::string(rewriteToken(word, scratch));
}

std::string lowerForm(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

/// The edit distance of `a` and `b` when a swap of two neighbours counts as one edit, or
/// `limit + 1` once it is known to be above `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit) return limit + 1;
    // Three rows of the table: two back, one back and the one being filled.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            best = std::min(best, row[j]);
        }
        if (best > limit) return limit + 1;
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}

/// How many edits a name of `length` characters may be away from the one it was meant to be:
/// one for short names, one for every four characters of longer ones, at most three.
std::size_t allowedEdits(std::size_t length) {
    return std::clamp<std::size_t>(length / 4, 1, 3);
}

/// The index of the nearest of `names` to `form`, or -1 when none is near enough. A tie goes to
/// a name with the same first character (a slip seldom hits the first one), then to the
/// earlier entry.
template <typename Names>
int nearestOf(std::string_view form, const Names& names) {
    if (form.empty()) return -1;
    const std::size_t limit = allowedEdits(form.size());
    int best = -1;
    std::size_t bestScore = 2 * (limit + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        const std::size_t distance = editDistance(form, names[i], limit);
        if (distance > limit) continue;
        const std::size_t score = 2 * distance + (names[i][0] == form[0] ? 0 : 1);
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

const CommandInfo* nearestCommand(std::string_view word) {
    if (const CommandInfo* exact = commandNamed(word)) return exact;
    const std::span<const CommandInfo> table = commandTable();
    static const std::vector<std::string> forms = [] {
        std::vector<std::string> out;
        for (const CommandInfo& command : commandTable()) out.push_back(lowerForm(command.name));
        return out;
    }();
    const int index = nearestOf(commandForm(word), forms);
    return index < 0 ? nullptr : &table[static_cast<std::size_t>(index)];
}

const KeyInfo* nearestKey(std::string_view name) {
    if (const KeyInfo* exact = keyNamed(name)) return exact->keyCode == kKeyMain ? nullptr : exact;
    const std::span<const KeyInfo> table = keyTable();
    static const std::vector<std::string> forms = [] {
        std::vector<std::string> out;
        for (const KeyInfo& key : keyTable()) {
            // A key the compiler refuses in a key spec is never a suggestion.
            out.push_back(key.keyCode == kKeyMain ? std::string() : lowerForm(key.name));
        }
        return out;
    }();
    const int index = nearestOf(lowerForm(name), forms);
    return index < 0 ? nullptr : &table[static_cast<std::size_t>(index)];
}

}  // namespace olvx
