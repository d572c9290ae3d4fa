// The library calls give the bytes and the messages of the program's runs.
#include "olvx/olvx.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace olvx {
namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LibraryApi, CompilesAndWritesBackTheExample) {
    const std::string text = readWhole(std::string(OLVX_SOURCE_DIR) + "/examples/macros.txt");
    CompileResult compiled = compileText(text);
    ASSERT_TRUE(compiled.ok);
    ASSERT_GE(compiled.binary.size(), 7u);
    EXPECT_EQ(compiled.binary[0], 0xFF);

    TextResult written = writeText(compiled.binary, TextOptions{.sourceName = "/x/a.mac"});
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.text.rfind("*\r\n* Converted by OLVX from: /x/a.mac\r\n*\r\n", 0), 0u);
    CompileResult again = compileText(written.text);
    EXPECT_EQ(again.binary, compiled.binary);
}

TEST(LibraryApi, DiagnosticsCarryTextLineAndColumn) {
    CompileOptions options;
    options.warningLimit = 1;
    CompileResult r =
        compileText("f1 CursorDown\r\nf2  Bogus BegLine\r\nf3 Jump nowhere\r\n", options);
    ASSERT_GE(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(r.diagnostics[0].line, 2);
    EXPECT_EQ(r.diagnostics[0].column, 5);
    EXPECT_NE(r.diagnostics[0].message.find("<bogus>"), std::string::npos);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.diagnostics.back().severity, Severity::Error);
    EXPECT_EQ(r.diagnostics.back().message, "Too many errors.  Cancelling!");
}

TEST(LibraryApi, BadBinaryGivesTheLoaderMessage) {
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    TextResult r = writeText(junk);
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.diagnostics.empty());
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Error);
    EXPECT_TRUE(r.text.empty());
}

}  // namespace
}  // namespace olvx
