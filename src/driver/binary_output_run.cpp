// The binary output run: the text macro file handed to the compiler a block at
// a time, and the image it fills written in one block.
#include "driver/binary_output_run.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "compiler/block_source.h"
#include "compiler/image_compiler.h"
#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

constexpr std::size_t kTextBlockSize = 4096;

/// The text macro file as a block source: whole blocks of 4096 bytes; a short block is the
/// last one, so that the end of the file costs no further read.
class FileBlockSource : public BlockSource {
  public:
    /// With `skipByteOrderMark`, a UTF-8 byte-order mark that the file begins with is passed
    /// over.
    /// `preread` holds the whole text when it was read before the run began (see readAhead);
    /// the file is read block by block otherwise.
    FileBlockSource(RunContext& ctx, bool skipByteOrderMark,
                    const std::vector<std::uint8_t>* preread)
        : ctx_(ctx), skipByteOrderMark_(skipByteOrderMark), preread_(preread) {}

    std::span<const std::uint8_t> next() override {
        std::span<const std::uint8_t> block = nextBlock();
        if (skipByteOrderMark_ && !block.empty()) {
            skipByteOrderMark_ = false;
            const std::string_view start(reinterpret_cast<const char*>(block.data()), block.size());
            if (start.starts_with(kUtf8ByteOrderMark))
                block = block.subspan(kUtf8ByteOrderMark.size());
        }
        return block;
    }
    bool failed() const override { return failed_; }

  private:
    std::span<const std::uint8_t> nextBlock() {
        if (ended_) {
            ctx_.ioStatus = IoEndOfFile;
            return {};
        }
        std::size_t done = 0;
        if (preread_ != nullptr) {
            done = std::min(buffer_.size(), preread_->size() - prereadAt_);
            std::copy_n(preread_->begin() + static_cast<std::ptrdiff_t>(prereadAt_), done,
                        buffer_.begin());
            prereadAt_ += done;
        } else if (readFileBlock(ctx_.platform, ctx_.input, buffer_, done) != 0) {
            ctx_.ioStatus = IoReadFailed;
            failed_ = true;
            return {};
        }
        failed_ = false;
        if (done < buffer_.size()) ended_ = true;
        ctx_.ioStatus = done == 0 ? IoEndOfFile : IoOk;
        return std::span<const std::uint8_t>(buffer_.data(), done);
    }

    RunContext& ctx_;
    bool skipByteOrderMark_;
    const std::vector<std::uint8_t>* preread_;
    std::size_t prereadAt_ = 0;
    std::array<std::uint8_t, kTextBlockSize> buffer_{};
    bool ended_ = false;
    bool failed_ = false;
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

/// Reads the whole text into `text` when it is no regular file (a pipe, a terminal), which may
/// take as long as its writer likes: the binary macro file appended to is locked only once the
/// text is all there. False, with the failure reported, when the text cannot be read.
bool readAhead(RunContext& ctx, std::vector<std::uint8_t>& text, bool& preread) {
    HandleStatus input;
    preread = !ctx.platform.statHandle(ctx.input.handle, input) || !input.isRegular;
    if (!preread) return true;
    std::array<std::uint8_t, kTextBlockSize> block{};
    for (;;) {
        std::size_t done = 0;
        ctx.ioStatus = hostStatus(readFileBlock(ctx.platform, ctx.input, block, done));
        if (!checkIo(ctx, false)) return false;
        text.insert(text.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(done));
        if (done < block.size()) return true;
    }
}

/// Every step up to the compile; false as soon as one fails.
bool openFiles(RunContext& ctx, std::uint16_t& start, std::vector<std::uint8_t>& text,
               bool& preread) {
    preread = false;
    ctx.ioStatus = hostStatus(openRunFile(ctx, ctx.textFile, OpenMode::Read, ctx.input));
    if (!checkIo(ctx, false)) return false;

    start = kHeaderSize;
    if (ctx.options.append && ctx.binaryFile.exists) {
        if (!ctx.longOptions.check && !readAhead(ctx, text, preread)) return false;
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
    ctx.reporter.setWarningLimit(ctx.options.warningLimit);
    std::uint16_t start = kHeaderSize;
    std::vector<std::uint8_t> text;
    bool preread = false;
    if (openFiles(ctx, start, text, preread)) {
        const bool utf8 = ctx.longOptions.utf8;
        FileBlockSource source(ctx, utf8, preread ? &text : nullptr);
        CompiledImage compiled = compileImage(source, ctx.reporter, ctx.image, start, utf8);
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
