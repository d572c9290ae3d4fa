// The binary output run: the text macro file handed to the compiler a block at
// a time, and the image it fills written in one block.
#include "driver/binary_output_run.h"

#include <array>
#include <span>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"

namespace olvx {
namespace {

constexpr std::size_t kTextBlockSize = 4096;

/// The text macro file as a block source: whole blocks of 4096 bytes; a short block is the
/// last one, so that the end of the file costs no further read.
class FileBlockSource : public BlockSource {
  public:
    explicit FileBlockSource(RunContext& ctx) : ctx_(ctx) {}

    std::span<const std::uint8_t> next() override {
        if (ended_) {
            ctx_.ioStatus = IoEndOfFile;
            return {};
        }
        std::size_t done = 0;
        if (readFileBlock(ctx_.platform, ctx_.textHandle, buffer_, done) != 0) {
            ctx_.ioStatus = IoReadFailed;
            failed_ = true;
            return {};
        }
        failed_ = false;
        if (done < buffer_.size()) ended_ = true;
        ctx_.ioStatus = done == 0 ? IoEndOfFile : std::int16_t{0};
        return std::span<const std::uint8_t>(buffer_.data(), done);
    }
    bool failed() const override { return failed_; }

  private:
    RunContext& ctx_;
    std::array<std::uint8_t, kTextBlockSize> buffer_{};
    bool ended_ = false;
    bool failed_ = false;
};

/// Writes the compiled image in one block; a short write is a failure.
void writeImage(RunContext& ctx, std::uint16_t end) {
    std::size_t done = 0;
    std::span<const std::uint8_t> data(ctx.image.bytes.data(), end);
    int status = writeFileBlock(ctx.platform, ctx.binaryHandle, data, done);
    ctx.ioStatus = hostStatus(status);
    if (status == 0 && done < data.size()) ctx.ioStatus = IoShortWrite;
    checkIo(ctx, true);
}

/// Every step up to the compile; false as soon as one fails.
bool openFiles(RunContext& ctx, std::uint16_t& start) {
    ctx.ioStatus = hostStatus(openFile(ctx.platform, ctx.textFile.name, 'r', ctx.textHandle));
    if (!checkIo(ctx, false)) return false;

    start = kHeaderSize;
    if (ctx.options.append && ctx.binaryFile.exists) {
        // A file that fails the checks stops the run here, before it is opened for writing.
        bool loaded = loadBinaryMacroFile(ctx);
        // The file is written through a fresh handle below; this one has served its purpose.
        closeFile(ctx.platform, ctx.binaryHandle);
        if (!loaded) return false;
        start = ctx.image.size;
    }

    ctx.ioStatus = hostStatus(openFile(ctx.platform, ctx.binaryFile.name, 'w', ctx.binaryHandle));
    return checkIo(ctx, true);
}

}  // namespace

void runBinaryOutput(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    ctx.reporter.setWarningLimit(ctx.options.warningLimit);
    std::uint16_t start = kHeaderSize;
    if (openFiles(ctx, start)) {
        FileBlockSource source(ctx);
        CompiledImage compiled = compileImage(source, ctx.reporter, ctx.image, start);
        if (compiled.inputLost) {
            // Part of the text was never read, so the records would stand for only some of its
            // macros: the binary macro file keeps what it held.
            abandonWrites(ctx.binaryHandle);
        } else {
            // Written also after a compile error: the records so far, and the failing macro
            // as far as its body was stored.
            writeImage(ctx, compiled.end);
        }
    }
    closeFiles(ctx);
}

}  // namespace olvx
