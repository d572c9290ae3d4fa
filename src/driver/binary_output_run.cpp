// The binary output run: the text macro file handed to the compiler a block at
// a time, and the image it fills written in one block.
#include "driver/binary_output_run.h"

#include <array>
#include <span>
#include <string>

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
    FileBlockSource(FileSystem& platform, FileHandle& file) : platform_(platform), file_(file) {}

    std::span<const std::uint8_t> next() override {
        if (ended_) return {};
        std::size_t done = 0;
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
    std::array<std::uint8_t, kTextBlockSize> buffer_{};
    bool ended_ = false;
    bool failed_ = false;
    std::string reason_;
};

/// One binary output run: its files and its image.
class BinaryOutputRun {
  public:
    BinaryOutputRun(const Invocation& invocation, Platform& platform, Reporter& reporter)
        : invocation_(invocation),
          platform_(platform),
          reporter_(reporter),
          input_(platform),
          output_(platform),
          image_(emptyRunImage()) {}

    void run();

  private:
    bool openFiles();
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
    Platform& platform_;
    Reporter& reporter_;
    InputFile input_;
    /// The binary macro file being written (when appending, from the moment the old file is
    /// opened to be loaded): put in place by the last step alone, discarded on every other way
    /// out of the run.
    OutputFile output_;
    MacroImage& image_;
};

/// Every step up to the compile; false as soon as one fails.
bool BinaryOutputRun::openFiles() {
    if (failedInput(openRunFile(platform_, invocation_.textFile, OpenMode::Read, input_.handle())))
        return false;

    const bool check = invocation_.longOptions.check;
    const FileInfo& binary = invocation_.binaryFile;
    image_.size = kHeaderSize;
    if (invocation_.options.append && binary.exists) {
        // A file that fails the checks stops the run here, before it is opened for writing.
        if (!loadBinaryMacroFile(platform_, reporter_, binary, OpenMode::Update, output_.handle(),
                                 image_))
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
    FileBlockSource source(platform_, input_.handle());
    const CompileSettings settings{invocation_.options.warningLimit, invocation_.longOptions.utf8};
    CompiledImage compiled = compileMacroText(source, settings, reporter_, image_);
    // Part of the text was never read, so the records would stand for only some of its
    // macros: the binary macro file keeps what it held. The reader has told the failure.
    if (compiled.inputLost) return;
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

void runBinaryOutput(const Invocation& invocation, Platform& platform, Reporter& reporter) {
    if (!reporter.runIsGood()) return;
    BinaryOutputRun(invocation, platform, reporter).run();
}

}  // namespace olvx
