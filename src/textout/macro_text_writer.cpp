// The macro text writer.
#include "textout/macro_text_writer.h"

#include <charconv>
#include <string_view>

#include "diag/message_text.h"
#include "format/macro_decoder.h"
#include "vocab/code_page_437.h"

namespace olvx {
namespace {

/// Characters below this are written as a character code (#13), never inside a string.
constexpr std::uint8_t kFirstPrintable = 32;
constexpr char kKeySeparator = '_';

/// Fit-test lengths of the items that are not a blank and a name.
constexpr std::int16_t kStringStartLength = 3;    // blank, opening quote, first character
constexpr std::int16_t kStringCharLength = 2;     // the character and the closing quote
constexpr std::int16_t kCharacterCodeLength = 5;  // blank, '#', up to two digits and one spare
constexpr std::int16_t kOperandStringLength = 4;  // blank, quote, character, quote

/// A short text built in place, for labels and numbers.
using TextBuffer = FixedText<80>;

void closeString(TextOutput& out) {
    if (!out.layout.stringOpen) return;
    writeQuote(out);
    out.layout.stringOpen = false;
}

/// A warning about the place just reached. What is written so far goes to the sink first, so
/// that a write that fails is told before the warning, and a run that it stops warns no more.
void warnHere(TextOutput& out, DiagnosticCode code, std::string_view text) {
    const bool good = out.reporter.runIsGood();
    flushLine(out);
    if (good && !out.reporter.runIsGood()) return;
    out.reporter.warning(code, text, out.at);
}

/// The key part from column 1, without any fit test: the first key's name and, joined by an
/// underscore, the second key's. A code of 0 ends the key part.
void writeKeyPart(TextOutput& out, const DisplayNames& names, const MacroFileRecord& record) {
    out.at.column = 1;
    const std::array<std::uint16_t, 2> codes = {record.firstKey, record.secondKey};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint16_t code = codes[i];
        if (code == 0 || !out.reporter.runIsGood()) break;
        if (i > 0) writeRaw(out, std::string_view(&kKeySeparator, 1));
        std::string_view name = code < names.keys.size() ? names.keys[code] : std::string_view{};
        TextBuffer number;
        if (name.empty()) {
            // A code without a name is written in decimal, with at least two digits.
            if (code < 10) number.append('0');
            number.appendNumber(code);
            name = number.view();
        }
        writeRaw(out, name);
    }
}

/// A character inside a string: its own byte, or with --utf8 the UTF-8 form of its code page
/// 437 glyph when it is not ASCII; one column either way.
void writeStringChar(TextOutput& out, std::uint8_t c) {
    if (out.layout.utf8 && c >= kFirstGlyphByte) {
        writeCharacters(out, codePage437ToUtf8(c).view(), 1);
        return;
    }
    writeByte(out, static_cast<char>(c));
    out.at.column = static_cast<std::uint16_t>(out.at.column + 1);
}

/// One literal character of a 40 pair. Consecutive printable characters share one string;
/// a character below 32 closes it and is written as a code.
void writeLiteral(TextOutput& out, std::uint8_t c) {
    OutputLayout& layout = out.layout;
    if (!layout.stringOpen && c >= kFirstPrintable) {
        breakIfNoRoom(out, kStringStartLength);
        layout.stringOpen = true;
        writeRaw(out, " ");
        writeQuote(out);
    }
    if (layout.stringOpen && c < kFirstPrintable) {
        layout.stringOpen = false;
        writeQuote(out);
        breakIfNoRoom(out, kStringStartLength);
    }
    if (c >= kFirstPrintable) {
        if (c == static_cast<std::uint8_t>(layout.quote)) {
            writeQuote(out);
            writeQuote(out);
        } else {
            breakIfNoRoom(out, kStringCharLength);
            writeStringChar(out, c);
        }
        return;
    }
    breakIfNoRoom(out, kCharacterCodeLength);
    TextBuffer code;
    code.append(" #");
    code.appendNumber(c);
    writeRaw(out, code.view());
}

/// The character after isCurrChar. The compiler wants exactly one character between two quotes
/// (the quote character itself not doubled), so a printable operand is one item of four
/// characters that a line break never splits; a control character is a code, as elsewhere.
void writeOperand(TextOutput& out, std::uint8_t c) {
    closeString(out);
    const OutputLayout& layout = out.layout;
    if (c < kFirstPrintable) {
        writeLiteral(out, c);
        return;
    }
    breakIfNoRoom(out, kOperandStringLength);
    const std::array<char, 2> opening = {' ', layout.quote};
    writeRaw(out, std::string_view(opening.data(), opening.size()));
    writeStringChar(out, c);
    writeQuote(out);
}

/// A command by its display name: UnknownCommand for an opcode above the table, with a
/// warning; a command whose operand the end of the body cuts off gets a warning too.
void writeCommand(TextOutput& out, const DisplayNames& names, std::uint8_t opcode, bool cutShort) {
    closeString(out);
    std::uint8_t shown = opcode;
    if (opcode > kMaxOpcode) {
        TextBuffer message;
        message.append("Unsupported op-code <");
        message.appendNumber(opcode);
        message.append("> in binary macro input.");
        warnHere(out, DiagnosticCode::UnsupportedOpcode, message.view());
        shown = kOpUnknownCommand;
    } else if (cutShort) {
        const CommandEntry* entry = commandByOpcode(opcode);
        TextBuffer message;
        message.append("Incomplete ");
        message.append(entry != nullptr ? entry->name : std::string_view("command"));
        message.append(" at end of macro body.");
        warnHere(out, DiagnosticCode::IncompleteCommand, message.view());
    }
    const std::string_view name = names.commands[shown].view();
    breakIfNoRoom(out, static_cast<std::int16_t>(name.size() + 1));
    writeItem(out, name);
}

void writeLabelsAt(TextOutput& out, const JumpTargets& targets, std::size_t position) {
    if (((targets.mask >> (position % 64)) & 1) == 0) return;
    for (std::uint16_t k = 0; k < targets.count; ++k) {
        if (targets.positions[k] == position) writeLabel(out, targets, k);
    }
}

}  // namespace

