// The one generator of damaged binary macro files, for the tests of the salvage and the
// measurement of its recovery rates: the ways old disks and copies damage files (cut short, a
// zeroed sector, bursts, bit flips, bytes put in or lost, text-mode transfers both ways), each
// with the map from the damaged bytes back to the file they came from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "olvx/olvx.h"
#include "reliability/macro_generator.h"

namespace olvx::reliability {

enum class DamageKind : std::uint8_t {
    Truncation,     ///< the file cut short at an offset
    ZeroedSector,   ///< one 512-byte sector of the file (from a multiple of 512) set to 0
    Burst,          ///< 1 to 16 bytes overwritten with random bytes
    BitFlip,        ///< one bit turned over
    Insertion,      ///< 1 to 16 random bytes put in
    Deletion,       ///< 1 to 16 bytes taken out
    CrInserted,     ///< a text-mode transfer: a CR put before every LF
    CrLfCollapsed,  ///< a text-mode transfer: every CR LF made LF
    Count
};

inline constexpr std::size_t kDamageKinds = static_cast<std::size_t>(DamageKind::Count);
inline constexpr std::size_t kSectorSize = 512;
inline constexpr int kMaxDamageRun = 16;

inline std::string_view damageName(DamageKind kind) {
    constexpr std::string_view kNames[] = {"truncation",  "zeroed sector",  "burst",
                                           "bit flip",    "insertion",      "deletion",
                                           "CR inserted", "CR LF collapsed"};
    return kNames[static_cast<std::size_t>(kind)];
}

struct DamagedFile {
    std::vector<std::uint8_t> bytes;
    /// For each damaged byte, the offset of the original byte it holds unchanged; -1 for a byte
    /// that was put in or changed.
    std::vector<long> original;
    /// The offsets of the original that were lost or changed (cut off, overwritten, taken out,
    /// or a CR taken out of a pair).
    std::vector<std::size_t> lost;
};

namespace detail {

inline DamagedFile unchanged(const std::vector<std::uint8_t>& file) {
    DamagedFile out;
    out.bytes = file;
    out.original.resize(file.size());
    for (std::size_t i = 0; i < file.size(); ++i) out.original[i] = static_cast<long>(i);
    return out;
}

inline void overwrite(DamagedFile& out, std::size_t at, std::uint8_t byte) {
    if (out.bytes[at] == byte) return;
    out.bytes[at] = byte;
    out.lost.push_back(static_cast<std::size_t>(out.original[at]));
    out.original[at] = -1;
}

}  // namespace detail

/// One damaged copy of `file` (a valid binary macro file); `truncateAt`, when not negative,
/// is the offset a Truncation cuts at (else it is drawn).
inline DamagedFile damageFile(Random& random, const std::vector<std::uint8_t>& file,
                              DamageKind kind, long truncateAt = -1) {
    DamagedFile out = detail::unchanged(file);
    const std::size_t size = file.size();
    auto offsetBelow = [&random](std::size_t n) {
        return static_cast<std::size_t>(
            random.below(static_cast<int>(std::max<std::size_t>(n, 1))));
    };
    switch (kind) {
        case DamageKind::Truncation: {
            const std::size_t at =
                truncateAt >= 0 ? static_cast<std::size_t>(truncateAt) : offsetBelow(size);
            for (std::size_t i = at; i < size; ++i) out.lost.push_back(i);
            out.bytes.resize(at);
            out.original.resize(at);
            break;
        }
        case DamageKind::ZeroedSector: {
            const std::size_t sector = offsetBelow((size + kSectorSize - 1) / kSectorSize);
            const std::size_t end = std::min(size, (sector + 1) * kSectorSize);
            for (std::size_t i = sector * kSectorSize; i < end; ++i) detail::overwrite(out, i, 0);
            break;
        }
        case DamageKind::Burst: {
            const std::size_t length = static_cast<std::size_t>(random.between(1, kMaxDamageRun));
            const std::size_t at = offsetBelow(size);
            for (std::size_t i = at; i < std::min(size, at + length); ++i)
                detail::overwrite(out, i, static_cast<std::uint8_t>(random.below(256)));
            break;
        }
        case DamageKind::BitFlip: {
            const std::size_t at = offsetBelow(size);
            detail::overwrite(out, at,
                              static_cast<std::uint8_t>(out.bytes[at] ^ (1u << random.below(8))));
            break;
        }
        case DamageKind::Insertion: {
            const auto length = static_cast<std::size_t>(random.between(1, kMaxDamageRun));
            const std::size_t at = offsetBelow(size + 1);
            std::vector<std::uint8_t> put(length);
            for (std::uint8_t& byte : put) byte = static_cast<std::uint8_t>(random.below(256));
            out.bytes.insert(out.bytes.begin() + static_cast<long>(at), put.begin(), put.end());
            out.original.insert(out.original.begin() + static_cast<long>(at), length, -1);
            break;
        }
        case DamageKind::Deletion: {
            const auto length = static_cast<std::size_t>(random.between(1, kMaxDamageRun));
            const std::size_t at = offsetBelow(size);
            const std::size_t end = std::min(size, at + length);
            for (std::size_t i = at; i < end; ++i) out.lost.push_back(i);
            out.bytes.erase(out.bytes.begin() + static_cast<long>(at),
                            out.bytes.begin() + static_cast<long>(end));
            out.original.erase(out.original.begin() + static_cast<long>(at),
                               out.original.begin() + static_cast<long>(end));
            break;
        }
        case DamageKind::CrInserted: {
            DamagedFile moved;
            for (std::size_t i = 0; i < size; ++i) {
                if (file[i] == '\n') {
                    moved.bytes.push_back('\r');
                    moved.original.push_back(-1);
                }
                moved.bytes.push_back(file[i]);
                moved.original.push_back(static_cast<long>(i));
            }
            out = std::move(moved);
            break;
        }
        case DamageKind::CrLfCollapsed: {
            DamagedFile moved;
            for (std::size_t i = 0; i < size; ++i) {
                if (file[i] == '\r' && i + 1 < size && file[i + 1] == '\n') {
                    moved.lost.push_back(i);
                    continue;
                }
                moved.bytes.push_back(file[i]);
                moved.original.push_back(static_cast<long>(i));
            }
            out = std::move(moved);
            break;
        }
        case DamageKind::Count:
            break;
    }
    return out;
}

/// A valid binary macro file from the generator, as bytes.
inline std::vector<std::uint8_t> generatedFile(Random& random) {
    Layout layout;
    std::string built = buildMacroFile(randomMacroFile(random, layout));
    return {built.begin(), built.end()};
}

/// `file` with CR LF in it: in 1 to 3 places a typed character followed by a command of one
/// byte becomes CR (13) followed by GotoBlockEnd (10), so that a transfer that collapses CR LF
/// has something to change; nothing when the file has no such place.
inline std::optional<std::vector<std::uint8_t>> withCrLf(Random& random,
                                                         std::vector<std::uint8_t> file) {
    std::vector<std::size_t> places;
    for (const olvx::InspectedRecord& record : olvx::inspect(file).records) {
        for (std::size_t i = 0; i + 1 < record.items.size(); ++i) {
            const olvx::InspectedItem& item = record.items[i];
            if (item.operand == olvx::Operand::Character && item.opcode == 40 && item.complete &&
                record.items[i + 1].operand == olvx::Operand::None)
                places.push_back(item.offset + 1);
        }
    }
    if (places.empty()) return std::nullopt;
    for (int n = random.between(1, 3); n > 0; --n) {
        const std::size_t at =
            places[static_cast<std::size_t>(random.below(static_cast<int>(places.size())))];
        file[at] = '\r';
        file[at + 1] = '\n';
    }
    return file;
}

/// A generated file with CR LF in it (few generated files hold CR LF of themselves).
inline std::vector<std::uint8_t> generatedFileWithCrLf(Random& random) {
    for (;;) {
        if (auto file = withCrLf(random, generatedFile(random))) return *std::move(file);
    }
}

/// A file for a copy with damage of `kind`: one with CR LF in it for a collapsing transfer.
inline std::vector<std::uint8_t> fileToDamage(Random& random, DamageKind kind) {
    return kind == DamageKind::CrLfCollapsed ? generatedFileWithCrLf(random)
                                             : generatedFile(random);
}

/// `count` generated files, each damaged in the next of the kinds in turn, and each followed
/// by its damaged copy.
inline std::vector<std::vector<std::uint8_t>> filesAndDamagedCopies(Random& random, int count) {
    std::vector<std::vector<std::uint8_t>> files;
    for (int n = 0; n < count; ++n) {
        const auto kind = static_cast<DamageKind>(static_cast<std::size_t>(n) % kDamageKinds);
        std::vector<std::uint8_t> file = fileToDamage(random, kind);
        std::vector<std::uint8_t> damaged = damageFile(random, file, kind).bytes;
        files.push_back(std::move(file));
        files.push_back(std::move(damaged));
    }
    return files;
}

}  // namespace olvx::reliability
