// The direction of a check of one file.
#include "driver/single_check.h"

#include <algorithm>
#include <array>

#include "diag/printable_name.h"
#include "driver/prompts.h"
#include "format/macro_image.h"

namespace olvx {

bool beginsWithBinaryHeader(FileSystem& files, const std::string& path) {
    PlatformHandle handle = kNoHandle;
    if (files.openHandle(path, OpenKind::ReadOnly, handle) != 0) return false;
    std::array<std::uint8_t, kHeaderSize> start{};
    std::size_t done = 0;
    const int error = files.readHandle(handle, start, done);
    files.closeHandle(handle);
    // 0xFF 0xFF "TAK": the part of the header that every binary macro file has.
    constexpr std::size_t kSignatureSize = 5;
    return error == 0 && done >= kSignatureSize &&
           std::equal(start.begin(), start.begin() + kSignatureSize, kMacroFileHeader.begin());
}

bool settleSingleCheck(Invocation& invocation, FileSystem& files, Reporter& reporter) {
    Options& options = invocation.options;
    FileInfo named = std::move(invocation.binaryFile);
    invocation.binaryFile = FileInfo{};
    invocation.textFile = FileInfo{};
    // A check writes nothing, so there is nothing to append to and nothing to ask.
    options.append = false;
    options.appendGiven = true;
    if (options.runMode != RunMode::BinaryOutput && options.runMode != RunMode::TextOutput) {
        if (named.standardStream) {
            reporter.error("Give /B or /T to check standard input.");
            return false;
        }
        fillFileInfo(files, named);
        if (named.exists) {
            options.runMode = beginsWithBinaryHeader(files, named.name) ? RunMode::TextOutput
                                                                        : RunMode::BinaryOutput;
        }
    } else {
        fillFileInfo(files, named);
    }
    if (!named.exists) {
        reporter.error("Input file " + printableName(named.name) + " does not exist.");
        return false;
    }
    if (options.runMode == RunMode::TextOutput)
        invocation.binaryFile = std::move(named);
    else
        invocation.textFile = std::move(named);
    return true;
}

}  // namespace olvx
