// The text output run: the binary macro file loaded, then handed to the text
// writer, whose text goes to the file through the buffered stream.
#include "driver/text_output_run.h"

#include "driver/macro_file_loader.h"
#include "driver/run_flow.h"
#include "textout/text_file_writer.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// The text file as a text sink: pieces collected by the buffered stream.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(BufferedStream& stream) : stream_(stream) {}
    bool write(std::string_view text) override { return stream_.writeText(text) == 0; }

  private:
    BufferedStream& stream_;
};

/// Every step before the writing; false as soon as one fails.
bool openFiles(RunContext& ctx) {
    if (!loadBinaryMacroFile(ctx)) return false;
    const char mode = ctx.options.append && ctx.textFile.exists ? 'a' : 'w';
    ctx.ioStatus = hostStatus(openFile(ctx.platform, ctx.textFile.name, mode, ctx.textHandle));
    return checkIo(ctx, true);
}

}  // namespace

void runTextOutput(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    ctx.reporter.setWarningLimit(ctx.options.warningLimit);
    if (openFiles(ctx)) {
        ctx.stream.beginWriting(ctx.textHandle);
        StreamSink sink(ctx.stream);
        writeTextFile(ctx.image.data(), ctx.options.layout(),
                      TextFileStart{ctx.options.append, ctx.binaryFile.name}, ctx.reporter, sink);
    }
    closeFiles(ctx);
}

}  // namespace olvx
