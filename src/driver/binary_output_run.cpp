// The binary output run: the text macro file handed to the compiler a block at
// a time, and the image it fills written in one block.
#include "driver/binary_output_run.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "compiler/block_source.h"
#include "driver/macro_file_loader.h"
#include "driver/run_files.h"
#include "olvx/conversion.h"

namespace olvx {
namespace {

/// The host's preferred read size. What is read, and every message and position, is the same
/// for any block size: the compiler takes lines across the ends of blocks.
constexpr std::size_t kTextBlockSize = 64 * 1024;

/// The text macro file as a block source: whole blocks of kTextBlockSize bytes; a short block
/// is the last one, so that the end of the file costs no further read. A failed read keeps
/// the host's reason for the message about it.
class FileBlockSource : public BlockSource {
  public:
    /// `preread` holds the whole text when it was read before the run began (see readAhead);
    /// the file is read block by block otherwise.
    FileBlockSource(FileSystem& platform, FileHandle& file,
                    const std::vector<std::uint8_t>* preread)
        : platform_(platform), file_(file), preread_(preread) {}

    std::span<const std::uint8_t> next() override {
        if (ended_) return {};
        std::size_t done = 0;
        if (preread_ != nullptr) {
            done = std::min(buffer_.size(), preread_->size() - prereadAt_);
            std::copy_n(preread_->begin() + static_cast<std::ptrdiff_t>(prereadAt_), done,
                        buffer_.begin());
            prereadAt_ += done;
            if (done < buffer_.size()) ended_ = true;
            return std::span<const std::uint8_t>(buffer_.data(), done);
        }
        const int error = readFileBlock(platform_, file_, buffer_, done);
        if (error != 0) {
            failed_ = true;
            reason_ = ioFailureReason(platform_, IoReadFailed, error);
            return {};
        }
        failed_ = false;
        if (done < buffer_.size()) ended_ = true;
        return std::span<const std::uint8_t>(buffer_.data(), done);
    }
    bool failed() const override { return failed_; }
    std::string_view failureReason() const override { return reason_; }

  private:
    FileSystem& platform_;
    FileHandle& file_;
    const std::vector<std::uint8_t>* preread_;
    std::size_t prereadAt_ = 0;
    std::array<std::uint8_t, kTextBlockSize> buffer_{};
    bool ended_ = false;
    bool failed_ = false;
    std::string reason_;
};

/// One binary output run: its files and its image.
class BinaryOutputRun {
  public:
    BinaryOutputRun(const Invocation& invocation, Platform& platform, Reporter& reporter,
                    const LockWait& wait)
        : invocation_(invocation),
          wait_(wait),
          platform_(platform),
          reporter_(reporter),
          input_(platform),
          output_(platform),
          image_(emptyRunImage()) {}

    void run();

  private:
    bool openFiles();
    bool readAhead();
    /// Reports a failed step on the binary macro file (as the output) or the text macro file
    /// (as the input); true when it failed.
    bool failedOutput(const IoResult& result) {
        reportFileFailure(reporter_, platform_, invocation_.binaryFile, FileRole::Output, result);
        return result.failed();
    }
    bool failedInput(const IoResult& result) {
        reportFileFailure(reporter_, platform_, invocation_.textFile, FileRole::Input, result);
        return result.failed();
    }

    const Invocation& invocation_;
    const LockWait& wait_;
    Platform& platform_;
    Reporter& reporter_;
    InputFile input_;
    /// The binary macro file being written (when appending, from the moment the old file is
    /// opened to be loaded): put in place by the last step alone, discarded on every other way
    /// out of the run.
    OutputFile output_;
    MacroImage& image_;
    /// The whole text, when it was read before the binary macro file was locked.
    std::vector<std::uint8_t> text_;
    bool preread_ = false;
};

/// Reads the whole text when it is no regular file (a pipe, a terminal), which may take as long
/// as its writer likes: the binary macro file appended to is locked only once the text is all
/// there. False, with the failure reported, when the text cannot be read.
bool BinaryOutputRun::readAhead() {
    HandleStatus input;
    preread_ = !platform_.statHandle(input_.handle().handle, input) || !input.isRegular;
    if (!preread_) return true;
    std::array<std::uint8_t, kTextBlockSize> block{};
    for (;;) {
        std::size_t done = 0;
        if (failedInput(ioResult(readFileBlock(platform_, input_.handle(), block, done))))
            return false;
        text_.insert(text_.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(done));
        if (done < block.size()) return true;
    }
}

/// Every step up to the compile; false as soon as one fails.
bool BinaryOutputRun::openFiles() {
    if (failedInput(openRunFile(platform_, invocation_.textFile, OpenMode::Read, input_.handle())))
        return false;

    const bool check = invocation_.longOptions.check;
    const FileInfo& binary = invocation_.binaryFile;
    image_.size = kHeaderSize;
    if (invocation_.options.append && binary.exists) {
        if (!check && !readAhead()) return false;
        // A file that fails the checks stops the run here, before it is opened for writing.
        // --check reads only: the file is neither opened for writing nor locked.
        if (!loadBinaryMacroFile(platform_, reporter_, binary,
                                 check ? OpenMode::Read : OpenMode::Update, output_.handle(),
                                 image_, wait_))
            return false;
        if (!check && !binary.standardStream) {
            // Written through the same handle, whose lock is kept until the new contents are
            // in place: no other run can load the old contents and replace them meanwhile.
            return !failedOutput(ioResult(output_.reopenForReplacing()));
        }
        output_.discard();
    }

    // --check compiles and reports, and writes nothing.
    if (check) return true;
    if (failedOutput(openRunFile(platform_, binary, OpenMode::Replace, output_.handle())))
        return false;
    // Looked at once the name has passed the rules for links; nothing is written yet.
    return outputKeepsItsKind(platform_, reporter_, binary, false);
}

void BinaryOutputRun::run() {
    if (!openFiles()) return;
    FileBlockSource source(platform_, input_.handle(), preread_ ? &text_ : nullptr);
    const CompileSettings settings{invocation_.options.warningLimit, invocation_.longOptions.utf8};
    CompiledImage compiled = compileMacroText(source, settings, reporter_, image_);
    // Part of the text was never read, so the records would stand for only some of its
    // macros: the binary macro file keeps what it held. The reader has told the failure.
    if (compiled.inputLost) return;
    // A warning that fails the run leaves the old file as it was.
    if (warningsFail(invocation_, reporter_)) return;
    if (!invocation_.longOptions.check) {
        // Written also after a compile error: the records completed before it. A short write
        // is a failure.
        std::size_t done = 0;
        std::span<const std::uint8_t> data(image_.bytes.data(), compiled.end);
        IoResult written = ioResult(output_.write(data, done));
        if (!written.failed() && done < data.size()) written = {IoShortWrite, 0};
        if (failedOutput(written)) return;
    }
    // The text macro file is closed first, the binary macro file put in place after it.
    const bool told = reportFileFailure(reporter_, platform_, invocation_.textFile, FileRole::Input,
                                        ioResult(input_.close()));
    const IoResult committed = ioResult(output_.commit());
    if (!told) failedOutput(committed);
}

}  // namespace

void runBinaryOutput(const Invocation& invocation, Platform& platform, Reporter& reporter,
                     const LockWait& wait) {
    if (!reporter.runIsGood()) return;
    BinaryOutputRun(invocation, platform, reporter, wait).run();
}

}  // namespace olvx
