// Tests of reading the long options out of the argument list.
#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvx {
namespace {

// Checks readLongOptions through its result alone: the options set, the words left over and the
// error text. The read helper turns a braced list into the vector that the function's span needs;
// the vector lives until the call returns, and the result owns its strings. Most cases are tables
// of argument lists run in a loop, with the first argument printed on failure to tell which row
// broke.
LongOptionReading read(std::vector<std::string> args) {
    return readLongOptions(args);
}

// Mixes flags, both ways of giving a value, and ordinary words. "lf" must vanish together with
// "--eol", while "-", "/T" and the "y" after it stay in their order.
TEST(LongOptions, FlagsAndValuesAreTakenOutWhereverTheyStand) {
    LongOptionReading r = read({"--quiet", "a.mac", "--check", "-", "/T", "--werror", "--utf8",
                                "--diagnostics=gnu", "--eol", "lf", "y"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.quiet);
    EXPECT_TRUE(r.options.check);
    EXPECT_TRUE(r.options.werror);
    EXPECT_TRUE(r.options.utf8);
    EXPECT_EQ(r.options.diagnostics, DiagnosticsFormat::Gnu);
    EXPECT_EQ(r.options.eol, LineEnd::Lf);
    EXPECT_EQ(r.options.info, InfoRequest::None);
    EXPECT_EQ(r.remaining, (std::vector<std::string>{"a.mac", "-", "/T", "y"}));
}

// Words with one hyphen, a slash or no text at all are not long options, so the list must come
// back equal, the empty word included, and the options must keep their defaults.
TEST(LongOptions, WithoutLongOptionsEveryArgumentStaysAsItWas) {
    std::vector<std::string> args = {"a.mac", "-", "/B/A", "-q", "?", "", "/home/a.txt", "-W80"};
    LongOptionReading r = read(args);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.remaining, args);
    EXPECT_FALSE(r.options.quiet || r.options.check || r.options.werror || r.options.utf8);
    EXPECT_EQ(r.options.diagnostics, DiagnosticsFormat::Console);
    EXPECT_EQ(r.options.eol, LineEnd::CrLf);
}

// "--bogus" would be an error before "--"; behind it, it is passed on unread, and "--check" sets
// nothing. The "--" itself must stay, because the switch reader gets to see it.
TEST(LongOptions, DoubleHyphenEndsThemAndStaysForTheSwitchReader) {
    LongOptionReading r = read({"--quiet", "--", "--check", "--bogus"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.quiet);
    EXPECT_FALSE(r.options.check);
    EXPECT_EQ(r.remaining, (std::vector<std::string>{"--", "--check", "--bogus"}));
}

// Covers both places for a value and repeated options, where the last one counts: "--eol=lf"
// followed by "--eol=crlf" ends as CrLf. A field that a row does not set must show its default.
TEST(LongOptions, ValuesAfterEqualsOrAsTheNextWord) {
    struct Case {
        std::vector<std::string> args;
        DiagnosticsFormat diagnostics;
        LineEnd eol;
    } cases[] = {
        {{"--diagnostics=json"}, DiagnosticsFormat::Json, LineEnd::CrLf},
        {{"--diagnostics", "gnu"}, DiagnosticsFormat::Gnu, LineEnd::CrLf},
        {{"--diagnostics=gnu", "--diagnostics=console"}, DiagnosticsFormat::Console, LineEnd::CrLf},
        {{"--eol=lf", "--eol=crlf"}, DiagnosticsFormat::Console, LineEnd::CrLf},
        {{"--eol", "lf"}, DiagnosticsFormat::Console, LineEnd::Lf},
    };
    for (const Case& c : cases) {
        LongOptionReading r = read(c.args);
        EXPECT_EQ(r.error, "") << c.args[0];
        EXPECT_EQ(r.options.diagnostics, c.diagnostics) << c.args[0];
        EXPECT_EQ(r.options.eol, c.eol) << c.args[0];
        // Fails if a value given as a separate word is left behind, as "gnu" would be after
        // "--diagnostics".
        EXPECT_TRUE(r.remaining.empty());
    }
}

// The expected texts are exact. An unknown option is quoted as typed, with its value, while a
// refused argument is reported under the bare name: "--help=yes" is named '--help'. The rows "---"
// and "--=" are the shortest words that count as long options and have no usable name, and "--ver"
// shows that a prefix is not completed.
TEST(LongOptions, ErrorsNameTheWordAndStopTheReading) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"a.mac", "--bogus=1", "--help"}, "unrecognized option '--bogus=1'"},
        {{"--HELP"}, "unrecognized option '--HELP'"},
        {{"--ver"}, "unrecognized option '--ver'"},
        {{"---"}, "unrecognized option '---'"},
        {{"--="}, "unrecognized option '--='"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--quiet="}, "option '--quiet' doesn't allow an argument"},
        {{"--eol"}, "option '--eol' requires an argument"},
        {{"--diagnostics"}, "option '--diagnostics' requires an argument"},
        {{"--eol=cr"}, "invalid argument 'cr' for '--eol' (valid: 'lf', 'crlf')"},
        {{"--eol="}, "invalid argument '' for '--eol' (valid: 'lf', 'crlf')"},
        {{"--diagnostics=GNU"},
         "invalid argument 'GNU' for '--diagnostics' (valid: 'gnu', 'json', 'console')"},
        {{"--diagnostics", "a.txt"},
         "invalid argument 'a.txt' for '--diagnostics' (valid: 'gnu', 'json', 'console')"},
    };
    // In the row with "--help" after "--bogus=1", the error must be the one that came first.
    for (const Case& c : cases) EXPECT_EQ(read(c.args).error, c.error) << c.args[0];
}

// Each row with words after the request shows that they are not read: "--bogus" after
// "--list-keys" and "--eol=x" after "--help" would otherwise give an error.
TEST(LongOptions, FirstRequestWinsAndEndsTheReading) {
    struct Case {
        std::vector<std::string> args;
        InfoRequest info;
    } cases[] = {
        {{"--help"}, InfoRequest::Help},
        {{"a.mac", "--version", "--help"}, InfoRequest::Version},
        {{"--list-commands", "--list-keys"}, InfoRequest::ListCommands},
        {{"--quiet", "--list-keys", "--bogus"}, InfoRequest::ListKeys},
        {{"--help", "--eol=x"}, InfoRequest::Help},
    };
    for (const Case& c : cases) {
        LongOptionReading r = read(c.args);
        EXPECT_EQ(r.options.info, c.info) << c.args[0];
        EXPECT_EQ(r.error, "") << c.args[0];
    }
    // The reverse order: the error ends the reading before "--help" is reached, so no request is
    // noted.
    EXPECT_EQ(read({"--bogus", "--help"}).options.info, InfoRequest::None);
}

}  // namespace
}  // namespace olvx
