// The binary output run: every definition of the text macro file compiled into
// a record of the image, and the image written in one block.
#include "binfile/binary_output_run.h"

#include <algorithm>

#include "binfile/macro_loader.h"
#include "compiler/definition_compiler.h"
#include "diag/reporter.h"
#include "driver/run_flow.h"
#include "fileio/io_status.h"

namespace olvx {
namespace {

/// No record fits once fewer bytes than a record header and one body byte are free.
constexpr std::uint16_t kLastRecordStart = MaxBinaryFileSize - kRecordHeaderSize + 1;

/// Where the records end, and whether all of the text could be read.
struct CompiledRecords {
    std::uint16_t end = kHeaderSize;
    bool inputLost = false;
};

/// Compiles definitions into records from `p` on while the run is good, text is left and a
/// record fits.
CompiledRecords compileRecords(RunContext& ctx, std::uint16_t p) {
    CompilerState state(ctx);
    state.reader.startSource();
    ctx.settings.currentLine = 0;
    std::span<std::uint8_t> image(ctx.image.bytes);

    while (ctx.settings.runIsGood && !state.reader.atEndOfInput() && p < kLastRecordStart) {
        std::size_t bodyStart = std::size_t{p} + kRecordHeaderSize;
        CompiledDefinition compiled;
        compileDefinition(state, image.subspan(bodyStart), compiled);

        std::uint16_t length = compiled.length;
        if (compiled.keyCount > 1) {
            reportMessage(ctx, MessageKind::Warning,
                          "Macros cannot be assigned to two-keys.  Macro skipped.",
                          compiled.keyLine, compiled.keyColumn);
            length = 0;
        }
        if (length > 0) {
            writeWord(image, p, length);
            writeWord(image, p + 2u, compiled.keys[0]);
            writeWord(image, p + 4u, compiled.keys[1]);
            p = static_cast<std::uint16_t>(bodyStart + length);
        }
    }
    return CompiledRecords{p, state.reader.readFailed()};
}

}  // namespace

void runBinaryOutput(RunContext& ctx) {
    Settings& s = ctx.settings;
    if (s.runIsGood) {
        ctx.ioStatus = hostStatus(openFile(ctx.platform, ctx.textFile.name, 'r', ctx.textHandle));
        checkIo(ctx, false);
        ctx.stream.beginReading(ctx.textHandle);
    }

    bool loaded = false;
    if (s.runIsGood && s.append && ctx.binaryFile.exists) {
        // A file that fails the checks stops the run here, before it is opened for writing.
        loadBinaryMacroFile(ctx);
        loaded = s.runIsGood;
        // The file is written through a fresh handle below; this one has served its purpose.
        closeFile(ctx.platform, ctx.binaryHandle);
    }

    if (s.runIsGood) {
        ctx.ioStatus =
            hostStatus(openFile(ctx.platform, ctx.binaryFile.name, 'w', ctx.binaryHandle));
        checkIo(ctx, true);
    }

    if (s.runIsGood) {
        CompiledRecords records = compileRecords(ctx, loaded ? ctx.image.size : kHeaderSize);
        if (records.inputLost) {
            // Part of the text was never read, so the records would stand for only some of its
            // macros: the binary macro file keeps what it held.
            abandonWrites(ctx.binaryHandle);
        } else {
            // Written also after a compile error: the records so far, and the failing macro
            // as far as its body was stored.
            std::copy(kMacroFileHeader.begin(), kMacroFileHeader.end(), ctx.image.bytes.begin());
            std::size_t done = 0;
            std::span<const std::uint8_t> data(ctx.image.bytes.data(), records.end);
            int status = writeFileBlock(ctx.platform, ctx.binaryHandle, data, done);
            ctx.ioStatus = hostStatus(status);
            if (status == 0 && done < data.size()) ctx.ioStatus = IoShortWrite;
            checkIo(ctx, true);
        }
    }

    closeFiles(ctx);
}

}  // namespace olvx
