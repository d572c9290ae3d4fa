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
#include "olvx/diagnostic_list.h"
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
        const CompiledImage compiled =
            compileMacroText(source, compileSettingsFor(options), reporter, image);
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
        StringSink text(result.text);
        writeMacroText(binary.first(static_cast<std::size_t>(size)), writeSettingsFor(options),
                       reporter, text);
        result.ok = reporter.exitCode() == 0;
    } catch (const std::exception&) {
        result.text.clear();
        outOfMemory(result.diagnostics);
        result.ok = false;
    }
    return result;
}

}  // namespace olvx
