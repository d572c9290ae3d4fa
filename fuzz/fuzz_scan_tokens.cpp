// Fuzz target: arbitrary bytes scanned into tokens, plain and as UTF-8. The scan reads on past
// the errors where a compile stops, so it reaches states of the compiler that no compile does;
// the tokens must lie in order within the text, each on one line.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "olvx/olvx.h"

namespace {

std::string checkScan(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    for (bool utf8 : {false, true}) {
        const std::vector<olvx::ScannedToken> tokens = olvx::scanTokens(text, {utf8});
        std::size_t after = 0;
        int definition = -1;
        int line = 1;
        for (const olvx::ScannedToken& t : tokens) {
            if (t.offset < after) return "a token before the end of the one before it";
            if (t.offset + t.length > text.size()) return "a token past the end of the text";
            if (t.line < line || t.column < 1) return "a token out of place";
            if (static_cast<std::size_t>(t.column - 1) > t.offset)
                return "a column past the offset";
            if (text.substr(t.offset, t.length).find('\n') != std::string_view::npos)
                return "a token over a line feed";
            if (t.definition < definition) return "a definition index going back";
            after = t.offset + t.length;
            line = t.line;
            definition = t.definition;
        }
    }
    return "";
}

}  // namespace

OLVX_FUZZ_TARGET(checkScan)
