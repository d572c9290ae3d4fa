// The one generator of random binary macro files, for the round-trip property, the round trips
// through the program, the check of the library against the program and the browser's samples:
// every shape of body item (strings, control and high characters, quote characters, isCurrChar,
// repeat counts, every kind of jump target, one-byte bodies, unnamed keys) and, unless told
// otherwise, the cases whose result the model predicts (macro_model.h).
//
// Without those modelled changes a file comes back byte for byte: it leaves out what the text
// form cannot carry (more than 32 jumps in a body, key code 304, two keys, a zero first key,
// opcodes without a name or above 201, a body that begins with MacroBegin, an empty body, the
// opcodes 43, 92, 94 and 128 after the first byte of a body, jumps to places that are no item's
// start, a 200 ending a body) and what a line of text cannot hold (a long run of doubled quote
// characters).
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reliability/macro_model.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx::reliability {

/// A small, fixed generator (splitmix64), so that a seed names the same file everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A number from 0 to n - 1 (n > 0).
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& values) {
        return values[static_cast<std::size_t>(below(static_cast<int>(values.size())))];
    }

  private:
    std::uint64_t state_;
};

/// The layout switches of a text output run.
struct Layout {
    int width = 80;
    int indent = 9;
    bool continuation = false;
    bool doubleQuotes = true;
    bool underscores = false;
    bool mixedCase = true;

    std::vector<std::string> switches() const {
        return {"/W" + std::to_string(width), "/I" + std::to_string(indent),
                continuation ? "/C+" : "/C-", doubleQuotes ? "/Q+" : "/Q-",
                underscores ? "/U+" : "/U-",  mixedCase ? "/M+" : "/M-"};
    }
    std::string describe() const {
        std::string text;
        for (const std::string& s : switches()) text += s + " ";
        return text;
    }
    char quote() const { return doubleQuotes ? '"' : '\''; }
};

inline Layout randomLayout(Random& random) {
    static const std::vector<int> kWidths = {0, 1, 2, 5, 10, 20, 40, 79, 80, 81, 999, 1000};
    static const std::vector<int> kIndents = {-5, 0, 1, 2, 9, 14, 59, 60, 61, 100};
    Layout layout;
    int w = random.below(10);
    layout.width = w < 3   ? random.pick(kWidths)
                   : w < 8 ? random.between(0, 160)
                           : random.between(0, 1000);
    if (random.chance(2)) layout.width = random.chance(50) ? -random.between(1, 50) : 1500;
    layout.indent = random.chance(30) ? random.pick(kIndents) : random.between(1, 60);
    layout.continuation = random.chance(40);
    layout.doubleQuotes = random.chance(60);
    layout.underscores = random.chance(40);
    layout.mixedCase = random.chance(60);
    return layout;
}

/// What the generator may put into a file besides the shapes that round-trip unchanged.
struct GeneratorOptions {
    /// Also unnamed opcodes, opcodes above 201, MacroBegin first, the first-byte-only
    /// opcodes later in a body, jumps to no label, a 200 ending a body, key main and two keys:
    /// cases whose result the model predicts.
    bool modelledChanges = true;
    /// When not 0, the file is filled up to this many bytes (7 to 4096); else its size is drawn.
    std::size_t fileSize = 0;
};