void collectJumpTargets(std::span<const std::uint8_t> body, JumpTargets& targets) {
    targets.count = 0;
    targets.mask = 0;
    BodyDecoder items(body);
    BodyItem item;
    while (items.next(item)) {
        if (item.shape == OperandShape::JumpOffset && item.complete &&
            targets.count < targets.positions.size()) {
            const std::uint16_t target = item.jumpTarget();
            targets.positions[targets.count++] = target;
            targets.mask |= std::uint64_t{1} << (target % 64);
        }
    }
}

void writeLabel(TextOutput& out, const JumpTargets& targets, std::uint16_t jumpNumber) {
    if (jumpNumber >= targets.count)
        warnHere(out, DiagnosticCode::TooManyJumpTargets, "Too many jumps--label not generated.");
    closeString(out);
    TextBuffer label;
    label.append(out.layout.mixedCase ? "Label" : "label");
    if (out.layout.underscores) label.append('_');
    label.appendNumber(jumpNumber);
    label.append(':');
    breakIfNoRoom(out, static_cast<std::int16_t>(label.view().size() + 1));
    writeItem(out, label.view());
}

bool writeMacroText(TextOutput& out, const DisplayNames& names, const MacroFileRecord& record) {
    Reporter& reporter = out.reporter;
    reporter.progress();
    const std::span<const std::uint8_t> body = record.body;
    if (body.empty()) return reporter.runIsGood();

    JumpTargets targets;
    collectJumpTargets(body, targets);
    std::uint16_t jumpNumber = 0;

    writeKeyPart(out, names, record);
    padToIndent(out);
    out.layout.stringOpen = false;
    // The compiler drops a MacroBegin that opens a body; the editor expects one there.
    if (body.size() > 1 && reporter.runIsGood())
        writeItem(out, names.commands[kOpMacroBegin].view());

    BodyDecoder items(body);
    BodyItem item;
    std::size_t pos = 0;
    while (reporter.runIsGood() && items.next(item)) {
        writeLabelsAt(out, targets, item.position);
        pos = items.position();
        if (item.opcode == kOpInputCh && body.size() > 1) {
            // A body of one byte is that command alone; anywhere else 40 is a literal pair.
            if (item.complete)
                writeLiteral(out, item.character);
            else
                writeCommand(out, names, item.opcode, true);
            continue;
        }
        if (item.shape == OperandShape::JumpOffset) {
            writeCommand(out, names, item.opcode, !item.complete);
            if (item.complete) writeLabel(out, targets, jumpNumber++);
            continue;
        }
        if (item.opcode == kOpIsCurrChar) {
            writeCommand(out, names, item.opcode, !item.complete);
            if (!item.complete) continue;
            // A label can stand between isCurrChar and its character.
            if (!reporter.runIsGood()) {
                pos = item.position + 1u;
                break;
            }
            writeLabelsAt(out, targets, item.position + 1u);
            writeOperand(out, item.character);
            continue;
        }
        writeCommand(out, names, item.opcode, false);
    }
    closeString(out);
    if (pos == body.size()) writeLabelsAt(out, targets, pos);

    // The line end of the last line, then the empty line that follows every macro.
    for (int lineEnd = 0; lineEnd < 2 && reporter.runIsGood(); ++lineEnd) writeLineEnd(out);
    return reporter.runIsGood();
}

}  // namespace olvx
