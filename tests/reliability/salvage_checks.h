// What the inspection and the salvage must hold on any input, shared by their fuzz targets, the
// replay of the fuzz corpora and the tests: the inspection agrees with the loader (a model of
// the loader's checks written from the file format, apart from the program's code), and the
// salvage gives a valid file of records taken from the input unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "olvx/olvx.h"

namespace olvx::reliability {

/// Where the loader refuses `data`, from the format's description: -1 when it takes the file.
inline long referenceLoaderBreak(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    if (size < 5) return 0;
    if (size > 4096) return 4096;
    const std::uint8_t header[] = {0xFF, 0xFF, 'T', 'A', 'K', 0x12};
    for (std::size_t i = 0; i < 6; ++i)
        if (i >= size || data[i] != header[i]) return static_cast<long>(i);
    if (size < 7) return static_cast<long>(size);
    std::size_t p = 7;
    while (p < size) {
        if (size - p < 2) break;
        const std::size_t end = p + 6 + (data[p] | (data[p + 1] << 8));
        if (end > size) break;
        p = end;
    }
    if (p == size) return -1;
    if (size - p >= 2 && data[p] == '\r' && data[p + 1] == '\n') return -1;
    return static_cast<long>(p);
}

/// The inspection says what the loader says, and every place it names lies within the data.
inline std::string checkInspection(std::span<const std::uint8_t> data) {
    const Inspection inspection = inspect(data);
    const long expected = referenceLoaderBreak(data);
    if (inspection.valid() != (expected < 0))
        return inspection.valid() ? "valid, but the loader refuses it" : "refused, but valid";
    if (expected >= 0 && inspection.breaks.front().offset != static_cast<std::size_t>(expected))
        return "break at " + std::to_string(inspection.breaks.front().offset) +
               ", the loader's at " + std::to_string(expected);
    if (inspection.size != data.size()) return "wrong size";
    std::size_t next = 7;
    for (const InspectedRecord& record : inspection.records) {
        if (record.offset != next) return "records do not follow each other";
        if (record.offset + record.length > data.size()) return "a record past the data";
        std::size_t item = record.offset + 6;
        for (const InspectedItem& shown : record.items) {
            if (shown.offset != item || shown.bytes.empty())
                return "items do not follow each other";
            for (std::size_t i = 0; i < shown.bytes.size(); ++i)
                if (data[shown.offset + i] != shown.bytes[i]) return "an item's bytes are wrong";
            item += shown.bytes.size();
        }
        if (item != record.offset + record.length) return "items do not fill the body";
        next = record.offset + record.length;
    }
    if (inspection.end != next && !inspection.recordsCut &&
        !(inspection.records.empty() && data.size() < 7))
        return "the walk ends elsewhere than its last record";
    return "";
}

/// The salvage gives a valid binary macro file of its records, the file itself when it was
/// valid, and records that stand in the input byte for byte where it says (unless a text-mode
/// transfer was undone, which moves bytes).
inline std::string checkSalvage(std::span<const std::uint8_t> data) {
    const SalvageResult result = salvage(data);
    if (!result.ok) return "salvage not ok";
    if (referenceLoaderBreak(result.binary) >= 0) return "the salvaged binary is not valid";
    const bool valid = referenceLoaderBreak(data) < 0;
    if (result.valid &&
        !std::equal(data.begin(), data.end(), result.binary.begin(), result.binary.end()))
        return "a valid file's salvage is not the file itself";
    if (valid && !result.valid && result.transfer == TextTransfer::None)
        return "a valid file not taken as valid";
    std::size_t total = 7;
    for (const SalvagedRecord& record : result.records) {
        total += 6 + record.body.size();
        if (record.body.empty() && record.firstKey == 0) return "an empty record salvaged";
        if (result.transfer != TextTransfer::None) continue;
        const std::size_t p = record.offset;
        if (p + 6 + record.body.size() > data.size()) return "a record past the input";
        const std::size_t length = data[p] | (data[p + 1] << 8);
        const std::uint16_t first = static_cast<std::uint16_t>(data[p + 2] | (data[p + 3] << 8));
        const std::uint16_t second = static_cast<std::uint16_t>(data[p + 4] | (data[p + 5] << 8));
        if (length != record.body.size() || first != record.firstKey || second != record.secondKey)
            return "a record's head differs from the input at " + std::to_string(p);
        if (!std::equal(record.body.begin(), record.body.end(),
                        data.begin() + static_cast<long>(p) + 6))
            return "a record's body differs from the input at " + std::to_string(p);
    }
    if (!result.valid && total != result.binary.size()) return "the binary holds other records";
    return "";
}

}  // namespace olvx::reliability
