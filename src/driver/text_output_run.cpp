// The text output run: the binary macro file loaded, then handed to the text
// writer, whose text goes to the file through the buffered stream.
#include "driver/text_output_run.h"

#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"
#include "olvx/conversion.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// The text file as a text sink: pieces collected by the buffered stream. A failed write is
/// reported here, where the host's reason is known.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(RunContext& ctx) : ctx_(ctx) {}
    bool write(std::string_view text) override {
        if (text.empty() || ctx_.stream.writeText(text) == 0) return true;
        checkIo(ctx_, true);
        return false;
    }

  private:
    RunContext& ctx_;
};

/// Every step before the writing; false as soon as one fails. `startsLine` tells whether the
/// text appended must begin with a line break, the file's last byte being no line feed.
bool openFiles(RunContext& ctx, bool& startsLine) {
    startsLine = false;
    if (!loadBinaryMacroFile(ctx, ctx.input)) return false;
    // --check lays the text out and reports, and writes nothing.
    if (ctx.longOptions.check) return true;
    const OpenMode mode =
        ctx.options.append && ctx.textFile.exists ? OpenMode::Append : OpenMode::Replace;
    FileHandle& output = ctx.output.handle();
    ctx.ioStatus = hostStatus(openRunFile(ctx, ctx.textFile, mode, output));
    if (!checkIo(ctx, true)) return false;
    // Looked at once the name has passed the rules for links; nothing is written yet.
    if (!outputKeepsItsKind(ctx)) {
        ctx.output.discard();
        return false;
    }
    if (mode == OpenMode::Append) {
        int last = lastByteBeforeAppend(ctx.platform, output, ctx.textFile.name);
        if (last < 0 && output.canCutBack && output.originalSize > 0) {
            // The file has bytes, but its last one could not be read: where the appended text
            // would begin is unknown. The host's reason is not known here.
            ctx.ioStatus = IoWriteFailed;
            return checkIo(ctx, true);
        }
        startsLine = last >= 0 && last != '\n';
    }
    return true;
}

/// Takes the text and keeps none of it, for --check.
class DiscardSink : public TextSink {
  public:
    bool write(std::string_view) override { return true; }
};

}  // namespace

void runTextOutput(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    bool startsLine = false;
    if (openFiles(ctx, startsLine)) {
        WriteSettings settings;
        settings.layout = ctx.options.layout();
        settings.layout.utf8 = ctx.longOptions.utf8;
        settings.layout.lfLineEnds = ctx.longOptions.eol == LineEnd::Lf;
        settings.warningLimit = ctx.options.warningLimit;
        settings.headerComment = !ctx.options.append;
        settings.sourceName = ctx.binaryFile.name;
        // The file appended to ends in the middle of a line: the text begins a line of its own.
        settings.startsLine = startsLine;
        if (ctx.longOptions.check) {
            DiscardSink sink;
            writeMacroText(ctx.image.data(), settings, ctx.reporter, sink);
        } else {
            ctx.stream.beginWriting(ctx.output.handle());
            StreamSink sink(ctx);
            writeMacroText(ctx.image.data(), settings, ctx.reporter, sink);
        }
    }
    closeFiles(ctx);
}

}  // namespace olvx