namespace detail {

/// An item being planned; jump targets are settled once every item is known.
struct PlannedItem {
    Item item;
    /// Unlabelled: a place the writer can put no label at (inside an item, past the body).
    enum class Aim : std::uint8_t { Self, Forward, Backward, End, Operand, Unlabelled };
    Aim aim = Aim::Self;
};

/// A literal character, weighted towards the bytes the writer treats apart: control codes,
/// bytes above 126, both quote characters and the punctuation of the text macro format.
inline std::uint8_t randomCharacter(Random& random, const Layout& layout, bool avoidQuote) {
    static const std::string kMarks = " &*;#\\:_";
    int kind = random.below(8);
    auto c = static_cast<std::uint8_t>(
        kind == 0   ? random.below(32)
        : kind == 1 ? random.between(127, 255)
        : kind == 2 ? (random.chance(50) ? '"' : '\'')
        : kind == 3 ? random.below(256)
        : kind == 4
            ? kMarks[static_cast<std::size_t>(random.below(static_cast<int>(kMarks.size())))]
            : random.between(32, 126));
    if (avoidQuote && c == static_cast<std::uint8_t>(layout.quote())) c = 'q';
    return c;
}

inline std::uint8_t randomNamedOpcode(Random& random, bool firstByte) {
    for (;;) {
        auto opcode = static_cast<std::uint8_t>(random.below(kHighestOpcode + 1));
        if (isUnnamedOpcode(opcode) || isJumpOpcode(opcode)) continue;
        if (opcode == op::InputCh || opcode == op::IsCurrChar || opcode == op::MacroBegin) continue;
        if (isFirstByteOnly(opcode) && !firstByte) continue;
        return opcode;
    }
}

inline std::uint8_t randomModelledOpcode(Random& random, bool firstByte) {
    switch (random.below(4)) {
        case 0:
            return kUnnamedOpcodes[static_cast<std::size_t>(random.below(6))];
        case 1:
            return static_cast<std::uint8_t>(random.between(kHighestOpcode + 1, 255));
        case 2:
            return firstByte ? op::MacroBegin : op::Literal;
        default: {
            static const std::vector<std::uint8_t> kLater = {op::MacroBegin, op::MacroRecord,
                                                             op::Literal, op::UnknownCommand};
            return random.pick(kLater);
        }
    }
}

inline std::uint16_t randomKey(Random& random) {
    for (;;) {
        int k = random.below(10);
        auto key = static_cast<std::uint16_t>(k < 7   ? random.between(1, 304)
                                              : k < 9 ? random.between(1, 20)
                                                      : random.between(305, 65535));
        if (key != kMainKey) return key;
    }
}

/// Encodes planned items; jump offsets lead to the places the items aim at.
inline std::vector<std::uint8_t> encode(Random& random, std::vector<PlannedItem>& items) {
    std::vector<std::size_t> start(items.size() + 1, 0);
    std::vector<std::size_t> operands;  // positions of isCurrChar operands
    std::size_t size = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        start[i] = size;
        const Item& item = items[i].item;
        switch (item.kind) {
            case ItemKind::Literal:
                size += 2;
                break;
            case ItemKind::IsCurrChar:
                if (item.hasOperand) operands.push_back(size + 1);
                size += item.hasOperand ? 2 : 1;
                break;
            case ItemKind::Jump:
                size += 3;
                break;
            case ItemKind::Command:
                size += 1;
                break;
        }
    }
    start[items.size()] = size;
    std::vector<std::uint8_t> body;
    body.reserve(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PlannedItem& planned = items[i];
        const Item& item = planned.item;
        body.push_back(item.opcode);
        if (item.kind == ItemKind::Literal) body.push_back(item.character);
        if (item.kind == ItemKind::IsCurrChar && item.hasOperand) body.push_back(item.character);
        if (item.kind != ItemKind::Jump) continue;
        std::size_t target = start[i];
        using Aim = PlannedItem::Aim;
        switch (planned.aim) {
            case Aim::Self:
                break;
            case Aim::End:
                target = size;
                break;
            case Aim::Forward:
                target = start[static_cast<std::size_t>(
                    random.between(static_cast<int>(i) + 1, static_cast<int>(items.size())))];
                break;
            case Aim::Backward:
                target = start[static_cast<std::size_t>(random.between(0, static_cast<int>(i)))];
                break;
            case Aim::Operand:
                if (!operands.empty()) target = random.pick(operands);
                break;
            case Aim::Unlabelled:
                target = random.chance(50)
                             ? start[i] + 1 + static_cast<std::size_t>(random.below(2))
                             : size + 1 + static_cast<std::size_t>(random.below(60000));
                break;
        }
        auto offset = static_cast<std::uint16_t>(target - (start[i] + 1));
        body.push_back(static_cast<std::uint8_t>(offset & 0xFF));
        body.push_back(static_cast<std::uint8_t>(offset >> 8));
    }
    return body;
}

