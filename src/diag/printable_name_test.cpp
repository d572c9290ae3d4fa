// The one rule for names shown in messages.
#include "diag/printable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace olvx {
namespace {

TEST(PrintableName, EveryControlByteAndDeleteBecomeAQuestionMark) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"a.mac", "a.mac"},
        {"a\nb\rc\td", "a?b?c?d"},
        {"\x1b[2Jx"s, "?[2Jx"},
        {"nul\0end"s, "nul?end"},
        {"del\x7f", "del?"},
        // Bytes above 127 are the name's own characters (UTF-8, code page 437): kept.
        {"caf\xc3\xa9 \xb0", "caf\xc3\xa9 \xb0"},
        {" ~", " ~"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(printableName(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace olvx
