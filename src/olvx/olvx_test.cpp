// The library calls give the bytes and the messages of the program's runs.
#include "olvx/olvx.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace olvx {
namespace {

TEST(LibraryApi, CompilesAndWritesBackTheExample) {
    const std::string text =
        testing::readFile(std::string(OLVX_SOURCE_DIR) + "/examples/macros.txt");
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

TEST(LibraryApi, AppendsAfterTheRecordsOfAnExistingFile) {
    CompileResult base = compileText("f1 CursorDown\r\n");
    ASSERT_TRUE(base.ok);
    CompileOptions options;
    options.appendTo = base.binary;
    options.appendTo[6] = 'x';  // any reserved byte is taken, and written back as 0
    CompileResult appended = compileText("f2 CursorUp\r\n", options);
    ASSERT_TRUE(appended.ok);
    std::vector<std::uint8_t> expected = base.binary;
    for (std::uint8_t b : {1, 0, 60, 0, 0, 0, 6}) expected.push_back(b);
    EXPECT_EQ(appended.binary, expected);
}

TEST(LibraryApi, AnAppendToThatIsNoMacroFileWritesNothing) {
    CompileOptions options;
    options.appendTo = {0xFF, 0xFF, 'T', 'A', 'K'};
    CompileResult r = compileText("f1 CursorDown\r\n", options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.binary.empty());
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].message, "appendTo is not a valid Olvan binary macro file.");
    EXPECT_EQ(r.diagnostics[0].line, 0);
}

TEST(LibraryApi, SwitchesShapeTheText) {
    CompileResult compiled = compileText("f1 CursorDown \"it's\" JTrue end BegLine end:\r\n");
    ASSERT_TRUE(compiled.ok);
    TextOptions plain;
    TextOptions small;  // /I4 /Q- /U /M-
    small.indent = 4;
    small.doubleQuotes = false;
    small.underscores = true;
    small.mixedCase = false;
    TextOptions narrow;  // /W30 /C
    narrow.lineWidth = 30;
    narrow.continuationMarks = true;
    struct Case {
        const TextOptions& options;
        const char* macro;  ///< the macro's lines as written
    } cases[] = {
        {plain, "f1      MacroBegin CursorDown \"it's\" JTrue Label0: BegLine Label0:"},
        {small, "f1 macro_begin cursor_down 'it''s' jtrue label_0: beg_line label_0:"},
        {narrow,
         "f1      MacroBegin &\r\n        CursorDown \"it's\" &\r\n        JTrue Label0: &\r\n"
         "        BegLine Label0:"},
    };
    for (const Case& c : cases) {
        TextResult r = writeText(compiled.binary, c.options);
        ASSERT_TRUE(r.ok) << c.macro;
        EXPECT_EQ(r.text,
                  std::string("*\r\n* Converted by OLVX from: \r\n*\r\n") + c.macro + "\r\n\r\n");
    }
}

TEST(LibraryApi, WarningLimitOfMinusOneKeepsNoWarning) {
    CompileOptions options;
    options.warningLimit = -1;
    CompileResult r = compileText("f1 Bogus CursorDown\r\nzz CursorUp\r\n", options);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_EQ(r.binary.size(), 7u + 6u + 1u);
}

}  // namespace
}  // namespace olvx
