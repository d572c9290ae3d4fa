// The run's file failures turned into messages.
#include "driver/run_context.h"

namespace olvx {

bool checkIo(RunContext& ctx, bool write) {
    const int status = ctx.ioStatus;
    if (status == 0 || status == IoEndOfFile) return ctx.reporter.runIsGood();
    if (!ctx.reporter.runIsGood()) return false;

    std::string text;
    if (status == IoLinkNotFollowed) {
        const FileInfo& output =
            ctx.options.runMode == RunMode::TextOutput ? ctx.textFile : ctx.binaryFile;
        text = "Output file " + output.name + " is a link that may not be followed.";
    } else {
        text = write ? "Error writing output file" : "Error reading input file";
        if (status == IoNotAFileName) {
            text += " (not a file name)";
        } else {
            const int streamError = write ? ctx.stream.writeError() : ctx.stream.readError();
            text += ioFailureReason(ctx.platform, status, streamError);
        }
        if (isDamagedStatus(status)) text += "; the file may be damaged";
    }
    ctx.reporter.failure(text);
    return false;
}

}  // namespace olvx
