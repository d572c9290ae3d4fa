// The loader of binary macro files: the file's bytes into the image, then the format's checks.
#include "driver/macro_file_loader.h"

#include <string>

#include "format/macro_file.h"

namespace olvx {

bool loadBinaryMacroFile(RunContext& ctx) {
    const FileInfo& file = ctx.binaryFile;
    int valid = -1;
    if (macroFileSizeFits(file.size)) {
        const char mode = ctx.options.runMode == RunMode::TextOutput ? 'r' : 'u';
        ctx.ioStatus = hostStatus(openFile(ctx.platform, file.name, mode, ctx.binaryHandle));
        if (!checkIo(ctx, false)) return false;
        std::size_t done = 0;
        ctx.ioStatus =
            hostStatus(readFileBlock(ctx.platform, ctx.binaryHandle, ctx.image.bytes, done));
        ctx.image.size = static_cast<std::uint16_t>(done);
        if (!checkIo(ctx, false)) return false;
        valid = checkMacroFile(ctx.image.data());
    }
    if (valid < 0) {
        ctx.reporter.error(file.name + std::string(kNotAMacroFile));
        return false;
    }
    ctx.image.size = static_cast<std::uint16_t>(valid);
    return true;
}

}  // namespace olvx
