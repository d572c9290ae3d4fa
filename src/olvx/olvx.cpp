// The library calls: each runs the program's own run on files held in memory.
#include "olvx/olvx.h"

#include <new>

#include "binfile/binary_output_run.h"
#include "driver/run_context.h"
#include "driver/run_flow.h"
#include "support/memory_platform.h"
#include "textout/text_output_run.h"

namespace olvx {
namespace {

// Names no file on a host can have, so that the source name of a text run cannot meet them.
const std::string kTextName("\0text", 5);
const std::string kBinaryName("\0binary", 7);

void startRun(RunContext& ctx, RunMode mode, std::vector<Diagnostic>& diagnostics) {
    initialize(ctx);
    ctx.settings.runMode = mode;
    ctx.diagnostics = &diagnostics;
}

FileInfo memoryFile(const testing::MemoryPlatform& host, const std::string& name) {
    FileInfo info;
    info.name = name;
    auto it = host.files.find(name);
    if (it != host.files.end()) {
        info.exists = true;
        info.size = static_cast<std::uint32_t>(it->second.size());
    }
    return info;
}

}  // namespace

CompileResult compileText(std::string_view text, const CompileOptions& options) {
    CompileResult result{{}, {}, false};
    try {
        testing::MemoryPlatform host;
        host.files[kTextName] = std::string(text);
        if (!options.appendTo.empty())
            host.files[kBinaryName].assign(options.appendTo.begin(), options.appendTo.end());
        RunContext ctx(host);
        startRun(ctx, RunMode::BinaryOutput, result.diagnostics);
        ctx.settings.warningLimit = static_cast<std::int16_t>(options.warningLimit);
        ctx.settings.append = !options.appendTo.empty();
        ctx.textFile = memoryFile(host, kTextName);
        ctx.binaryFile = memoryFile(host, kBinaryName);
        runBinaryOutput(ctx);
        auto it = host.files.find(kBinaryName);
        if (it != host.files.end()) result.binary.assign(it->second.begin(), it->second.end());
        result.ok = ctx.settings.exitCode == 0;
    } catch (const std::bad_alloc&) {
        result.binary.clear();
        result.diagnostics.push_back({Severity::Error, 0, 0, "Not enough memory."});
        result.ok = false;
    }
    return result;
}

TextResult writeText(std::span<const std::uint8_t> binary, const TextOptions& options) {
    TextResult result{{}, {}, false};
    try {
        testing::MemoryPlatform host;
        const std::string binaryName =
            options.sourceName == kTextName ? kBinaryName : options.sourceName;
        host.files[binaryName].assign(binary.begin(), binary.end());
        RunContext ctx(host);
        startRun(ctx, RunMode::TextOutput, result.diagnostics);
        Settings& s = ctx.settings;
        s.lineWidth = static_cast<std::int16_t>(options.lineWidth);
        s.indent = static_cast<std::int16_t>(options.indent);
        s.continuation = options.continuationMarks;
        s.doubleQuotes = options.doubleQuotes;
        s.underscores = options.underscores;
        s.mixedCase = options.mixedCase;
        s.warningLimit = static_cast<std::int16_t>(options.warningLimit);
        ctx.binaryFile = memoryFile(host, binaryName);
        ctx.textFile = memoryFile(host, kTextName);
        runTextOutput(ctx);
        auto it = host.files.find(kTextName);
        if (it != host.files.end()) result.text = it->second;
        result.ok = ctx.settings.exitCode == 0;
    } catch (const std::bad_alloc&) {
        result.text.clear();
        result.diagnostics.push_back({Severity::Error, 0, 0, "Not enough memory."});
        result.ok = false;
    }
    return result;
}

}  // namespace olvx
