// A whole text compiled into an image.
#include "compiler/image_compiler.h"

#include <algorithm>
#include <span>

#include "compiler/definition_compiler.h"

namespace olvx {
namespace {

/// No record fits once fewer bytes than a record header and one body byte are free.
constexpr std::uint16_t kLastRecordStart = MaxBinaryFileSize - kRecordHeaderSize + 1;

}  // namespace

CompiledImage compileImage(BlockSource& source, Reporter& reporter, MacroImage& image,
                           std::uint16_t start, bool utf8) {
    CompilerState state(source, reporter);
    state.utf8 = utf8;
    state.reader.startSource();
    std::span<std::uint8_t> bytes(image.bytes);
    std::uint16_t p = start;

    while (reporter.runIsGood() && !state.reader.textUsedUp() && p < kLastRecordStart) {
        std::size_t bodyStart = std::size_t{p} + kRecordHeaderSize;
        CompiledDefinition compiled;
        const bool complete = compileDefinition(state, bytes.subspan(bodyStart), compiled);

        // Told also when the run stopped in the body: the key spec was read before it.
        std::uint16_t length = compiled.length;
        if (compiled.keyCount > 1) {
            reporter.warning(DiagnosticCode::TwoKeyMacro,
                             "Macros cannot be assigned to two-keys.  Macro skipped.",
                             compiled.keyAt);
            length = 0;
        }
        // A macro during which the run stopped (an error of its own, or too many warnings) is
        // left out: its body may end in half an item, which the editor cannot run safely.
        if (!complete) break;
        if (length > 0) {
            writeWord(bytes, p, length);
            writeWord(bytes, p + 2u, compiled.keys[0]);
            writeWord(bytes, p + 4u, compiled.keys[1]);
            p = static_cast<std::uint16_t>(bodyStart + length);
        }
    }
    CompiledImage result{p, state.reader.readFailed()};
    if (!result.inputLost)
        std::copy(kMacroFileHeader.begin(), kMacroFileHeader.end(), bytes.begin());
    image.size = p;
    return result;
}

}  // namespace olvx
