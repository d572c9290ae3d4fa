// The library calls: the compiler and the text writer over texts and images
// held in memory, with the messages collected as a list.
#include "olvx/olvx.h"

#include <exception>
#include <string>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "diag/reporter.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "textout/text_file_writer.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

constexpr std::string_view kProgramName = "OLVX";
/// What the message about an `appendTo` that fails the checks calls it.
constexpr std::string_view kAppendToName = "appendTo";

/// Keeps every message as a Diagnostic.
class ListSink : public DiagnosticSink {
  public:
    explicit ListSink(std::vector<Diagnostic>& list) : list_(list) {}
    void report(const Message& m) override {
        list_.push_back(
            Diagnostic{m.kind == MessageKind::Warning ? Severity::Warning : Severity::Error,
                       m.at.line, m.at.column, std::string(m.text)});
    }

  private:
    std::vector<Diagnostic>& list_;
};

/// Switch values arrive as the program reads them: numbers kept in 16 bits.
std::int16_t switchNumber(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void reportNotAMacroFile(Reporter& reporter, std::string_view name) {
    std::string text = printableName(name);
    text.append(kNotAMacroFile);
    reporter.error(text);
}

void outOfMemory(std::vector<Diagnostic>& diagnostics) noexcept {
    diagnostics.clear();
    try {
        diagnostics.push_back({Severity::Error, 0, 0, "Not enough memory."});
    } catch (const std::exception&) {
        // Not even the message could be made: the caller sees ok == false and no output.
        diagnostics.clear();
    }
}

}  // namespace

CompileResult compileText(std::string_view text, const CompileOptions& options) {
    CompileResult result{{}, {}, false};
    try {
        ListSink sink(result.diagnostics);
        Reporter reporter(sink);
        reporter.setPrefix(kProgramName);
        reporter.setWarningLimit(switchNumber(options.warningLimit));

        MacroImage image;
        std::uint16_t start = kHeaderSize;
        if (!options.appendTo.empty()) {
            // An existing file is checked before anything is compiled, as /A checks it.
            int size = checkMacroFile(options.appendTo);
            if (size < 0) {
                reportNotAMacroFile(reporter, kAppendToName);
                return result;
            }
            std::copy_n(options.appendTo.begin(), size, image.bytes.begin());
            start = static_cast<std::uint16_t>(size);
        }
        MemorySource source(text);
        CompiledImage compiled = compileImage(source, reporter, image, start);
        result.binary.assign(image.bytes.begin(), image.bytes.begin() + compiled.end);
        result.ok = reporter.exitCode() == 0;
    } catch (const std::exception&) {
        // Only allocation can throw here (bad_alloc, or length_error for a string).
        result.binary.clear();
        outOfMemory(result.diagnostics);
        result.ok = false;
    }
    return result;
}

TextResult writeText(std::span<const std::uint8_t> binary, const TextOptions& options) {
    TextResult result{{}, {}, false};
    try {
        ListSink sink(result.diagnostics);
        Reporter reporter(sink);
        reporter.setPrefix(kProgramName);
        reporter.setWarningLimit(switchNumber(options.warningLimit));

        int size = checkMacroFile(binary);
        if (size < 0) {
            reportNotAMacroFile(reporter, options.sourceName);
            return result;
        }
        LayoutOptions layout;
        layout.lineWidth = switchNumber(options.lineWidth);
        layout.indent = switchNumber(options.indent);
        layout.continuation = options.continuationMarks;
        layout.doubleQuotes = options.doubleQuotes;
        layout.underscores = options.underscores;
        layout.mixedCase = options.mixedCase;
        StringSink text(result.text);
        writeTextFile(binary.first(static_cast<std::size_t>(size)), layout,
                      TextFileStart{false, options.sourceName}, reporter, text);
        result.ok = reporter.exitCode() == 0;
    } catch (const std::exception&) {
        result.text.clear();
        outOfMemory(result.diagnostics);
        result.ok = false;
    }
    return result;
}

}  // namespace olvx
