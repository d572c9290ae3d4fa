// The page's binding of the library: two C functions that the script calls through
// ccall, each returning one result block in the module's memory.
//
// A result block is a run of little-endian 32-bit words and bytes:
//   ok, payload length, the payload bytes (the binary file or the text),
//   diagnostic count, then per diagnostic: severity (0 warning, 1 error), line,
//   column, message length, the message bytes.
// The block stays valid until the next call; the script copies what it needs at once.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "olvx/olvx.h"

namespace {

std::vector<std::uint8_t> resultBlock;

void putWord(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        resultBlock.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    putWord(static_cast<std::uint32_t>(size));
    resultBlock.insert(resultBlock.end(), bytes, bytes + size);
}

const std::uint8_t* finishBlock(bool ok, const void* payload, std::size_t payloadSize,
                                const std::vector<olvx::Diagnostic>& diagnostics) {
    resultBlock.clear();
    putWord(ok ? 1 : 0);
    putBytes(payload, payloadSize);
    putWord(static_cast<std::uint32_t>(diagnostics.size()));
    for (const olvx::Diagnostic& d : diagnostics) {
        putWord(d.severity == olvx::Severity::Error ? 1 : 0);
        putWord(static_cast<std::uint32_t>(d.line));
        putWord(static_cast<std::uint32_t>(d.column));
        putBytes(d.message.data(), d.message.size());
    }
    return resultBlock.data();
}

}  // namespace

extern "C" {

/// Compiles `size` bytes of text macro file at `text`, as `olvx /B /A-` does.
const std::uint8_t* olvxCompile(const char* text, int size, int warningLimit) {
    olvx::CompileOptions options;
    options.warningLimit = warningLimit;
    const olvx::CompileResult result = olvx::compileText(
        std::string_view(text, size > 0 ? static_cast<std::size_t>(size) : 0), options);
    return finishBlock(result.ok, result.binary.data(), result.binary.size(), result.diagnostics);
}

/// Writes `size` bytes of binary macro file at `binary` as text, as `olvx /T /A-` does with
/// the switches given; `name` (`nameSize` bytes) is the file's name for the header and the
/// loader's message.
const std::uint8_t* olvxWriteText(const std::uint8_t* binary, int size, const char* name,
                                  int nameSize, int lineWidth, int indent, int continuationMarks,
                                  int doubleQuotes, int underscores, int mixedCase,
                                  int warningLimit) {
    olvx::TextOptions options;
    options.lineWidth = lineWidth;
    options.indent = indent;
    options.continuationMarks = continuationMarks != 0;
    options.doubleQuotes = doubleQuotes != 0;
    options.underscores = underscores != 0;
    options.mixedCase = mixedCase != 0;
    options.warningLimit = warningLimit;
    options.sourceName.assign(name, nameSize > 0 ? static_cast<std::size_t>(nameSize) : 0);
    const olvx::TextResult result = olvx::writeText(
        std::span<const std::uint8_t>(binary, size > 0 ? static_cast<std::size_t>(size) : 0),
        options);
    return finishBlock(result.ok, result.text.data(), result.text.size(), result.diagnostics);
}

}  // extern "C"
