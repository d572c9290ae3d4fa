// The run's file failures turned into messages.
#include "driver/run_context.h"

#include <algorithm>
#include <array>

#include "textout/text_file_writer.h"

namespace olvx {

bool checkIo(RunContext& ctx, bool write) {
    const int status = ctx.ioStatus;
    if (!isIoFailure(status)) return ctx.reporter.runIsGood();
    // A failed write is told even after a compile error: the user must learn that not even
    // the records before that error were written.
    if (ctx.fileFailureTold || (!write && !ctx.reporter.runIsGood())) return false;

    std::string text;
    DiagnosticCode code = DiagnosticCode::Other;
    if (status == IoLinkNotFollowed) {
        const FileInfo& output =
            ctx.options.runMode == RunMode::TextOutput ? ctx.textFile : ctx.binaryFile;
        text = "Output file " + printableName(output.name) + " is a link that may not be followed.";
    } else {
        text = write ? kWriteFailedMessage : kReadFailedMessage;
        code = write ? DiagnosticCode::WriteFailed : DiagnosticCode::ReadFailed;
        if (status == IoNotAFileName) {
            text += " (not a file name)";
        } else {
            const int streamError = write ? ctx.stream.writeError() : ctx.stream.readError();
            text += ioFailureReason(ctx.platform, status, streamError);
        }
        if (isDamagedStatus(status)) text += "; the file may be damaged";
    }
    ctx.fileFailureTold = true;
    ctx.reporter.error(code, text);
    return false;
}

bool outputKeepsItsKind(RunContext& ctx) {
    const bool textOutput = ctx.options.runMode == RunMode::TextOutput;
    const FileInfo& output = textOutput ? ctx.textFile : ctx.binaryFile;
    if (output.standardStream) return true;
    // Devices and pipes are written as they are, and are never read here.
    PathStatus status = ctx.platform.statPath(output.name);
    if (!status.exists || !status.isRegular) return true;
    std::array<std::uint8_t, kHeaderSize> start{};
    std::size_t done = 0;
    PlatformHandle handle = kNoHandle;
    int opened = ctx.platform.openHandle(output.name, OpenKind::ReadOnly, handle);
    // A file that the user may write but not read is left to the opening for writing.
    if (opened == EACCES || opened == EPERM) return true;
    // A failure to look at the file that is to be written is a failure of the output.
    if (opened == 0) {
        opened = ctx.platform.readHandle(handle, start, done);
        ctx.platform.closeHandle(handle);
    }
    ctx.ioStatus = hostStatus(opened);
    if (!checkIo(ctx, true)) return false;
    // 0xFF 0xFF "TAK": the part of the header that every binary macro file has.
    constexpr std::size_t kSignatureSize = 5;
    const bool binary =
        done >= kSignatureSize &&
        std::equal(start.begin(), start.begin() + kSignatureSize, kMacroFileHeader.begin());
    const bool otherKind = textOutput ? binary : done >= kHeaderSize && !binary;
    if (!otherKind) return true;
    std::string text = "Output file " + printableName(output.name);
    text += textOutput ? " is not a text macro file; not replaced."
                       : " is not a binary macro file; not replaced.";
    ctx.reporter.error(text);
    return false;
}

}  // namespace olvx
