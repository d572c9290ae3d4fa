// The configuration file's lines, good and bad, and where it is looked for.
#include "driver/config_file.h"

#include <gtest/gtest.h>

namespace olvx {
namespace {

// Checks readConfigText on literal texts and configLocation on given values, without opening a
// file. A good text must give its words in order and an empty error; a wrong line must give the
// exact message and no words. Some of the expected messages come from the long option reader, so a
// change of wording there shows up here.
TEST(ConfigFileTest, LinesBecomeLongOptions) {
    const ConfigReading reading = readConfigText(
        "# my defaults\n"
        "--utf8\n"
        "\n"
        "   --eol=lf   # line ends for this machine\r\n"
        "--diagnostics gnu\n"
        "\t\n"
        "--werror",
        "cfg");
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.arguments,
              (std::vector<std::string>{"--utf8", "--eol=lf", "--diagnostics", "gnu", "--werror"}));
}

TEST(ConfigFileTest, AWrongLineNamesTheFileAndTheLine) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"--utf8\n/B\n", "/home/u/cfg:2: not a long option: '/B'"},
        {"a.mac\n", "/home/u/cfg:1: not a long option: 'a.mac'"},
        {"\n\n--bogus\n", "/home/u/cfg:3: unrecognized option '--bogus'"},
        {"--eol=cr\n", "/home/u/cfg:1: invalid argument 'cr' for '--eol' (valid: 'lf', 'crlf')"},
        {"--eol\n", "/home/u/cfg:1: option '--eol' requires an argument"},
        {"--utf8 --quiet\n", "/home/u/cfg:1: one long option a line: '--quiet'"},
        {"--eol lf crlf\n", "/home/u/cfg:1: one long option a line: 'crlf'"},
        {"--help\n", "/home/u/cfg:1: option '--help' may not stand in a configuration file"},
        {"--version\n", "/home/u/cfg:1: option '--version' may not stand in a configuration file"},
        {"--no-config\n",
         "/home/u/cfg:1: option '--no-config' may not stand in a configuration file"},
        {"--quiet=yes\n", "/home/u/cfg:1: option '--quiet' doesn't allow an argument"},
    };
    for (const Case& c : cases) {
        const ConfigReading reading = readConfigText(c.text, "/home/u/cfg");
        EXPECT_EQ(reading.error, c.error) << c.text;
        EXPECT_TRUE(reading.arguments.empty()) << c.text;
    }
}

TEST(ConfigFileTest, TheFileIsLookedForWhereTheEnvironmentSays) {
    // APPDATA stays unset throughout, so no case depends on it.
    const auto at = [](auto olvx, auto xdg, auto home) {
        return configLocation(olvx, xdg, home, std::nullopt);
    };
    using Maybe = std::optional<std::string_view>;
    const Maybe none;
    // All three values are set here, to show that OLVX_CONFIG comes before the others.
    auto named = at(Maybe("/etc/olvx.conf"), Maybe("/x"), Maybe("/h"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->path, "/etc/olvx.conf");
    EXPECT_TRUE(named->required);
#if !defined(_WIN32)
    auto xdg = at(none, Maybe("/x"), Maybe("/h"));
    ASSERT_TRUE(xdg);
    EXPECT_EQ(xdg->path, "/x/olvx/config");
    EXPECT_FALSE(xdg->required);
    // An empty or relative XDG_CONFIG_HOME falls back to the home directory's.
    EXPECT_EQ(at(Maybe(""), Maybe("rel"), Maybe("/h"))->path, "/h/.config/olvx/config");
    EXPECT_FALSE(at(none, none, none));
#endif
}

}  // namespace
}  // namespace olvx
