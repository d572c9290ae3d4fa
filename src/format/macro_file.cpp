// The checks of binary macro files.
#include "format/macro_file.h"

#include "format/macro_decoder.h"
#include "format/macro_image.h"

namespace olvx {
namespace {

/// Header bytes that must match; byte 6 is not examined.
constexpr std::size_t kCheckedHeaderBytes = 6;

bool hasHeader(std::span<const std::uint8_t> data) {
    if (data.size() < kCheckedHeaderBytes) return false;
    for (std::size_t i = 0; i < kCheckedHeaderBytes; ++i)
        if (data[i] != kMacroFileHeader[i]) return false;
    return true;
}

}  // namespace

bool macroFileSizeFits(std::uint64_t size) {
    return size >= kMinMacroFileSize && size <= MaxBinaryFileSize;
}

int walkRecords(std::span<const std::uint8_t> data) {
    if (data.size() < kHeaderSize) return -1;
    RecordDecoder records(data);
    MacroFileRecord record;
    while (records.next(record)) {
    }
    const std::size_t p = records.position();
    if (p == data.size()) return static_cast<int>(p);
    if (data.size() - p >= 2 && data[p] == '\r' && data[p + 1] == '\n') return static_cast<int>(p);
    return -1;
}

int checkMacroFile(std::span<const std::uint8_t> data) {
    if (!macroFileSizeFits(data.size()) || !hasHeader(data)) return -1;
    return walkRecords(data);
}

}  // namespace olvx
