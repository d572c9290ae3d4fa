// One macro definition compiled into key codes and body bytes.
#include "compiler/definition_compiler.h"

#include "diag/message_text.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

constexpr std::uint8_t kCharCodeMarks[] = {'#', '\\'};
constexpr std::uint8_t kLabelMark = ':';
constexpr std::size_t kMaxKeys = 2;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Commands that only the first item of a body may be; later they are refused.
bool onlyFirst(std::uint8_t opcode) {
    return opcode == kOpMacroBegin || opcode == kOpUnknownCommand || opcode == kOpMacroRecord ||
           opcode == kOpLiteral;
}

/// One call of compileDefinition: the body being written and what the items so far left
/// pending.
class Definition {
  public:
    Definition(CompilerState& state, std::span<std::uint8_t> body, CompiledDefinition& result)
        : state_(state),
          reader_(state.reader),
          reporter_(state.reader.reporter()),
          body_(body),
          result_(result) {}

    bool keyFound() const { return keyFound_; }
    bool done() const { return done_; }
    bool jumpPending() const { return jumpPending_; }
    void finish() { done_ = true; }

    void keySpecToken(const Token& token);
    void bodyToken(const Token& token);

  private:
    void quotedString(std::uint8_t quote);
    void currentCharString(std::uint8_t quote);
    void wordItem(const Token& token);
    void repeatCount(std::int16_t value);
    void emitByte(std::uint8_t byte);

    void warn(std::string_view text) { reporter_.warning(text, reader_.position()); }

    CompilerState& state_;
    SourceReader& reader_;
    Reporter& reporter_;
    std::span<std::uint8_t> body_;
    CompiledDefinition& result_;
    bool keyFound_ = false;
    bool done_ = false;
    bool isCurrCharPending_ = false;
    bool jumpPending_ = false;
    std::uint16_t operandPosition_ = 0;
};

void Definition::keySpecToken(const Token& token) {
    if (token.kind == TokenKind::None) return;
    if (token.kind == TokenKind::Comment || token.at.column > 1) {
        reader_.readSourceLine();  // a comment, or a line that begins no definition
        return;
    }

    std::span<char> spec = reader_.tokenBytes();
    for (char& c : spec) c = lowerAscii(c);
    result_.keyAt = token.at;
    std::uint16_t column = token.at.column;

    std::string_view rest(spec.data(), spec.size());
    do {
        std::size_t cut = rest.find('_');
        bool split = cut != std::string_view::npos;
        std::string_view name = rest.substr(0, cut);
        rest = split ? rest.substr(cut + 1) : std::string_view{};

        // A letter after a first key is a Ctrl key: "^k_d" names ^k and ^d.
        std::array<char, 2> ctrlName{'^', name.empty() ? '\0' : name[0]};
        std::string_view key = name;
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z' && result_.keyCount > 0)
            key = std::string_view(ctrlName.data(), ctrlName.size());

        KeyLookup found;
        if (key == "main") {
            warn("<Main> not valid in external macros, skipped.");
        } else if (found = lookupKeyName(key); found.found) {
            keyFound_ = true;
            result_.keys[static_cast<std::size_t>(result_.keyCount++)] = found.code;
        } else {
            warn(MessageText{"Unknown key <", key, "> skipped."}.view());
        }
        if (split) {
            // Warnings about the keys that follow point at them.
            column = static_cast<std::uint16_t>(column + name.size() + 1);
            reader_.setColumn(column);
        }
    } while (!rest.empty() && static_cast<std::size_t>(result_.keyCount) < kMaxKeys);
    if (!rest.empty()) warn("Too many keys in definition.");
}

void Definition::bodyToken(const Token& token) {
    // A token in column 1 begins the next definition; so does an empty line after a token in
    // column 1, since an empty token keeps the column of the token before it.
    if (token.kind != TokenKind::Comment && !reader_.continued() && token.at.column == 1) {
        done_ = true;
        return;
    }
    switch (token.kind) {
        case TokenKind::None:
            break;
        case TokenKind::Quote:
            quotedString(static_cast<std::uint8_t>(token.text[0]));
            break;
        case TokenKind::Comment:
            reader_.readSourceLine();
            break;
        case TokenKind::Other:
            if (token.text[0] != '&') wordItem(token);
            break;
        case TokenKind::Word:
            wordItem(token);
            break;
    }
}

void Definition::quotedString(std::uint8_t quote) {
    if (isCurrCharPending_) {
        currentCharString(quote);
        return;
    }
    bool closed = reader_.readString(quote, [this](std::uint8_t c) {
        emitByte(kOpInputCh);
        emitByte(c);
    });
    if (!closed)
        reporter_.warning("Quoted string not closed at end of line.", reader_.scanPosition());
}

void Definition::currentCharString(std::uint8_t quote) {
    isCurrCharPending_ = false;
    SourceReader::QuotedChar quoted = reader_.readQuotedChar(quote);
    if (quoted.found) emitByte(quoted.character);
    if (!quoted.closed)
        reporter_.error("Quoted string after isCurrChar can only be a single letter.", quoted.at);
}

