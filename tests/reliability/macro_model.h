// A model of binary macro files for the reliability checks: records (read with the program's own
// checks and decoder), and what writing a record as text and compiling it back must give.
//
// The model reads a body the way the text writer does (literal pairs, isCurrChar with its
// operand, jumps with their offsets, one-byte commands), places a label wherever the writer can
// write one (item starts, isCurrChar operands, the end of the body), and then replays what the
// compiler keeps of the text: unnamed opcodes vanish, opcodes above the table become
// UnknownCommand, MacroBegin, MacroRecord, Literal and UnknownCommand are kept only as the first
// byte, and every jump offset is recomputed from where its label lands. Records whose text
// cannot be compiled back in a predictable way are marked so the caller can leave them out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/macro_decoder.h"
#include "format/macro_file.h"
#include "support/macro_bytes.h"

namespace olvx::reliability {

inline constexpr std::size_t kMaxFileSize = 4096;
inline constexpr std::size_t kFileHeaderSize = 7;
inline constexpr std::size_t kRecordHead = 6;
/// Jumps (and so generated labels) that one compiled definition can hold.
inline constexpr std::size_t kMaxJumpsPerRecord = 32;
inline constexpr std::uint16_t kMainKey = 304;
inline constexpr std::uint8_t kHighestOpcode = 201;
inline constexpr std::array<std::uint8_t, 6> kUnnamedOpcodes = {54, 65, 81, 119, 127, 187};

namespace op {
inline constexpr std::uint8_t InputCh = 40;
inline constexpr std::uint8_t Literal = 43;
inline constexpr std::uint8_t MacroBegin = 92;
inline constexpr std::uint8_t MacroRecord = 94;
inline constexpr std::uint8_t UnknownCommand = 128;
inline constexpr std::uint8_t JFalse = 156;
inline constexpr std::uint8_t JTrue = 157;
inline constexpr std::uint8_t Jump = 158;
inline constexpr std::uint8_t IsCurrChar = 200;
}  // namespace op

struct Record {
    std::uint16_t firstKey = 0;
    std::uint16_t secondKey = 0;
    std::vector<std::uint8_t> body;
    bool operator==(const Record&) const = default;
};

inline bool isUnnamedOpcode(std::uint8_t opcode) {
    for (std::uint8_t unnamed : kUnnamedOpcodes)
        if (opcode == unnamed) return true;
    return false;
}
inline bool isJumpOpcode(std::uint8_t opcode) {
    return opcode == op::JFalse || opcode == op::JTrue || opcode == op::Jump;
}
/// Opcodes that the compiler takes only as the first byte of a body.
inline bool isFirstByteOnly(std::uint8_t opcode) {
    return opcode == op::MacroBegin || opcode == op::MacroRecord || opcode == op::Literal ||
           opcode == op::UnknownCommand;
}

/// The records of a file as the loader takes it (header, record walk, CR LF trailer), or
/// nothing when the loader rejects the file: the program's own checks and record decoder.
inline std::optional<std::vector<Record>> parseMacroFile(std::span<const std::uint8_t> data) {
    int size = checkMacroFile(data);
    if (size < 0) return std::nullopt;
    std::vector<Record> records;
    RecordDecoder decoder(data.first(static_cast<std::size_t>(size)));
    MacroFileRecord record;
    while (decoder.next(record))
        records.push_back({record.firstKey, record.secondKey,
                           std::vector<std::uint8_t>(record.body.begin(), record.body.end())});
    return records;
}

/// The file that the binary output run writes for these records (byte 6 of the header is 0).
inline std::string buildMacroFile(const std::vector<Record>& records) {
    std::string out = testing::kMacroFileHeader;
    for (const Record& r : records)
        out += testing::record(r.firstKey, r.secondKey, std::string(r.body.begin(), r.body.end()));
    return out;
}

/// A place where the text writer can put a label: before item `item`, or between the
/// isCurrChar item `item` and its operand; `item` equal to the item count is the body end.
struct LabelPlace {
    int item = -1;  ///< -1: the jump's target gets no label definition
    bool operand = false;
    bool operator==(const LabelPlace&) const = default;
};

enum class ItemKind : std::uint8_t { Literal, IsCurrChar, Jump, Command };

/// One item of a body as the text writer reads it.
struct Item {
    ItemKind kind = ItemKind::Command;
    std::uint8_t opcode = 0;
    std::uint8_t character = 0;  ///< Literal, and IsCurrChar when hasOperand
    bool hasOperand = false;     ///< IsCurrChar: false only for a 200 that ends the body
    LabelPlace target;           ///< Jump
};

/// Splits a body into items with the program's item decoder, as the text writer reads them;
/// nothing when its last item is cut short (40 ending a body longer than one byte, a jump with
/// fewer than two offset bytes), whose text the writer may choose. A body of one byte is that
/// byte as a command.
inline std::optional<std::vector<Item>> decodeBody(std::span<const std::uint8_t> body) {
    std::vector<Item> items;
    std::vector<int> itemAt(body.size() + 1, -1);  // position -> item index at that start
    std::vector<int> operandOf(body.size() + 1, -1);
    std::vector<std::uint16_t> targets;
    BodyDecoder decoder(body);
    BodyItem decoded;
    while (decoder.next(decoded)) {
        itemAt[decoded.position] = static_cast<int>(items.size());
        Item item;
        item.opcode = decoded.opcode;
        if (decoded.opcode == op::InputCh && body.size() > 1) {
            if (!decoded.complete) return std::nullopt;
            item.kind = ItemKind::Literal;
            item.character = decoded.character;
        } else if (decoded.opcode == op::IsCurrChar) {
            item.kind = ItemKind::IsCurrChar;
            item.hasOperand = decoded.complete;
            item.character = decoded.character;
            if (decoded.complete) operandOf[decoded.position + 1u] = static_cast<int>(items.size());
        } else if (decoded.shape == OperandShape::JumpOffset) {
            if (!decoded.complete) return std::nullopt;
            item.kind = ItemKind::Jump;
            targets.push_back(decoded.jumpTarget());
        }
        items.push_back(item);
    }
    itemAt[body.size()] = static_cast<int>(items.size());
    std::size_t jump = 0;
    for (Item& item : items) {
        if (item.kind != ItemKind::Jump) continue;
        std::uint16_t target = targets[jump++];
        if (target <= body.size()) {
            if (itemAt[target] >= 0) {
                item.target = {itemAt[target], false};
            } else if (operandOf[target] >= 0) {
                item.target = {operandOf[target], true};
            }
        }
    }
    return items;
}

/// What a text output run followed by a binary output run does with one record.
enum class Fate : std::uint8_t {
    Kept,           ///< compiled back into `record`
    Dropped,        ///< leaves no record
    Unpredictable,  ///< one of the cases a round trip does not promise anything for
};

struct Expectation {
    Fate fate = Fate::Kept;
    Record record;
    const char* reason = "";
};

/// The record that compiling the written text of `record` gives back.
inline Expectation expectRoundTrip(const Record& record) {
    Expectation result;
    if (record.body.empty()) return {Fate::Dropped, {}, "empty body"};
    if (record.firstKey == 0) return {Fate::Unpredictable, {}, "first key code 0"};
    if (record.secondKey != 0 && record.firstKey == kMainKey)
        return {Fate::Unpredictable, {}, "main with a second key"};
    // "main" as the second key is refused, which leaves a macro of one key.
    if (record.secondKey != 0 && record.secondKey != kMainKey)
        return {Fate::Dropped, {}, "two keys"};
    if (record.firstKey == kMainKey) return {Fate::Dropped, {}, "key main"};
    std::optional<std::vector<Item>> items = decodeBody(record.body);
    if (!items) return {Fate::Unpredictable, {}, "last item cut short"};

    std::size_t jumps = 0;
    for (const Item& item : *items) jumps += item.kind == ItemKind::Jump ? 1 : 0;
    if (jumps > kMaxJumpsPerRecord) return {Fate::Unpredictable, {}, "more than 32 jumps"};

    std::vector<std::uint8_t>& out = result.record.body;
    std::vector<std::size_t> labelAt(items->size() + 1, 0);
    std::vector<std::size_t> operandLabelAt(items->size(), 0);
    struct Fixup {
        std::size_t operand;
        LabelPlace target;
    };
    std::vector<Fixup> fixups;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Item& item = (*items)[i];
        labelAt[i] = out.size();
        switch (item.kind) {
            case ItemKind::Literal:
                out.push_back(op::InputCh);
                out.push_back(item.character);
                break;
            case ItemKind::IsCurrChar:
                out.push_back(op::IsCurrChar);
                operandLabelAt[i] = out.size();
                if (item.hasOperand) out.push_back(item.character);
                break;
            case ItemKind::Jump:
                out.push_back(item.opcode);
                fixups.push_back({out.size(), item.target});
                out.push_back(2);
                out.push_back(0);
                break;
            case ItemKind::Command: {
                if (isUnnamedOpcode(item.opcode)) break;
                std::uint8_t opcode =
                    item.opcode > kHighestOpcode ? op::UnknownCommand : item.opcode;
                if (opcode == op::MacroBegin) break;
                if (isFirstByteOnly(opcode) && !out.empty()) break;
                out.push_back(opcode);
                break;
            }
        }
    }
    labelAt[items->size()] = out.size();
    for (const Fixup& fixup : fixups) {
        if (fixup.target.item < 0) continue;  // no label: the placeholder offset 2 stays
        auto index = static_cast<std::size_t>(fixup.target.item);
        std::size_t label = fixup.target.operand ? operandLabelAt[index] : labelAt[index];
        auto offset = static_cast<std::uint16_t>(label - fixup.operand);
        out[fixup.operand] = static_cast<std::uint8_t>(offset & 0xFF);
        out[fixup.operand + 1] = static_cast<std::uint8_t>(offset >> 8);
    }
    if (out.empty()) return {Fate::Dropped, {}, "nothing of the body compiles"};
    result.record.firstKey = record.firstKey;
    result.fate = Fate::Kept;
    return result;
}

}  // namespace olvx::reliability
