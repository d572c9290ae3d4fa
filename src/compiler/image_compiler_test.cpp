// compileImage: a whole text compiled into the records of an image, from a given offset on,
// with the file header written unless part of the text was lost.
#include "compiler/image_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "format/macro_file.h"
#include "support/bytes.h"
#include "support/console_form_sink.h"
#include "support/macro_bytes.h"

namespace olvx {
namespace {

using testing::error;
using testing::literals;
using testing::macroFile;
using testing::record;
using testing::warning;

const std::string kTwoKeys = "Macros cannot be assigned to two-keys.  Macro skipped.";

/// A source that hands the text over in the given blocks, then fails to read any more.
class FailingSource : public BlockSource {
  public:
    explicit FailingSource(std::vector<std::string> blocks) : blocks_(std::move(blocks)) {}
    std::span<const std::uint8_t> next() override {
        if (next_ == blocks_.size()) {
            failed_ = true;
            return {};
        }
        const std::string& block = blocks_[next_++];
        return {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    }
    bool failed() const override { return failed_; }

  private:
    std::vector<std::string> blocks_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

/// One call of compileImage, with the messages in their console form.
struct Compilation {
    explicit Compilation(std::int16_t warningLimit = 9999) {
        reporter.setPrefix("OLVX");
        reporter.setWarningLimit(warningLimit);
    }
    CompiledImage run(BlockSource& source, std::uint16_t start = kHeaderSize, bool utf8 = false) {
        result = compileImage(source, reporter, image, start, utf8);
        return result;
    }
    CompiledImage run(const std::string& text, std::uint16_t start = kHeaderSize,
                      bool utf8 = false) {
        MemorySource source{std::string_view(text)};
        return run(source, start, utf8);
    }
    /// The image's data up to where the records end.
    std::string data() const { return {image.bytes.begin(), image.bytes.begin() + result.end}; }

    testing::ConsoleFormSink sink;
    Reporter reporter{sink};
    MacroImage image;
    CompiledImage result;
};

struct Case {
    const char* what;
    std::string text;
    std::string console;
    std::string records;  ///< what follows the header
};

TEST(CompileImage, RecordsAndMessagesOfWholeTexts) {
    const Case cases[] = {
        // A dot for each definition begun, the one that finds no text too.
        {"no text", "", ".", ""},
        {"comments and blank lines only", "* a comment\n\n   \n", ".", ""},
        {"two macros in order", "f1 CursorDown\nf2 \"ab\"\n", "..",
         record(59, "\x03") + record(60, literals("ab"))},
        {"a definition over two lines", "f1 CursorDown\n   CursorUp\n", ".",
         record(59, "\x03\x06")},
        {"two keys skipped, the next macro kept", "f1_x CursorDown\nf2 Escape\n",
         "." + warning(1, 1, kTwoKeys) + ".", record(60, "\x76")},
        {"an error keeps the macros before it and leaves its own out",
         "f1 CursorDown\nf2 \"ab\" isCurrChar 'xy'\nf3 CursorUp\n",
         ".." + error(2, 22, "Quoted string after isCurrChar can only be a single letter."),
         record(59, "\x03")},
    };
    for (const Case& c : cases) {
        Compilation compilation;
        CompiledImage result = compilation.run(c.text);
        EXPECT_FALSE(result.inputLost) << c.what;
        EXPECT_EQ(compilation.data(), macroFile({c.records})) << c.what;
        EXPECT_EQ(compilation.image.size, result.end) << c.what;
        EXPECT_EQ(compilation.sink.text, c.console) << c.what;
    }
}

TEST(CompileImage, RecordsFollowThoseAlreadyInTheImageWhichStayAsTheyWere) {
    Compilation compilation;
    const std::string old = record(61, "\x06\x06");
    std::copy(old.begin(), old.end(), compilation.image.bytes.begin() + kHeaderSize);
    const auto start = static_cast<std::uint16_t>(kHeaderSize + old.size());
    CompiledImage result = compilation.run("f1 CursorDown\n", start);
    EXPECT_EQ(result.end, start + 7);
    EXPECT_EQ(compilation.data(), macroFile({old, record(59, "\x03")}));
}

TEST(CompileImage, StringsAreReadAsUtf8OnlyWhenAsked) {
    const std::string text = "f1 \"\xC3\xA9\"\n";  // "é" in UTF-8
    Compilation plain;
    plain.run(text);
    EXPECT_EQ(plain.data(), macroFile({record(59, literals("\xC3\xA9"))}));
    Compilation utf8;
    utf8.run(text, kHeaderSize, true);
    EXPECT_EQ(utf8.data(), macroFile({record(59, literals("\x82"))}));  // é in code page 437
}

TEST(CompileImage, AFullImageEndsTheRunWithRecordsThatAllFit) {
    // Each definition is a 7-byte record; 600 of them would take 4207 bytes.
    std::string text;
    for (int i = 0; i < 600; ++i) text += "f" + std::to_string(i % 10 + 1) + " CursorDown\n";
    Compilation compilation;
    CompiledImage result = compilation.run(text);
    EXPECT_LE(result.end, MaxBinaryFileSize);
    EXPECT_EQ((result.end - kHeaderSize) % 7, 0);
    EXPECT_GT(result.end, MaxBinaryFileSize - 7);  // no room is left for one more
    const std::span<const std::uint8_t> data = compilation.image.data();
    EXPECT_EQ(checkMacroFile(data), result.end);
}

TEST(CompileImage, LostTextLeavesTheHeaderUnwrittenButKeepsTheRecordsReadBefore) {
    Compilation compilation;
    // f2 ends only where the next line is known not to go on with it: that line is cut short
    // by the failed read, so f2 is the macro during which the run stopped.
    FailingSource source({"f1 CursorDown\n", "f2 CursorUp\nf3 Cur"});
    CompiledImage result = compilation.run(source);
    EXPECT_TRUE(result.inputLost);
    // Whatever the records are, the image does not claim to be a macro file.
    EXPECT_TRUE(std::all_of(compilation.image.bytes.begin(),
                            compilation.image.bytes.begin() + kHeaderSize,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(result.end, kHeaderSize + 7);
    EXPECT_EQ(std::string(compilation.image.bytes.begin() + kHeaderSize,
                          compilation.image.bytes.begin() + kHeaderSize + 7),
              record(59, "\x03"));
}

TEST(CompileImage, TooManyWarningsStopTheRunAndLeaveTheMacroOut) {
    Compilation compilation(1);
    CompiledImage result = compilation.run("f1 CursorDown\nf2 Bogus Bogus\nf3 CursorUp\n");
    EXPECT_FALSE(compilation.reporter.runIsGood());
    EXPECT_EQ(compilation.data(), macroFile({record(59, "\x03")}));
    EXPECT_EQ(result.end, kHeaderSize + 7);
}

}  // namespace
}  // namespace olvx