void Definition::wordItem(const Token& token) {
    if (jumpPending_) {
        // Whatever it looks like, the token after a jump names its label.
        recordJump(reporter_, state_.labels, state_.jumps, token.text, operandPosition_, token.at);
        jumpPending_ = false;
        return;
    }
    if (static_cast<std::uint8_t>(token.text.back()) == kLabelMark) {
        enterLabel(reporter_, token.at, state_.labels, token.text,
                   static_cast<std::int16_t>(result_.length));
        return;
    }

    CommandLookup command = lookupCommandName(reader_.tokenBytes());
    if (!command.found) {
        warn(MessageText{"Unknown command <", command.text, "> skipped."}.view());
        return;
    }
    bool charCode = command.opcode == kOpInputCh;
    // The test is signed: a code that wraps negative (past 32767) passes and gives its low byte.
    bool codeFits = command.value <= kMaxCharCode;
    if (result_.length > 0 && (onlyFirst(command.opcode) || (charCode && !codeFits))) {
        warn(MessageText{"<", command.text, "> ignored inside macro."}.view());
        return;
    }
    if (command.opcode == kOpMacroBegin) return;  // dropped while the body is empty
    if (isCurrCharPending_ && charCode) {
        isCurrCharPending_ = false;
        emitByte(static_cast<std::uint8_t>(command.value));
        return;
    }

    emitByte(command.opcode);
    if (command.opcode == kOpRepeatCmd && command.value != kNoValue) {
        repeatCount(command.value);
    } else if (charCode && codeFits) {
        emitByte(static_cast<std::uint8_t>(command.value));
    } else if (command.opcode == kOpIsCurrChar) {
        isCurrCharPending_ = true;
    } else if (isJumpOpcode(command.opcode)) {
        jumpPending_ = true;
        operandPosition_ = result_.length;
        emitByte(static_cast<std::uint8_t>(kJumpPlaceholder & 0xFF));
        emitByte(static_cast<std::uint8_t>(kJumpPlaceholder >> 8));
    }
}

void Definition::repeatCount(std::int16_t value) {
    // The body holds one less than the number written.
    int count = value - 1;
    if (count < kMinRepeatCount || count > kMaxRepeatCount) {
        warn("RepeatCmd count out of range.");
        count = 0;
    }
    std::array<std::uint8_t, 4> digits{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<std::uint8_t>('0' + count % 10);
        count /= 10;
    } while (count > 0 && n < digits.size());
    while (n > 0) {
        emitByte(kOpInputCh);
        emitByte(digits[--n]);
    }
    emitByte(kOpReturn);
}

void Definition::emitByte(std::uint8_t byte) {
    if (result_.length < body_.size()) {
        body_[result_.length] = byte;
        result_.length = static_cast<std::uint16_t>(result_.length + 1);
        return;
    }
    reporter_.error("Macro too long!", reader_.position());
}

}  // namespace

std::int16_t readNumber(std::string_view text) {
    std::uint16_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<std::int16_t>(value);
}

KeyLookup lookupKeyName(std::string_view name) {
    if (!name.empty() && isDigit(name[0]))
        return KeyLookup{true, static_cast<std::uint16_t>(readNumber(name))};
    int index = findKey(name);
    if (index < 0) return KeyLookup{};
    return KeyLookup{true, KeyTable[static_cast<std::size_t>(index)].code};
}

CommandLookup lookupCommandName(std::span<char> token) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char c = lowerAscii(token[i]);
        if (c == '_' && i > 0) continue;
        token[n++] = c;
    }
    CommandLookup result;
    result.opcode = kOpUnknownCommand;
    result.text = std::string_view(token.data(), n);
    if (n == 0) return result;

    char first = token[0];
    if (isDigit(first)) {
        result.found = true;
        result.opcode = kOpRepeatCmd;
        result.value = readNumber(result.text);
        return result;
    }
    for (std::uint8_t mark : kCharCodeMarks) {
        if (static_cast<std::uint8_t>(first) != mark) continue;
        token[0] = '0';
        std::int16_t value = readNumber(result.text);
        bool allZeros = result.text.find_first_not_of('0') == std::string_view::npos;
        if (value != 0 || allZeros) {
            result.found = true;
            result.opcode = kOpInputCh;
            result.value = value;
        }
        return result;
    }
    int index = findCommand(result.text);
    if (index >= 0) {
        result.found = true;
        result.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
    }
    return result;
}

bool compileDefinition(CompilerState& state, std::span<std::uint8_t> body,
                       CompiledDefinition& result) {
    SourceReader& reader = state.reader;
    Reporter& reporter = reader.reporter();
    reporter.progress();
    if (!reader.hasLine()) reader.readSourceLine();
    resetLabels(state.labels, state.jumps);
    result.keyCount = 0;
    result.length = 0;
    result.keys = {0, 0};
    if (reader.atEndOfInput()) return reporter.runIsGood();

    Definition definition(state, body, result);
    Token token = reader.nextToken(false);
    while (!definition.done() && reporter.runIsGood()) {
        if (definition.keyFound())
            definition.bodyToken(token);
        else
            definition.keySpecToken(token);
        if (reader.atEndOfInput()) definition.finish();
        if (!definition.done()) token = reader.nextToken(definition.keyFound());
    }
    finishJumps(reporter, reader.position(), state.labels, state.jumps, definition.jumpPending(),
                body.first(result.length));
    if (!reader.atEndOfInput()) reader.rewindTo(reader.position().column);
    return reporter.runIsGood();
}

}  // namespace olvx
