// The record walk of the loader laid open: every record and item of a binary macro file with
// its place, and every check the file fails with where and why.
#include <string>

#include "format/macro_decoder.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "olvx/olvx.h"
#include "olvx/record_walk.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

// Shows the low eight bits alone: 0x1a gives digits 1 and a, and 0x1ff would give 0xff. A negative
// value standing for a missing byte must be handled before the call.
std::string hexByte(std::int64_t value) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text = "0x";
    text += kDigits[static_cast<std::size_t>(value >> 4) & 15];
    text += kDigits[static_cast<std::size_t>(value) & 15];
    return text;
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

Operand operandOf(OperandShape shape) {
    switch (shape) {
        case OperandShape::Character:
            return Operand::Character;
        case OperandShape::JumpOffset:
            return Operand::Label;
        case OperandShape::None:
            break;
    }
    return Operand::None;
}

// A code that is in no table gives an empty name, not an error, so a record with an unknown key
// can still be shown.
std::string_view keyName(std::uint16_t code) {
    const KeyEntry* key = keyByCode(code);
    return key == nullptr ? std::string_view{} : key->name;
}

/// The items of one body, their jump targets resolved against the items' starts.
std::vector<InspectedItem> inspectBody(std::span<const std::uint8_t> body, std::size_t bodyStart) {
    std::vector<InspectedItem> items;
    BodyDecoder decoder(body);
    BodyItem item;
    while (decoder.next(item)) {
        InspectedItem shown{};
        shown.offset = bodyStart + item.position;
        shown.bodyOffset = item.position;
        // After `next` the decoder stands behind the item it gave, so the span from
        // `item.position` to here holds the opcode with whatever operand bytes were there.
        const std::size_t end = decoder.position();
        const std::span<const std::uint8_t> bytes =
            body.subspan(item.position, end - item.position);
        shown.bytes.assign(bytes.begin(), bytes.end());
        shown.opcode = item.opcode;
        // An opcode without a table entry is still listed, with `named` false and an empty name;
        // the walk goes on after it.
        const CommandEntry* command = commandByOpcode(item.opcode);
        shown.named = command != nullptr;
        shown.name = command == nullptr ? std::string_view{} : command->name;
        shown.operand = operandOf(item.shape);
        shown.complete = item.complete;
        // -1 stands for "none" in these three fields. They are filled below only where the operand
        // is complete, so a cut-off operand never shows a made-up value.
        shown.character = -1;
        shown.jumpTarget = -1;
        shown.targetItem = -1;
        if (item.complete && item.shape == OperandShape::Character)
            shown.character = item.character;
        if (item.complete && item.shape == OperandShape::JumpOffset) {
            // Read as signed, so a backward jump shows as a negative number: 0xfffd becomes -3.
            shown.jumpOffset = static_cast<std::int16_t>(item.offset);
            shown.jumpTarget = item.jumpTarget();
            shown.jumpTargetOffset = bodyStart + item.jumpTarget();
        }
        items.push_back(std::move(shown));
    }
    // A second pass, because a forward jump names an item that was not yet decoded when the jump
    // was read. Items without a target, or with one before the body, keep `targetItem` at -1.
    for (InspectedItem& shown : items) {
        if (shown.jumpTarget < 0) continue;
        const auto target = static_cast<std::size_t>(shown.jumpTarget);
        // A jump to the very end of the body is given the index one past the last item: with 4
        // items in a 10-byte body, target 10 gives 4. Users of `targetItem` must expect this
        // before indexing.
        if (target == body.size()) {
            shown.targetItem = static_cast<int>(items.size());
            continue;
        }
        // Only an exact start matches. With items at 0, 1 and 4, target 4 gives index 2, while
        // target 2, inside an item, leaves -1.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].bodyOffset == target) shown.targetItem = static_cast<int>(i);
    }
    return items;
}

}  // namespace

