// The loader of binary macro files.
#include "binfile/macro_loader.h"

#include "diag/reporter.h"
#include "fileio/io_status.h"

namespace olvx {
namespace {

// A file of 5 bytes passes this limit and is opened; the header check then refuses it.
constexpr std::uint32_t kMinFileSize = 5;

bool hasHeader(std::span<const std::uint8_t> data) {
    // Byte 6 is not examined: any value is accepted.
    if (data.size() < 6) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (data[i] != kMacroFileHeader[i]) return false;
    return true;
}

}  // namespace

// Each step reads the body length at p and jumps over the record header and body, so nothing in
// the bodies is looked at. A record with a one-byte body right after the file header moves p from
// 7 to 14.
int walkRecords(std::span<const std::uint8_t> data) {
    if (data.size() < kHeaderSize) return -1;
    std::size_t size = data.size();
    std::size_t p = kHeaderSize;
    while (p < size) {
        bool overruns = size - p < 2;
        if (!overruns) {
            // The sum is kept in size_t because a length near 65535 would wrap in 16 bits and
            // could send the walk backwards or round forever.
            std::size_t end = p + kRecordHeaderSize + readWord(data, p);
            overruns = end > size;
            if (!overruns) {
                p = end;
                continue;
            }
        }
        // The trailer is tried only once no record fits here: CR LF also reads as the length 2573,
        // and if that many body bytes follow, it is taken as a record.
        if (size - p >= 2 && data[p] == '\r' && data[p + 1] == '\n') return static_cast<int>(p);
        return -1;
    }
    return static_cast<int>(p);
}

void loadBinaryMacroFile(RunContext& ctx) {
    Settings& s = ctx.settings;
    if (!s.runIsGood) return;

    const FileInfo& file = ctx.binaryFile;
    // The size recorded for the file is judged first, so a refused file is never opened and the
    // handle stays as it was.
    bool invalid = file.size < kMinFileSize || file.size > MaxBinaryFileSize;
    if (!invalid) {
        char mode = s.runMode == RunMode::TextOutput ? 'r' : 'u';
        ctx.ioStatus = hostStatus(openFile(ctx.platform, file.name, mode, ctx.binaryHandle));
        if (ctx.ioStatus != 0) {
            checkIo(ctx, false);
            return;
        }
        std::size_t done = 0;
        ctx.ioStatus =
            hostStatus(readFileBlock(ctx.platform, ctx.binaryHandle, ctx.image.bytes, done));
        // The size comes from the bytes really read, not from the recorded file size.
        ctx.image.size = static_cast<std::uint16_t>(done);
        checkIo(ctx, false);
    }

    std::span<const std::uint8_t> data(ctx.image.bytes.data(), ctx.image.size);
    if (s.runIsGood && !invalid) invalid = !hasHeader(data);
    if (s.runIsGood && !invalid) {
        // The size shrinks to the end of the walk, so records appended later overwrite a trailer
        // instead of following it.
        int end = walkRecords(data);
        if (end < 0)
            invalid = true;
        else
            ctx.image.size = static_cast<std::uint16_t>(end);
    }
    // A failed open or read leaves this flag clear, so it is reported once, as an I/O error, and
    // not also as an invalid file.
    if (invalid) {
        reportMessage(ctx, MessageKind::Error,
                      file.name + " is not a valid Olvan binary macro file.", 0, 0);
    }
}

}  // namespace olvx
