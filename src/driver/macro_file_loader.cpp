// The loader of binary macro files: the file's bytes into the image, then the format's checks.
#include "driver/macro_file_loader.h"

#include <algorithm>
#include <array>

#include "driver/run_files.h"
#include "format/macro_file.h"
#include "olvx/conversion.h"

namespace olvx {

MacroImage& emptyRunImage() {
    static MacroImage image;
    image.bytes.fill(0);
    image.size = 0;
    return image;
}

bool loadBinaryMacroFile(Platform& platform, Reporter& reporter, const FileInfo& file,
                         OpenMode mode, FileHandle& handle, MacroImage& image,
                         const LockWait& wait) {
    int valid = -1;
    // Standard input's size is known only once it is read.
    if (file.standardStream || macroFileSizeFits(file.size)) {
        IoResult result = openRunFile(platform, file, mode, handle, wait);
        if (result.failed()) {
            reportFileFailure(reporter, platform, file, FileRole::Input, result);
            return false;
        }
        // One byte more than a file may hold: the file may have grown since it was looked at,
        // and a larger one is refused, not cut.
        std::array<std::uint8_t, MaxBinaryFileSize + 1> bytes{};
        std::size_t done = 0;
        result = ioResult(readFileBlock(platform, handle, bytes, done));
        if (result.failed()) {
            reportFileFailure(reporter, platform, file, FileRole::Input, result);
            return false;
        }
        if (done <= MaxBinaryFileSize) {
            std::copy_n(bytes.begin(), done, image.bytes.begin());
            image.size = static_cast<std::uint16_t>(done);
            valid = checkMacroFile(image.data());
        }
    }
    if (valid < 0) {
        reportNotAMacroFile(file.name, reporter);
        return false;
    }
    image.size = static_cast<std::uint16_t>(valid);
    return true;
}

}  // namespace olvx