// What `value`, `low` and `high` mean depends on the check, as each case below reads them. The
// cast needs `FileCheck` and `MacroFileCheck` to keep the same numeric values.
FileBreak describeBreak(const MacroFileBreak& found) {
    FileBreak shown{
        static_cast<FileCheck>(found.check), found.offset, found.value, found.low, found.high, {}};
    switch (found.check) {
        case MacroFileCheck::Size:
            shown.text = "the file holds " + number(found.value) + " bytes; a binary macro file " +
                         "holds " + number(found.low) + " to " + number(found.high);
            break;
        case MacroFileCheck::Header:
            shown.text = "header byte " + number(static_cast<std::int64_t>(found.offset)) + " is " +
                         (found.value < 0 ? std::string("missing") : hexByte(found.value)) +
                         "; the header is ff ff 54 41 4b 12 (FF FF \"TAK\" 0x12), this byte " +
                         hexByte(found.low);
            break;
        case MacroFileCheck::HeaderSize:
            shown.text = "the data ends after " + number(found.value) + " bytes, within the " +
                         number(found.low) + "-byte header";
            break;
        case MacroFileCheck::RecordHead:
            shown.text = "a record begins here, but only " + number(found.value) +
                         (found.value == 1 ? " byte is" : " bytes are") + " left of the " +
                         number(found.low) + " of its head";
            break;
        case MacroFileCheck::RecordBody:
            shown.text = "the body length " + number(found.value) +
                         " runs past the end of the data: " + number(found.high) +
                         (found.high == 1 ? " byte is" : " bytes are") +
                         " left after the record's head";
            break;
    }
    return shown;
}

// Decodes the one record whose head is at `offset`, which must be a record's start as a walk finds
// it. When no record can be read there, the result is an empty one with length 0.
InspectedRecord inspectRecord(std::span<const std::uint8_t> data, std::size_t offset) {
    InspectedRecord shown{};
    RecordDecoder decoder(data, offset);
    MacroFileRecord record;
    if (!decoder.next(record)) return shown;
    shown.offset = offset;
    shown.bodyLength = static_cast<std::uint16_t>(record.body.size());
    shown.length = kRecordHeaderSize + record.body.size();
    shown.firstKey = record.firstKey;
    shown.secondKey = record.secondKey;
    shown.firstKeyName = keyName(record.firstKey);
    shown.secondKeyName = keyName(record.secondKey);
    // Item positions count from the body, so the body's own place in the file is passed along to
    // turn them into file offsets.
    shown.items = inspectBody(record.body, offset + kRecordHeaderSize);
    return shown;
}

Inspection inspect(std::span<const std::uint8_t> file) {
    Inspection result{};
    result.size = file.size();
    result.headerRight = !headerBreak(file).has_value();
    // The checks are independent and all are made, so one file can show several breaks: size
    // first, then header, then the record walk.
    if (auto size = sizeBreak(file.size())) result.breaks.push_back(describeBreak(*size));
    if (auto header = headerBreak(file)) result.breaks.push_back(describeBreak(*header));

    const RecordWalkEnd walk = walkRecordsToEnd(file);
    result.end = walk.end;
    result.crLfTrailer = walk.crLfTrailer;
    if (walk.broken) result.breaks.push_back(describeBreak(*walk.broken));
    // Without a whole header there is no place where records could begin; the breaks found so far
    // are the result.
    if (file.size() < kHeaderSize) return result;

    // The same walk again, record by record: it stops where walkRecordsToEnd stopped.
    RecordDecoder decoder(file);
    MacroFileRecord record;
    std::size_t offset = decoder.position();
    while (decoder.next(record)) {
        // The limit is tested on where a record starts: one that begins below it is shown whole,
        // even if it ends beyond. `recordsCut` is set only when a further record was really read.
        if (offset >= kMaxInspectedBytes) {
            result.recordsCut = true;
            break;
        }
        result.records.push_back(inspectRecord(file, offset));
        // Taken after `next`, when the decoder stands at the following record, so `offset` is
        // always the start of the record the next turn reads.
        offset = decoder.position();
    }
    return result;
}

}  // namespace olvx