/// A body of about `budget` bytes (at least 1, at most `budget`).
inline std::vector<std::uint8_t> randomBody(Random& random, const Layout& layout,
                                            const GeneratorOptions& options, std::size_t budget) {
    if (budget == 1 || random.chance(8)) {
        // One-byte bodies are written as a command name alone.
        int k = random.below(10);
        std::uint8_t opcode;
        if (k == 0)
            opcode = op::InputCh;
        else if (k == 1 && options.modelledChanges)
            opcode = op::IsCurrChar;
        else if (k == 2)
            opcode = static_cast<std::uint8_t>(std::vector<int>{
                op::Literal, op::MacroRecord, op::UnknownCommand}[random.below(3)]);
        else if (k == 3 && options.modelledChanges)
            opcode = randomModelledOpcode(random, true);
        else
            opcode = randomNamedOpcode(random, true);
        return {opcode};
    }
    // Long runs of quote characters are written doubled and without a fit test, which can push a
    // line past the 1,000 characters the reader takes; keep runs short, and wide lines free of
    // them.
    bool avoidQuote = layout.width > 990;
    int quoteRun = 0;
    int jumps = 0;
    int jumpLimit = random.chance(10) ? static_cast<int>(kMaxJumpsPerRecord) : random.between(0, 6);
    int style = random.below(4);  // 0: text, 1: commands, 2: jumps, 3: mixed
    std::vector<PlannedItem> items;
    std::size_t size = 0;
    while (size < budget) {
        std::size_t left = budget - size;
        PlannedItem planned;
        Item& item = planned.item;
        int k = random.below(100);
        int literalShare = style == 0 ? 75 : style == 1 ? 15 : 35;
        int jumpShare = style == 2 ? 25 : 6;
        bool first = items.empty();
        if (left >= 2 && k < literalShare) {
            item.kind = ItemKind::Literal;
            item.opcode = op::InputCh;
            item.character = randomCharacter(random, layout, avoidQuote || quoteRun >= 3);
            quoteRun =
                item.character == static_cast<std::uint8_t>(layout.quote()) ? quoteRun + 1 : 0;
        } else if (left >= 3 && k < literalShare + jumpShare && jumps < jumpLimit) {
            item.kind = ItemKind::Jump;
            item.opcode = static_cast<std::uint8_t>(op::JFalse + random.below(3));
            planned.aim = options.modelledChanges && random.chance(3)
                              ? PlannedItem::Aim::Unlabelled
                              : static_cast<PlannedItem::Aim>(random.below(5));
            ++jumps;
        } else if (left >= 2 && k < literalShare + jumpShare + 6) {
            item.kind = ItemKind::IsCurrChar;
            item.opcode = op::IsCurrChar;
            item.hasOperand = true;
            item.character = randomCharacter(random, layout, false);
        } else if (left >= 4 && random.chance(3)) {
            // A repeat count: RepeatCmd, its digits, and the Return that closes it.
            item.kind = ItemKind::Command;
            item.opcode = kOpRepeatCmd;
            items.push_back(planned);
            std::string digits = std::to_string(random.between(1, 9999)).substr(0, (left - 2) / 2);
            for (char digit : digits) {
                PlannedItem literal;
                literal.item.kind = ItemKind::Literal;
                literal.item.opcode = op::InputCh;
                literal.item.character = static_cast<std::uint8_t>(digit);
                items.push_back(literal);
            }
            item.opcode = kOpReturn;
            size += 1 + 2 * digits.size();  // and the Return, below
            quoteRun = 0;
        } else if (left == 1 && !first && options.modelledChanges && random.chance(20)) {
            item.kind = ItemKind::IsCurrChar;  // a 200 that ends the body, with no operand
            item.opcode = op::IsCurrChar;
        } else {
            item.kind = ItemKind::Command;
            item.opcode = options.modelledChanges && random.chance(4)
                              ? randomModelledOpcode(random, first)
                              : randomNamedOpcode(random, first);
        }
        if (item.kind != ItemKind::Literal) quoteRun = 0;
        size += item.kind == ItemKind::Literal      ? 2
                : item.kind == ItemKind::Jump       ? 3
                : item.kind == ItemKind::IsCurrChar ? (item.hasOperand ? 2 : 1)
                                                    : 1;
        items.push_back(planned);
        if (item.kind == ItemKind::IsCurrChar && !item.hasOperand) break;
    }
    return encode(random, items);
}

}  // namespace detail

