// The text output run: the binary macro file loaded, then handed to the text
// writer, whose text goes to the file through the buffered stream.
#include "driver/text_output_run.h"

#include "driver/macro_file_loader.h"
#include "driver/run_files.h"
#include "fileio/buffered_stream.h"
#include "olvx/conversion.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// The text file as a text sink: pieces collected by the buffered stream. A failed write is
/// reported here, where the host's reason is known, and the writer told to stop.
class StreamSink : public TextSink {
  public:
    StreamSink(BufferedStream& stream, Reporter& reporter, FileSystem& platform,
               const FileInfo& file)
        : stream_(stream), reporter_(reporter), platform_(platform), file_(file) {}
    bool write(std::string_view text) override {
        if (failed_) return false;
        if (text.empty()) return true;
        IoResult result = stream_.writeText(text);
        if (!result.failed()) return true;
        failed_ = true;
        reportFileFailure(reporter_, platform_, file_, FileRole::Output, result);
        return false;
    }
    bool failed() const { return failed_; }

  private:
    BufferedStream& stream_;
    Reporter& reporter_;
    FileSystem& platform_;
    const FileInfo& file_;
    bool failed_ = false;
};

/// Takes the text and keeps none of it, for --check.
class DiscardSink : public TextSink {
  public:
    bool write(std::string_view) override { return true; }
};

/// One text output run: its files and the image it writes.
class TextOutputRun {
  public:
    TextOutputRun(const Invocation& invocation, Platform& platform, Reporter& reporter,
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
    bool openOutput(bool& startsLine);
    bool failedOutput(const IoResult& result) {
        reportFileFailure(reporter_, platform_, invocation_.textFile, FileRole::Output, result);
        return result.failed();
    }
    void closeInput() {
        reportFileFailure(reporter_, platform_, invocation_.binaryFile, FileRole::Input,
                          ioResult(input_.close()));
    }

    const Invocation& invocation_;
    const LockWait& wait_;
    Platform& platform_;
    Reporter& reporter_;
    InputFile input_;
    /// The text macro file being written: put in place by the last step alone, discarded on
    /// every other way out of the run.
    OutputFile output_;
    MacroImage& image_;
};

/// Opens the text file to be written; false as soon as a step fails. `startsLine` tells whether
/// the text appended must begin with a line break, the file's last byte being no line feed.
bool TextOutputRun::openOutput(bool& startsLine) {
    startsLine = false;
    const FileInfo& text = invocation_.textFile;
    const OpenMode mode =
        invocation_.options.append && text.exists ? OpenMode::Append : OpenMode::Replace;
    FileHandle& output = output_.handle();
    if (failedOutput(openRunFile(platform_, text, mode, output, wait_))) return false;
    // Looked at once the name has passed the rules for links; nothing is written yet.
    if (!outputKeepsItsKind(platform_, reporter_, text, true)) return false;
    if (mode == OpenMode::Append) {
        int last = lastByteBeforeAppend(platform_, output, text.name);
        if (last < 0 && output.canCutBack && output.originalSize > 0) {
            // The file has bytes, but its last one could not be read: where the appended text
            // would begin is unknown. The host's reason is not known here.
            failedOutput({IoWriteFailed, 0});
            return false;
        }
        startsLine = last >= 0 && last != '\n';
    }
    return true;
}

void TextOutputRun::run() {
    if (!loadBinaryMacroFile(platform_, reporter_, invocation_.binaryFile, OpenMode::Read,
                             input_.handle(), image_))
        return;
    const bool check = invocation_.longOptions.check;
    bool startsLine = false;
    // --check lays the text out and reports, and writes nothing.
    if (!check && !openOutput(startsLine)) return;

    WriteSettings settings;
    settings.layout = invocation_.options.layout();
    settings.layout.utf8 = invocation_.longOptions.utf8;
    settings.layout.lfLineEnds = invocation_.longOptions.eol == LineEnd::Lf;
    settings.warningLimit = invocation_.options.warningLimit;
    settings.headerComment = !invocation_.options.append;
    settings.sourceName = invocation_.binaryFile.name;
    // The file appended to ends in the middle of a line: the text begins a line of its own.
    settings.startsLine = startsLine;
    if (check) {
        DiscardSink sink;
        writeMacroText(image_.data(), settings, reporter_, sink);
        closeInput();
        return;
    }
    BufferedStream stream(platform_);
    stream.beginWriting(output_.handle());
    StreamSink sink(stream, reporter_, platform_, invocation_.textFile);
    writeMacroText(image_.data(), settings, reporter_, sink);
    if (sink.failed()) return;
    // The text macro file is put in place first, the binary macro file closed after it.
    if (failedOutput(stream.flushOutput())) return;
    if (failedOutput(ioResult(output_.commit()))) return;
    closeInput();
}

}  // namespace

void runTextOutput(const Invocation& invocation, Platform& platform, Reporter& reporter,
                   const LockWait& wait) {
    if (!reporter.runIsGood()) return;
    TextOutputRun(invocation, platform, reporter, wait).run();
}

}  // namespace olvx
