// The loader of binary macro files: the file's bytes into the image, then the format's checks.
#include "driver/macro_file_loader.h"

#include <algorithm>
#include <array>
#include <string>

#include "driver/run_flow.h"
#include "format/macro_file.h"
#include "olvx/conversion.h"

namespace olvx {

bool loadBinaryMacroFile(RunContext& ctx, FileHandle& handle) {
    const FileInfo& file = ctx.binaryFile;
    int valid = -1;
    // Standard input's size is known only once it is read.
    if (file.standardStream || macroFileSizeFits(file.size)) {
        const OpenMode mode =
            ctx.options.runMode == RunMode::TextOutput ? OpenMode::Read : OpenMode::Update;
        ctx.ioStatus = hostStatus(openRunFile(ctx, file, mode, handle));
        if (!checkIo(ctx, false)) return false;
        // One byte more than a file may hold: the file may have grown since it was looked at,
        // and a larger one is refused, not cut.
        std::array<std::uint8_t, MaxBinaryFileSize + 1> bytes{};
        std::size_t done = 0;
        ctx.ioStatus = hostStatus(readFileBlock(ctx.platform, handle, bytes, done));
        if (!checkIo(ctx, false)) return false;
        if (done <= MaxBinaryFileSize) {
            std::copy_n(bytes.begin(), done, ctx.image.bytes.begin());
            ctx.image.size = static_cast<std::uint16_t>(done);
            valid = checkMacroFile(ctx.image.data());
        }
    }
    if (valid < 0) {
        reportNotAMacroFile(file.name, ctx.reporter);
        return false;
    }
    ctx.image.size = static_cast<std::uint16_t>(valid);
    return true;
}

}  // namespace olvx
