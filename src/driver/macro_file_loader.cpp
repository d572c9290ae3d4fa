// The loader of binary macro files: the file's bytes into the image, then the format's checks.
#include "driver/macro_file_loader.h"

#include <array>
#include <string>

#include "driver/run_flow.h"
#include "format/macro_file.h"

namespace olvx {

bool loadBinaryMacroFile(RunContext& ctx) {
    const FileInfo& file = ctx.binaryFile;
    int valid = -1;
    // Standard input's size is known only once it is read.
    if (file.standardStream || macroFileSizeFits(file.size)) {
        const char mode = ctx.options.runMode == RunMode::TextOutput ? 'r' : 'u';
        ctx.ioStatus = hostStatus(openRunFile(ctx, file, mode, ctx.binaryHandle));
        if (!checkIo(ctx, false)) return false;
        std::size_t done = 0;
        ctx.ioStatus =
            hostStatus(readFileBlock(ctx.platform, ctx.binaryHandle, ctx.image.bytes, done));
        ctx.image.size = static_cast<std::uint16_t>(done);
        if (!checkIo(ctx, false)) return false;
        valid = checkMacroFile(ctx.image.data());
        // Standard input has no size to look up before: a byte past the image's room makes it
        // too long.
        if (file.standardStream && done == ctx.image.bytes.size() && valid >= 0) {
            std::array<std::uint8_t, 1> more{};
            ctx.ioStatus = hostStatus(readFileBlock(ctx.platform, ctx.binaryHandle, more, done));
            if (!checkIo(ctx, false)) return false;
            if (done != 0) valid = -1;
        }
    }
    if (valid < 0) {
        ctx.reporter.error(file.name + std::string(kNotAMacroFile));
        return false;
    }
    ctx.image.size = static_cast<std::uint16_t>(valid);
    return true;
}

}  // namespace olvx
