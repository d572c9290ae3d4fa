// The text output run: the binary macro file loaded, then handed to the text
// writer, whose text goes to the file through the buffered stream.
#include "driver/text_output_run.h"

#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"
#include "textout/text_file_writer.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// The text file as a text sink: pieces collected by the buffered stream. A failed write is
/// reported here, where the host's reason is known.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(RunContext& ctx) : ctx_(ctx) {}
    bool write(std::string_view text) override {
        if (ctx_.stream.writeText(text) == 0) return true;
        checkIo(ctx_, true);
        return false;
    }

  private:
    RunContext& ctx_;
};

/// Every step before the writing; false as soon as one fails.
bool openFiles(RunContext& ctx) {
    if (!loadBinaryMacroFile(ctx)) return false;
    // --check lays the text out and reports, and writes nothing.
    if (ctx.longOptions.check) return true;
    const char mode = ctx.options.append && ctx.textFile.exists ? 'a' : 'w';
    ctx.ioStatus = hostStatus(openRunFile(ctx, ctx.textFile, mode, ctx.textHandle));
    return checkIo(ctx, true);
}

/// Takes the text and keeps none of it, for --check.
class DiscardSink : public TextSink {
  public:
    bool write(std::string_view) override { return true; }
};

}  // namespace

void runTextOutput(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    ctx.reporter.setWarningLimit(ctx.options.warningLimit);
    if (openFiles(ctx)) {
        const TextFileStart start{ctx.options.append, ctx.binaryFile.name};
        LayoutOptions layout = ctx.options.layout();
        layout.utf8 = ctx.longOptions.utf8;
        layout.lfLineEnds = ctx.longOptions.eol == LineEnd::Lf;
        if (ctx.longOptions.check) {
            DiscardSink sink;
            writeTextFile(ctx.image.data(), layout, start, ctx.reporter, sink);
        } else {
            ctx.stream.beginWriting(ctx.textHandle);
            StreamSink sink(ctx);
            writeTextFile(ctx.image.data(), layout, start, ctx.reporter, sink);
        }
    }
    closeFiles(ctx);
}

}  // namespace olvx
