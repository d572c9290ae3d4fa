// The files of a run, and their failures turned into messages.
#include "driver/run_files.h"

#include <algorithm>
#include <array>
#include <string>

#include "diag/printable_name.h"
#include "format/macro_image.h"

namespace olvx {

bool reportFileFailure(Reporter& reporter, FileSystem& platform, const FileInfo& file,
                       FileRole role, const IoResult& result) {
    if (!result.failed()) return false;
    const bool write = role == FileRole::Output;
    if (!write && !reporter.runIsGood()) return false;

    const int status = result.status;
    std::string text;
    DiagnosticCode code = DiagnosticCode::Other;
    if (status == IoLinkNotFollowed) {
        text = "Output file " + printableName(file.name) + " is a link that may not be followed.";
    } else if (status == IoNotOwned) {
        text =
            "Output file " + printableName(file.name) + " is owned by another user; not replaced.";
    } else if (status == IoLockTimedOut) {
        text = "Output file " + printableName(file.name) +
               " is still locked by another program; nothing written.";
    } else {
        text = write ? kWriteFailedMessage : kReadFailedMessage;
        code = write ? DiagnosticCode::WriteFailed : DiagnosticCode::ReadFailed;
        if (status == IoNotAFileName)
            text += " (not a file name)";
        else
            text += ioFailureReason(platform, result);
        if (isDamagedStatus(status)) text += "; the file may be damaged";
    }
    reporter.error(code, text);
    return true;
}

IoResult openRunFile(Platform& platform, const FileInfo& file, OpenMode mode, FileHandle& handle,
                     const LockWait& wait) {
    if (!file.standardStream) return ioResult(openFile(platform, file.name, mode, handle, wait));
    handle = FileHandle{};
    return ioResult(platform.openStandardStream(mode != OpenMode::Read, handle.handle));
}

IoResult readInput(FileSystem& platform, FileHandle& file, std::size_t keep,
                   std::vector<std::uint8_t>& bytes, std::uint64_t& size) {
    constexpr std::size_t kReadBlock = std::size_t{64} << 10;
    std::vector<std::uint8_t> block(kReadBlock);
    size = bytes.size();
    for (;;) {
        std::size_t done = 0;
        const IoResult result = ioResult(readFileBlock(platform, file, block, done));
        if (result.failed() || done == 0) return result;
        size += done;
        const std::size_t room = keep > bytes.size() ? keep - bytes.size() : 0;
        const std::size_t kept = std::min(room, done);
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(kept));
    }
}

bool outputKeepsItsKind(FileSystem& platform, Reporter& reporter, const FileInfo& output,
                        bool textOutput) {
    std::array<std::uint8_t, kHeaderSize> start{};
    std::size_t done = 0;
    PlatformHandle handle = kNoHandle;
    int opened = 0;
    if (output.standardStream) {
        // A regular file behind standard output is looked at as a named one is: read from its
        // start by a handle of its own.
        PlatformHandle stream = kNoHandle;
        if (platform.openStandardStream(true, stream) != 0) return true;
        HandleStatus behind;
        const bool regular = platform.statHandle(stream, behind) && behind.isRegular;
        opened = regular ? platform.reopenForReading(stream, handle) : ENOTSUP;
        platform.closeHandle(stream);
        if (opened != 0) return true;
    } else {
        // Devices and pipes are written as they are, and are never read here.
        PathStatus status = platform.statPath(output.name);
        if (!status.exists || !status.isRegular) return true;
        opened = platform.openHandle(output.name, OpenKind::ReadOnly, handle);
    }
    // A file that the user may write but not read is left to the opening for writing.
    if (opened == EACCES || opened == EPERM) return true;
    // A failure to look at the file that is to be written is a failure of the output.
    if (opened == 0) {
        opened = platform.readHandle(handle, start, done);
        platform.closeHandle(handle);
    }
    if (opened != 0) {
        reportFileFailure(reporter, platform, output, FileRole::Output, ioResult(opened));
        return false;
    }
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
    reporter.error(text);
    return false;
}

}  // namespace olvx
