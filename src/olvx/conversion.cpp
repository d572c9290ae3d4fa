// The two conversions, set up once for the program and the library.
#include "olvx/conversion.h"

#include <string>

#include "diag/printable_name.h"
#include "format/macro_file.h"
#include "textout/text_file_writer.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

/// Passes over a UTF-8 byte-order mark that the first block of a source begins with.
class ByteOrderMarkSkipper : public BlockSource {
  public:
    explicit ByteOrderMarkSkipper(BlockSource& source) : source_(source) {}

    std::span<const std::uint8_t> next() override {
        std::span<const std::uint8_t> block = source_.next();
        if (first_ && !block.empty()) {
            first_ = false;
            const std::string_view start(reinterpret_cast<const char*>(block.data()), block.size());
            if (start.starts_with(kUtf8ByteOrderMark))
                block = block.subspan(kUtf8ByteOrderMark.size());
        }
        return block;
    }
    bool failed() const override { return source_.failed(); }
    std::string_view failureReason() const override { return source_.failureReason(); }

  private:
    BlockSource& source_;
    bool first_ = true;
};

/// Puts a line end before the first text that goes to `sink`.
class LineStartSink : public TextSink {
  public:
    LineStartSink(TextSink& sink, std::string_view lineEnd) : sink_(sink), lineEnd_(lineEnd) {}
    bool write(std::string_view text) override {
        if (text.empty()) return true;
        if (!lineEnd_.empty()) {
            const std::string_view lineEnd = lineEnd_;
            lineEnd_ = {};
            if (!sink_.write(lineEnd)) return false;
        }
        return sink_.write(text);
    }

  private:
    TextSink& sink_;
    std::string_view lineEnd_;
};

/// Switch values arrive as the program reads them: numbers kept in 16 bits.
std::int16_t switchNumber(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void setUpReporter(Reporter& reporter, std::int16_t warningLimit) {
    reporter.setPrefix(kProgramName);
    reporter.setWarningLimit(warningLimit);
}

}  // namespace

void reportNotAMacroFile(std::string_view name, Reporter& reporter) {
    std::string text = printableName(name);
    text.append(kNotAMacroFile);
    reporter.error(DiagnosticCode::NotAMacroFile, text);
}

int acceptMacroFile(std::span<const std::uint8_t> bytes, std::string_view name,
                    Reporter& reporter) {
    const int size = checkMacroFile(bytes);
    if (size < 0) reportNotAMacroFile(name, reporter);
    return size;
}

CompileSettings compileSettingsFor(const CompileOptions& options) {
    return CompileSettings{switchNumber(options.warningLimit), options.utf8};
}

CompiledImage compileMacroText(BlockSource& source, const CompileSettings& settings,
                               Reporter& reporter, MacroImage& image) {
    setUpReporter(reporter, settings.warningLimit);
    const std::uint16_t start = image.size > kHeaderSize ? image.size : kHeaderSize;
    if (!settings.utf8) return compileImage(source, reporter, image, start, false);
    ByteOrderMarkSkipper text(source);
    return compileImage(text, reporter, image, start, true);
}

void writeMacroText(std::span<const std::uint8_t> data, const WriteSettings& settings,
                    Reporter& reporter, TextSink& sink) {
    setUpReporter(reporter, settings.warningLimit);
    const TextFileStart start{!settings.headerComment, settings.sourceName};
    if (!settings.startsLine) {
        writeTextFile(data, settings.layout, start, reporter, sink, settings.recordNotes);
        return;
    }
    LineStartSink text(sink, lineEndText(settings.layout.lfLineEnds));
    writeTextFile(data, settings.layout, start, reporter, text, settings.recordNotes);
}

WriteSettings writeSettingsFor(const TextOptions& options) {
    WriteSettings settings;
    settings.layout.lineWidth = switchNumber(options.lineWidth);
    settings.layout.indent = switchNumber(options.indent);
    settings.layout.continuation = options.continuationMarks;
    settings.layout.doubleQuotes = options.doubleQuotes;
    settings.layout.underscores = options.underscores;
    settings.layout.mixedCase = options.mixedCase;
    settings.layout.utf8 = options.utf8;
    settings.layout.lfLineEnds = options.lineEnd == LineEnd::Lf;
    settings.warningLimit = switchNumber(options.warningLimit);
    settings.headerComment = options.headerComment;
    settings.sourceName = options.sourceName;
    return settings;
}

}  // namespace olvx
