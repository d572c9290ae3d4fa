// The two conversions, set up once for the program and the library.
#include "olvx/conversion.h"

#include <string>

#include "format/macro_file.h"
#include "textout/text_file_writer.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

/// Passes over a UTF-8 byte-order mark that the first block of a source begins with.
class ByteOrderMarkSkipper : public BlockSource {
  public:
    explicit ByteOrderMarkSkipper(BlockSource& source) : source_(source) {}

    // Looks at the first block that is not empty and at no later one, so the same bytes further on
    // stay in the text. An empty block leaves `first_` set and the check still to be made. The
    // mark is cut by narrowing the view; nothing is copied.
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
        // An empty write does not use up the line end, so a conversion that produces no text adds
        // nothing to the output.
        if (text.empty()) return true;
        if (!lineEnd_.empty()) {
            const std::string_view lineEnd = lineEnd_;
            // Cleared before the write, so the line end is tried once even when the sink refuses
            // it; the local copy keeps the view for that write.
            lineEnd_ = {};
            if (!sink_.write(lineEnd)) return false;
        }
        return sink_.write(text);
    }

  private:
    TextSink& sink_;
    std::string_view lineEnd_;
};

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
    // A negative size is the sign of failure. Callers cut or copy the data by this number, so they
    // must test it first.
    const int size = checkMacroFile(bytes);
    if (size < 0) reportNotAMacroFile(name, reporter);
    return size;
}

CompiledImage compileMacroText(BlockSource& source, const CompileSettings& settings,
                               Reporter& reporter, MacroImage& image) {
    setUpReporter(reporter, settings.warningLimit);
    // Records never start inside the header: an image of size 0 starts at `kHeaderSize`, one of
    // 200 bytes at 200, right after its last byte.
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
        writeTextFile(data, settings.layout, start, reporter, sink);
        return;
    }
    // The wrapper takes its line end from the same switch as the layout, so the joining line end
    // matches those the writer makes.
    LineStartSink text(sink, lineEndText(settings.layout.lfLineEnds));
    writeTextFile(data, settings.layout, start, reporter, text);
}

}  // namespace olvx
