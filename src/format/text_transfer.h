// Undoing a text-mode transfer of a binary macro file: a CR put before LF bytes, or CR LF
// pairs made into LF, found by the record walk that fills the data exactly once it is undone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace olvx {

enum class TransferKind : std::uint8_t { CrInserted, CrLfCollapsed };

struct UndoneTransfer {
    TransferKind kind;
    std::vector<std::uint8_t> bytes;  ///< the file as it was before the transfer
    /// For each byte of `bytes`, the offset in the damaged data it was read from.
    std::vector<std::size_t> origin;
};

/// The file before a text-mode transfer, when undoing one makes the records end exactly at the
/// end of the data and leaves a file of at most 4096 bytes with a right header; nothing when no
/// such undoing is found within a bounded search. Where the damaged bytes leave a choice (an LF
/// that may or may not have had a CR before it), the reading that the transfer most often
/// leaves is tried first: a CR before an LF was put there, an LF stood alone.
std::optional<UndoneTransfer> undoTextTransfer(std::span<const std::uint8_t> damaged);

}  // namespace olvx
