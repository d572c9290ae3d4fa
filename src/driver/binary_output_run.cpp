// The binary output run: the text macro file handed to the compiler a block at
// a time, and the image it fills written in one block.
#include "driver/binary_output_run.h"

#include <array>
#include <span>
#include <string>

#include "compiler/block_source.h"
#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"
#include "olvx/conversion.h"

namespace olvx {
namespace {

constexpr std::size_t kTextBlockSize = 4096;

/// The text macro file as a block source: whole blocks of 4096 bytes; a short block is the
/// last one, so that the end of the file costs no further read. A failed read keeps the
/// host's reason for the message about it.
class FileBlockSource : public BlockSource {
  public:
    explicit FileBlockSource(RunContext& ctx) : ctx_(ctx) {}

    std::span<const std::uint8_t> next() override {
        if (ended_) {
            ctx_.ioStatus = IoEndOfFile;
            return {};
        }
        std::size_t done = 0;
        const int error = readFileBlock(ctx_.platform, ctx_.input, buffer_, done);
        if (error != 0) {
            ctx_.ioStatus = IoReadFailed;
            failed_ = true;
            reason_ = ioFailureReason(ctx_.platform, IoReadFailed, error);
            return {};
        }
        failed_ = false;
        if (done < buffer_.size()) ended_ = true;
        ctx_.ioStatus = done == 0 ? IoEndOfFile : IoOk;
        return std::span<const std::uint8_t>(buffer_.data(), done);
    }
    bool failed() const override { return failed_; }
    std::string_view failureReason() const override { return reason_; }

  private:
    RunContext& ctx_;
    std::array<std::uint8_t, kTextBlockSize> buffer_{};
    bool ended_ = false;
    bool failed_ = false;
    std::string reason_;
};

/// Writes the compiled image in one block; a short write is a failure.
void writeImage(RunContext& ctx, std::uint16_t end) {
    std::size_t done = 0;
    std::span<const std::uint8_t> data(ctx.image.bytes.data(), end);
    int status = ctx.output.write(data, done);
    ctx.ioStatus = hostStatus(status);
    if (status == 0 && done < data.size()) ctx.ioStatus = IoShortWrite;
    checkIo(ctx, true);
}

/// Every step up to the compile; false as soon as one fails.
bool openFiles(RunContext& ctx, std::uint16_t& start) {
    ctx.ioStatus = hostStatus(openRunFile(ctx, ctx.textFile, OpenMode::Read, ctx.input));
    if (!checkIo(ctx, false)) return false;

    start = kHeaderSize;
    if (ctx.options.append && ctx.binaryFile.exists) {
        // A file that fails the checks stops the run here, before it is opened for writing.
        if (!loadBinaryMacroFile(ctx, ctx.output.handle())) {
            ctx.output.discard();
            return false;
        }
        start = ctx.image.size;
        if (!ctx.longOptions.check && !ctx.binaryFile.standardStream) {
            // Written through the same handle, whose lock is kept until the new contents are
            // in place: no other run can load the old contents and replace them meanwhile.
            ctx.ioStatus = hostStatus(ctx.output.reopenForReplacing());
            return checkIo(ctx, true);
        }
        ctx.output.discard();
    }

    // --check compiles and reports, and writes nothing.
    if (ctx.longOptions.check) return true;
    ctx.ioStatus =
        hostStatus(openRunFile(ctx, ctx.binaryFile, OpenMode::Replace, ctx.output.handle()));
    if (!checkIo(ctx, true)) return false;
    // Looked at once the name has passed the rules for links; nothing is written yet.
    if (outputKeepsItsKind(ctx)) return true;
    ctx.output.discard();
    return false;
}

}  // namespace

void runBinaryOutput(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    std::uint16_t start = kHeaderSize;
    if (openFiles(ctx, start)) {
        FileBlockSource source(ctx);
        ctx.image.size = start;
        const CompileSettings settings{ctx.options.warningLimit, ctx.longOptions.utf8};
        CompiledImage compiled = compileMacroText(source, settings, ctx.reporter, ctx.image);
        if (ctx.longOptions.check) {
            // Nothing was opened for writing.
        } else if (compiled.inputLost) {
            // Part of the text was never read, so the records would stand for only some of its
            // macros: the binary macro file keeps what it held. The reader has told the failure.
            ctx.output.discard();
            ctx.fileFailureTold = true;
        } else {
            // Written also after a compile error: the records completed before it.
            writeImage(ctx, compiled.end);
        }
    }
    closeFiles(ctx);
}

}  // namespace olvx