/// A file of random records that fits the 4096-byte limit; now and then filled exactly.
inline std::vector<Record> randomMacroFile(Random& random, const Layout& layout,
                                           const GeneratorOptions& options = {}) {
    std::vector<Record> records;
    std::size_t limit = random.chance(10)   ? kMaxFileSize
                        : random.chance(30) ? static_cast<std::size_t>(random.between(7, 200))
                                            : static_cast<std::size_t>(random.between(7, 4096));
    bool fill = limit == kMaxFileSize || random.chance(20);
    if (options.fileSize != 0) {
        limit = options.fileSize;
        fill = true;
    }
    std::size_t size = kFileHeaderSize;
    int count = random.between(0, 40);
    for (int n = 0; n < count || fill; ++n) {
        if (size + kRecordHead + 1 > limit) break;
        std::size_t room = limit - size - kRecordHead;
        std::size_t budget = random.chance(70)   ? static_cast<std::size_t>(random.between(1, 40))
                             : random.chance(80) ? static_cast<std::size_t>(random.between(1, 400))
                                                 : room;
        if (budget > room) budget = room;
        // Leave no gap smaller than a record when the file is to be filled.
        if (fill && room - budget < kRecordHead + 1) budget = room;
        Record record;
        record.firstKey = detail::randomKey(random);
        if (options.modelledChanges && random.chance(3)) {
            if (random.chance(50))
                record.firstKey = kMainKey;
            else
                record.secondKey = random.chance(20) ? kMainKey : detail::randomKey(random);
        }
        record.body = detail::randomBody(random, layout, options, budget);
        size += kRecordHead + record.body.size();
        records.push_back(std::move(record));
    }
    return records;
}

/// The item shapes a file can hold, for tests that show that the generator made each of them.
enum class Shape : std::uint8_t {
    OneByteBody,
    OneByteInputCh,
    FirstOnlyOpcode,  ///< 43, 94 or 128 as the first byte
    Command,
    PrintableCharacter,
    HighCharacter,  ///< 127 to 255
    ControlCharacter,
    QuoteCharacter,  ///< '"' or '\''
    IsCurrCharPrintable,
    IsCurrCharQuote,
    IsCurrCharControl,
    RepeatCount,  ///< RepeatCmd followed by a digit
    JumpBack,
    JumpForward,
    JumpToItself,
    JumpToTheEnd,
    JumpToAnOperand,  ///< a label between isCurrChar and its character
    SharedTarget,     ///< two jumps to one place
    UnnamedKey,
    Count
};

using ShapeCounts = std::array<int, static_cast<std::size_t>(Shape::Count)>;

/// Adds up the item shapes of the records, read as the text writer reads them.
inline void countShapes(const std::vector<Record>& records, ShapeCounts& counts) {
    auto add = [&counts](Shape shape) { ++counts[static_cast<std::size_t>(shape)]; };
    auto isQuote = [](std::uint8_t c) { return c == '"' || c == '\''; };
    for (const Record& record : records) {
        if (keyByCode(record.firstKey) == nullptr) add(Shape::UnnamedKey);
        if (record.body.size() == 1) add(Shape::OneByteBody);
        if (record.body.size() == 1 && record.body[0] == op::InputCh) add(Shape::OneByteInputCh);
        if (!record.body.empty() && isFirstByteOnly(record.body[0]) &&
            record.body[0] != op::MacroBegin)
            add(Shape::FirstOnlyOpcode);
        std::optional<std::vector<Item>> items = decodeBody(record.body);
        if (!items) continue;
        std::vector<LabelPlace> targets;
        for (std::size_t i = 0; i < items->size(); ++i) {
            const Item& item = (*items)[i];
            switch (item.kind) {
                case ItemKind::Literal:
                    add(isQuote(item.character) ? Shape::QuoteCharacter
                        : item.character >= 127 ? Shape::HighCharacter
                        : item.character < 32   ? Shape::ControlCharacter
                                                : Shape::PrintableCharacter);
                    break;
                case ItemKind::IsCurrChar:
                    if (!item.hasOperand) break;
                    add(isQuote(item.character) ? Shape::IsCurrCharQuote
                        : item.character < 32   ? Shape::IsCurrCharControl
                                                : Shape::IsCurrCharPrintable);
                    break;
                case ItemKind::Command:
                    add(Shape::Command);
                    if (item.opcode == kOpRepeatCmd && i + 1 < items->size() &&
                        (*items)[i + 1].kind == ItemKind::Literal &&
                        std::isdigit((*items)[i + 1].character) != 0)
                        add(Shape::RepeatCount);
                    break;
                case ItemKind::Jump: {
                    const LabelPlace& t = item.target;
                    auto at = static_cast<int>(i);
                    if (t.item < 0) break;
                    add(t.operand                                   ? Shape::JumpToAnOperand
                        : t.item == at                              ? Shape::JumpToItself
                        : t.item == static_cast<int>(items->size()) ? Shape::JumpToTheEnd
                        : t.item < at                               ? Shape::JumpBack
                                                                    : Shape::JumpForward);
                    for (const LabelPlace& other : targets)
                        if (other == t) add(Shape::SharedTarget);
                    targets.push_back(t);
                    break;
                }
            }
        }
    }
}

}  // namespace olvx::reliability
