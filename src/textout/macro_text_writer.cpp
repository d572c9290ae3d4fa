// The macro text writer.
#include "textout/macro_text_writer.h"

#include <charconv>
#include <string_view>

#include "diag/message_text.h"
#include "diag/reporter.h"

namespace olvx {
namespace {

/// Characters below this are written as a character code (#13), never inside a string.
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::size_t kJumpLength = 3;
constexpr std::size_t kOperandItemLength = 2;
constexpr char kKeySeparator = '_';

/// Fit-test lengths of the items that are not a blank and a name.
constexpr std::int16_t kStringStartLength = 3;    // blank, opening quote, first character
constexpr std::int16_t kStringCharLength = 2;     // the character and the closing quote
constexpr std::int16_t kCharacterCodeLength = 5;  // blank, '#', up to two digits and one spare
constexpr std::int16_t kOperandStringLength = 4;  // blank, quote, character, quote

/// A short text built in place, for labels and numbers.
using TextBuffer = FixedText<80>;

void closeString(RunContext& ctx, OutputLayout& layout) {
    if (!layout.stringOpen) return;
    writeQuote(ctx, layout);
    layout.stringOpen = false;
}

/// The key part from column 1, without any fit test: the first key's name and, joined by an
/// underscore, the second key's. A code of 0 ends the key part.
void writeKeyPart(RunContext& ctx, const DisplayNames& names, const MacroFileRecord& record) {
    Settings& s = ctx.settings;
    s.currentColumn = 1;
    const std::array<std::uint16_t, 2> codes = {record.firstKey, record.secondKey};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint16_t code = codes[i];
        if (code == 0 || !s.runIsGood) break;
        if (i > 0) writeRaw(ctx, std::string_view(&kKeySeparator, 1));
        std::string_view name = code < names.keys.size() ? names.keys[code] : std::string_view{};
        TextBuffer number;
        if (name.empty()) {
            // A code without a name is written in decimal, with at least two digits.
            if (code < 10) number.append('0');
            number.appendNumber(code);
            name = number.view();
        }
        writeRaw(ctx, name);
    }
}

/// One literal character of a 40 pair. Consecutive printable characters share one string;
/// a character below 32 closes it and is written as a code.
void writeLiteral(RunContext& ctx, OutputLayout& layout, std::uint8_t c) {
    if (!layout.stringOpen && c >= kFirstPrintable) {
        breakIfNoRoom(ctx, layout, kStringStartLength);
        layout.stringOpen = true;
        writeRaw(ctx, " ");
        writeQuote(ctx, layout);
    }
    if (layout.stringOpen && c < kFirstPrintable) {
        layout.stringOpen = false;
        writeQuote(ctx, layout);
        breakIfNoRoom(ctx, layout, kStringStartLength);
    }
    if (c >= kFirstPrintable) {
        if (c == static_cast<std::uint8_t>(layout.quote)) {
            writeQuote(ctx, layout);
            writeQuote(ctx, layout);
        } else {
            breakIfNoRoom(ctx, layout, kStringCharLength);
            const char byte = static_cast<char>(c);
            writeRaw(ctx, std::string_view(&byte, 1));
        }
        return;
    }
    breakIfNoRoom(ctx, layout, kCharacterCodeLength);
    TextBuffer code;
    code.append(" #");
    code.appendNumber(c);
    writeRaw(ctx, code.view());
}

/// The character after isCurrChar. The compiler wants exactly one character between two quotes
/// (the quote character itself not doubled), so a printable operand is one item of four
/// characters that a line break never splits; a control character is a code, as elsewhere.
void writeOperand(RunContext& ctx, OutputLayout& layout, std::uint8_t c) {
    closeString(ctx, layout);
    if (c < kFirstPrintable) {
        writeLiteral(ctx, layout, c);
        return;
    }
    breakIfNoRoom(ctx, layout, kOperandStringLength);
    const std::array<char, 4> item = {' ', layout.quote, static_cast<char>(c), layout.quote};
    writeRaw(ctx, std::string_view(item.data(), item.size()));
}

/// A command by its display name: UnknownCommand for an opcode above the table, with a
/// warning; a command whose operand the end of the body cuts off gets a warning too.
void writeCommand(RunContext& ctx, OutputLayout& layout, const DisplayNames& names,
                  std::uint8_t opcode, bool cutShort) {
    closeString(ctx, layout);
    std::uint8_t shown = opcode;
    if (opcode > kMaxOpcode) {
        TextBuffer message;
        message.append("Unsupported op-code <");
        message.appendNumber(opcode);
        message.append("> in binary macro input.");
        reportWarningHere(ctx, message.view());
        shown = kOpUnknownCommand;
    } else if (cutShort) {
        const CommandEntry* entry = commandByOpcode(opcode);
        TextBuffer message;
        message.append("Incomplete ");
        message.append(entry != nullptr ? entry->name : std::string_view("command"));
        message.append(" at end of macro body.");
        reportWarningHere(ctx, message.view());
    }
    const std::string_view name = names.commands[shown].view();
    breakIfNoRoom(ctx, layout, static_cast<std::int16_t>(name.size() + 1));
    writeItem(ctx, name);
}

void writeLabelsAt(RunContext& ctx, OutputLayout& layout, const JumpTargets& targets,
                   std::size_t position) {
    for (std::uint16_t k = 0; k < targets.count; ++k) {
        if (targets.positions[k] == position) writeLabel(ctx, layout, targets, k);
    }
}

}  // namespace

