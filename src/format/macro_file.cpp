// The checks of binary macro files.
#include "format/macro_file.h"

#include <algorithm>
#include <cstdint>

#include "format/macro_decoder.h"
#include "format/macro_image.h"

namespace olvx {
namespace {

/// Header bytes that must match; byte 6 is not examined.
constexpr std::size_t kCheckedHeaderBytes = 6;

}  // namespace

bool macroFileSizeFits(std::uint64_t size) {
    return size >= kMinMacroFileSize && size <= MaxBinaryFileSize;
}

// The reported range is inclusive at both ends, matching the comparisons in macroFileSizeFits.
std::optional<MacroFileBreak> sizeBreak(std::uint64_t size) {
    if (macroFileSizeFits(size)) return std::nullopt;
    // An oversized file is reported at the limit, the offset of its first excess byte; an
    // undersized one at 0.
    const std::size_t offset = size > MaxBinaryFileSize ? MaxBinaryFileSize : 0;
    // Clamped before the cast, so a size above INT64_MAX can't turn negative in the report.
    const auto value = static_cast<std::int64_t>(
        std::min<std::uint64_t>(size, static_cast<std::uint64_t>(INT64_MAX)));
    return MacroFileBreak{MacroFileCheck::Size, offset, value, kMinMacroFileSize,
                          MaxBinaryFileSize};
}

std::optional<MacroFileBreak> headerBreak(std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < kCheckedHeaderBytes; ++i) {
        const std::int64_t expected = kMacroFileHeader[i];
        // Tested before data[i] is read, so short data ends here; -1 is a found value no real byte
        // can have.
        if (i >= data.size())
            return MacroFileBreak{MacroFileCheck::Header, i, -1, expected, expected};
        if (data[i] != kMacroFileHeader[i])
            return MacroFileBreak{MacroFileCheck::Header, i, data[i], expected, expected};
    }
    return std::nullopt;
}

RecordWalkEnd walkRecordsToEnd(std::span<const std::uint8_t> data) {
    RecordWalkEnd walk;
    if (data.size() < kHeaderSize) {
        walk.end = data.size();
        walk.broken =
            MacroFileBreak{MacroFileCheck::HeaderSize, data.size(),
                           static_cast<std::int64_t>(data.size()), kHeaderSize, kHeaderSize};
        return walk;
    }
    RecordDecoder records(data);
    MacroFileRecord record;
    // next() moves on only past a whole record, so the position left behind is where the first
    // incomplete one starts.
    while (records.next(record)) {
    }
    const std::size_t p = records.position();
    walk.end = p;
    if (p == data.size()) return walk;
    const std::size_t left = data.size() - p;
    // Reached only when these bytes don't begin a whole record. The end stays on the CR, and
    // whatever follows the LF is not examined.
    if (left >= 2 && data[p] == '\r' && data[p + 1] == '\n') {
        walk.crLfTrailer = true;
        return walk;
    }
    if (left < kRecordHeaderSize) {
        walk.broken = MacroFileBreak{MacroFileCheck::RecordHead, p, static_cast<std::int64_t>(left),
                                     kRecordHeaderSize, kRecordHeaderSize};
    } else {
        // The record header is whole here, so its length must exceed the bytes left: a length of
        // 12 with 10 bytes after the header reports 12 against 0 to 10.
        walk.broken = MacroFileBreak{MacroFileCheck::RecordBody, p, readWord(data, p), 0,
                                     static_cast<std::int64_t>(left - kRecordHeaderSize)};
    }
    return walk;
}

// With a CR LF trailer the result is the offset of the CR, not the data size.
int walkRecords(std::span<const std::uint8_t> data) {
    const RecordWalkEnd walk = walkRecordsToEnd(data);
    return walk.broken ? -1 : static_cast<int>(walk.end);
}

// Stops at the first failure, so records are walked only once size and header have passed.
std::optional<MacroFileBreak> firstBreak(std::span<const std::uint8_t> data) {
    if (auto size = sizeBreak(data.size())) return size;
    if (auto header = headerBreak(data)) return header;
    return walkRecordsToEnd(data).broken;
}

int checkMacroFile(std::span<const std::uint8_t> data) {
    if (sizeBreak(data.size()) || headerBreak(data)) return -1;
    return walkRecords(data);
}

}  // namespace olvx
