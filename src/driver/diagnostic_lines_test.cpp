// Tests of the gnu and JSON forms of a message.
#include "driver/diagnostic_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace olvx {
namespace {

// Checks the two line formats and the JSON string escaping by comparing whole results, line end
// included, so a changed space or member order fails too. The gnu table covers the choice of
// prefix: 0:1 still counts as a position, while 0:0 or an empty file name gives the "olvx:"
// prefix. The string tests call appendJsonString directly, first with chosen inputs, then with a
// sweep over byte pairs.
TEST(GnuDiagnosticLine, PositionFileSeverityAndText) {
    struct Case {
        DiagnosticLine d;
        const char* line;
    } cases[] = {
        {{"a.txt", false, 12, 5, "Unknown command"}, "a.txt:12:5: warning: Unknown command\n"},
        {{"dir/b.txt", true, 3, 1, "Label not defined."},
         "dir/b.txt:3:1: error: Label not defined.\n"},
        {{"a.txt", false, 0, 1, "x"}, "a.txt:0:1: warning: x\n"},
        {{"-", true, 65535, 65535, "x"}, "-:65535:65535: error: x\n"},
        {{"a.txt", true, 0, 0, "Too many errors.  Cancelling!"},
         "olvx: error: Too many errors.  Cancelling!\n"},
        {{"", false, 4, 2, "x"}, "olvx: warning: x\n"},
        {{"a\nb.txt", false, 1, 2, "tab\there\r\x7f"}, "a?b.txt:1:2: warning: tab?here??\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(gnuDiagnosticLine(c.d), c.line);
}

TEST(JsonDiagnosticLine, OneObjectALine) {
    EXPECT_EQ(jsonDiagnosticLine({"a.txt", false, 12, 5, "Unknown command"}),
              "{\"file\":\"a.txt\",\"line\":12,\"column\":5,\"severity\":\"warning\","
              "\"message\":\"Unknown command\"}\n");
    // With both numbers 0 the file becomes null, although a name was given. Line and column are
    // still written as 0, so a reader finds the same members in both cases.
    EXPECT_EQ(jsonDiagnosticLine({"a.txt", true, 0, 0, "Neither file exists."}),
              "{\"file\":null,\"line\":0,\"column\":0,\"severity\":\"error\","
              "\"message\":\"Neither file exists.\"}\n");
}

// Bytes that are not valid UTF-8 are escaped one by one: \xE2\x96 before 'x' gives two escapes,
// and the 'x' is kept as itself.
TEST(JsonString, EscapesControlBytesQuotesAndBytesThatAreNotUtf8) {
    struct Case {
        std::string bytes;
        const char* json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x98\x80\""},
        {"\x82", "\"\\udc82\""},
        {"a\xFF"
         "b",
         "\"a\\udcffb\""},
        {"\xC3", "\"\\udcc3\""},  // cut short at the end
        {"\xE2\x96"
         "x",
         "\"\\udce2\\udc96x\""},                        // cut short inside
        {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},  // a surrogate
        {"\xC0\xAF", "\"\\udcc0\\udcaf\""},             // an overlong form
    };
    for (const Case& c : cases) {
        std::string out;
        appendJsonString(out, c.bytes);
        EXPECT_EQ(out, c.json) << testing::PrintToString(c.bytes);
    }
}

TEST(JsonString, EveryByteGivesPrintableAsciiOrValidUtf8) {
    for (unsigned first = 0; first < 256; ++first) {
        // The second bytes are a NUL, a letter, the lowest and the highest continuation byte, and
        // a lead byte, so each first byte meets a fitting and an unfitting follower.
        for (unsigned second : {0x00u, 0x41u, 0x80u, 0xBFu, 0xC3u}) {
            std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
            std::string out;
            appendJsonString(out, bytes);
            for (std::size_t i = 0; i < out.size(); ++i) {
                auto b = static_cast<unsigned char>(out[i]);
                ASSERT_TRUE(b >= 0x20 && b != 0x7F) << first << " " << second;
            }
        }
    }
}

}  // namespace
}  // namespace olvx
