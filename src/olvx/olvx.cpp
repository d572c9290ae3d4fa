// The library calls: the compiler and the text writer over texts and images
// held in memory, with the messages collected as a list.
#include "olvx/olvx.h"

#include <algorithm>
#include <exception>
#include <string>

#include "compiler/block_source.h"
#include "compiler/labels.h"
#include "compiler/source_reader.h"
#include "diag/reporter.h"
#include "format/macro_image.h"
#include "olvx/conversion.h"
#include "textout/text_sink.h"

namespace olvx {

// The public header states the limits for callers that see no more than it; they are the
// core's own.
static_assert(kMaxBinaryFileSize == MaxBinaryFileSize && kBinaryHeaderSize == kHeaderSize);
static_assert(kMaxTextLineLength == static_cast<std::size_t>(kMaxLineLength));
static_assert(kMaxLabelsPerMacro == kMaxLabels && kMaxJumpsPerMacro == kMaxJumps &&
              kSignificantLabelLength == kMaxLabelNameLength);

namespace {

/// What the message about an `appendTo` that fails the checks calls it.
constexpr std::string_view kAppendToName = "appendTo";

/// Keeps every message as a Diagnostic.
class ListSink : public DiagnosticSink {
  public:
    explicit ListSink(std::vector<Diagnostic>& list) : list_(list) {}
    void report(const Message& m) override {
        list_.push_back(
            Diagnostic{m.kind == MessageKind::Warning ? Severity::Warning : Severity::Error,
                       m.at.line, m.at.column, std::string(m.text), m.code, m.endColumn});
    }

  private:
    std::vector<Diagnostic>& list_;
};

/// Switch values arrive as the program reads them: numbers kept in 16 bits.
std::int16_t switchNumber(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void outOfMemory(std::vector<Diagnostic>& diagnostics) noexcept {
    diagnostics.clear();
    try {
        diagnostics.push_back({Severity::Error, 0, 0, std::string(kOutOfMemoryMessage),
                               DiagnosticCode::OutOfMemory, 0});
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
        MacroImage image;
        if (!options.appendTo.empty()) {
            // An existing file is checked before anything is compiled, as /A checks it.
            const int size = acceptMacroFile(options.appendTo, kAppendToName, reporter);
            if (size < 0) return result;
            std::copy_n(options.appendTo.begin(), size, image.bytes.begin());
            image.size = static_cast<std::uint16_t>(size);
        }
        MemorySource source(text);
        const CompileSettings settings{switchNumber(options.warningLimit), options.utf8};
        const CompiledImage compiled = compileMacroText(source, settings, reporter, image);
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
        const int size = acceptMacroFile(binary, options.sourceName, reporter);
        if (size < 0) return result;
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
        StringSink text(result.text);
        writeMacroText(binary.first(static_cast<std::size_t>(size)), settings, reporter, text);
        result.ok = reporter.exitCode() == 0;
    } catch (const std::exception&) {
        result.text.clear();
        outOfMemory(result.diagnostics);
        result.ok = false;
    }
    return result;
}

}  // namespace olvx
