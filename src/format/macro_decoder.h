// The one reading of a binary macro file's records and of a body's items: the
// loader's checks, the text writer, the tests and the fuzzers all walk a file
// through these, and none reads a byte past the data it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/macro_image.h"
#include "vocab/command_table.h"

namespace olvx {

/// Walks the records of a file's data, from the end of the header on.
class RecordDecoder {
  public:
    explicit RecordDecoder(std::span<const std::uint8_t> data, std::size_t start = kHeaderSize)
        : data_(data), position_(start) {}

    /// The next record, or false when no whole record (header and body) is left.
    bool next(MacroFileRecord& record) {
        if (position_ > data_.size() || data_.size() - position_ < kRecordHeaderSize) return false;
        const std::size_t length = readWord(data_, position_);
        const std::size_t bodyStart = position_ + kRecordHeaderSize;
        if (length > data_.size() - bodyStart) return false;
        record.firstKey = readWord(data_, position_ + 2);
        record.secondKey = readWord(data_, position_ + 4);
        record.body = data_.subspan(bodyStart, length);
        position_ = bodyStart + length;
        return true;
    }

    /// Where the next record would begin: the end of the data once every record was whole.
    std::size_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t position_;
};

/// One item of a body: an opcode and the operand its shape in the command table gives it.
struct BodyItem {
    std::uint16_t position = 0;  ///< of the opcode
    std::uint8_t opcode = 0;
    OperandShape shape = OperandShape::None;
    /// False when the end of the body cuts the operand off; the item then runs to that end.
    bool complete = true;
    std::uint8_t character = 0;  ///< a Character operand
    std::uint16_t offset = 0;    ///< a JumpOffset operand

    /// Where a complete jump leads: its offset's first byte plus the signed offset, in 16 bits.
    std::uint16_t jumpTarget() const { return static_cast<std::uint16_t>(position + 1u + offset); }
};

/// Walks a body item by item.
class BodyDecoder {
  public:
    explicit BodyDecoder(std::span<const std::uint8_t> body) : body_(body) {}

    /// The next item, or false at the end of the body.
    bool next(BodyItem& item) {
        if (position_ >= body_.size()) return false;
        item.position = static_cast<std::uint16_t>(position_);
        item.opcode = body_[position_];
        item.shape = operandShape(item.opcode);
        const std::size_t left = body_.size() - position_ - 1;
        const std::size_t need = operandSize(item.shape);
        item.complete = left >= need;
        item.character = 0;
        item.offset = 0;
        if (!item.complete) {
            position_ = body_.size();
            return true;
        }
        if (item.shape == OperandShape::Character) item.character = body_[position_ + 1];
        if (item.shape == OperandShape::JumpOffset) item.offset = readWord(body_, position_ + 1);
        position_ += 1 + need;
        return true;
    }

    std::size_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> body_;
    std::size_t position_ = 0;
};

}  // namespace olvx
