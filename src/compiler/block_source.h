// Where the compiler's text comes from: a source that hands it over a block at a
// time, so that a file streams through in constant memory and a text held in
// memory is one block.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace olvx {

class BlockSource {
  public:
    virtual ~BlockSource() = default;
    /// The next block of the text; empty at its end or when a read failed. The block stays
    /// valid until the next call.
    virtual std::span<const std::uint8_t> next() = 0;
    /// True when the last empty block came from a failed read rather than the end of the text.
    virtual bool failed() const { return false; }
    /// After a failed read: what the message about it adds, such as " (Input/output error)";
    /// empty when the reason is not known.
    virtual std::string_view failureReason() const { return {}; }
};

/// A text held in memory, handed over as one block.
class MemorySource : public BlockSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> text) : text_(text) {}
    explicit MemorySource(std::string_view text)
        : text_(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}

    std::span<const std::uint8_t> next() override {
        std::span<const std::uint8_t> block = text_;
        text_ = {};
        return block;
    }

  private:
    std::span<const std::uint8_t> text_;
};

}  // namespace olvx