void collectJumpTargets(std::span<const std::uint8_t> body, JumpTargets& targets) {
    targets.count = 0;
    std::size_t pos = 0;
    while (pos < body.size()) {
        const std::uint8_t opcode = body[pos];
        if (isJumpOpcode(opcode)) {
            if (pos + kJumpLength <= body.size() && targets.count < targets.positions.size()) {
                const auto offset = static_cast<std::int16_t>(readWord(body, pos + 1));
                targets.positions[targets.count++] = static_cast<std::uint16_t>(
                    static_cast<std::uint16_t>(pos + 1) + static_cast<std::uint16_t>(offset));
            }
            pos += kJumpLength;
        } else if (opcode == kOpInputCh || opcode == kOpIsCurrChar) {
            pos += kOperandItemLength;
        } else {
            ++pos;
        }
    }
}

void writeLabel(RunContext& ctx, OutputLayout& layout, const JumpTargets& targets,
                std::uint16_t jumpNumber) {
    const Settings& s = ctx.settings;
    if (jumpNumber >= targets.count) reportWarningHere(ctx, "Too many jumps--label not generated.");
    closeString(ctx, layout);
    TextBuffer label;
    label.append(s.mixedCase ? "Label" : "label");
    if (s.underscores) label.append('_');
    label.appendNumber(jumpNumber);
    label.append(':');
    breakIfNoRoom(ctx, layout, static_cast<std::int16_t>(label.view().size() + 1));
    writeItem(ctx, label.view());
}

bool writeMacroText(RunContext& ctx, OutputLayout& layout, const DisplayNames& names,
                    const MacroFileRecord& record) {
    Settings& s = ctx.settings;
    ctx.console.putChar('.');
    const std::span<const std::uint8_t> body = record.body;
    if (body.empty()) return s.runIsGood;

    JumpTargets targets;
    collectJumpTargets(body, targets);
    std::uint16_t jumpNumber = 0;

    writeKeyPart(ctx, names, record);
    padToIndent(ctx, layout);
    layout.stringOpen = false;
    bool operandNext = false;
    // The compiler drops a MacroBegin that opens a body; the editor expects one there.
    if (body.size() > 1 && s.runIsGood) writeItem(ctx, names.commands[kOpMacroBegin].view());

    std::size_t pos = 0;
    while (pos < body.size() && s.runIsGood) {
        writeLabelsAt(ctx, layout, targets, pos);
        if (operandNext) {
            operandNext = false;
            writeOperand(ctx, layout, body[pos]);
            ++pos;
            continue;
        }
        const std::uint8_t opcode = body[pos];
        const std::size_t left = body.size() - pos;
        if (opcode == kOpInputCh && body.size() > 1) {
            if (left >= kOperandItemLength) {
                writeLiteral(ctx, layout, body[pos + 1]);
                pos += kOperandItemLength;
            } else {
                writeCommand(ctx, layout, names, opcode, true);
                pos = body.size();
            }
            continue;
        }
        if (isJumpOpcode(opcode)) {
            const bool complete = left >= kJumpLength;
            writeCommand(ctx, layout, names, opcode, !complete);
            if (!complete) {
                pos = body.size();
                continue;
            }
            writeLabel(ctx, layout, targets, jumpNumber);
            ++jumpNumber;
            pos += kJumpLength;
            continue;
        }
        const bool operandCutOff = opcode == kOpIsCurrChar && left < kOperandItemLength;
        writeCommand(ctx, layout, names, opcode, operandCutOff);
        operandNext = opcode == kOpIsCurrChar;
        ++pos;
    }
    closeString(ctx, layout);
    if (pos == body.size()) writeLabelsAt(ctx, layout, targets, pos);

    // The line end of the last line, then the empty line that follows every macro.
    for (int lineEnd = 0; lineEnd < 2 && s.runIsGood; ++lineEnd) {
        ctx.stream.writeNewline();
        checkIo(ctx, true);
        s.currentLine = static_cast<std::uint16_t>(s.currentLine + 1);
    }
    return s.runIsGood;
}

}  // namespace olvx
