// One macro definition compiled into key codes and body bytes.
#include "compiler/definition_compiler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compiler/line_scan.h"
#include "diag/message_text.h"
#include "vocab/code_page_437.h"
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

/// lookupCommandName, for a token that may be read ahead (kTokenReadAhead) when `readAhead`.
CommandLookup lookupToken(std::string_view token, bool readAhead);
CommandLookup numberLookup(std::string_view text, bool charCode);
bool isCharCodeMark(unsigned char c);

/// Closes up the underscores after the first byte of the folded name that `key` holds.
void dropUnderscores(CommandKey& key) {
    const std::size_t size = key.length;
    std::size_t n = size > 0 ? 1 : 0;
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char c = key.bytes[i];
        key.bytes[n] = c;
        n += static_cast<std::size_t>(c != '_');
    }
    std::fill(key.bytes.begin() + static_cast<std::ptrdiff_t>(n), key.bytes.end(), 0);
    key.length = n;
}

/// Writes InputCh and the character to `out` for each of `characters`, two bytes for each.
void writeLiteralPairs(std::span<const std::uint8_t> characters, std::uint8_t* out) {
    const std::size_t n = characters.size();
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i inputCh = _mm_set1_epi8(static_cast<char>(kOpInputCh));
        auto sixteen = [&](std::size_t at) {
            const __m128i chars =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters.data() + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at),
                             _mm_unpacklo_epi8(inputCh, chars));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16),
                             _mm_unpackhi_epi8(inputCh, chars));
        };
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) sixteen(i);
        if (i < n) sixteen(n - 16);  // the last 16 again, over pairs already written
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kOpInputCh;
        out[2 * i + 1] = characters[i];
    }
}

/// Commands that only the first item of a body may be; later they are refused.
constexpr bool onlyFirst(std::uint8_t opcode) {
    return opcode == kOpMacroBegin || opcode == kOpUnknownCommand || opcode == kOpMacroRecord ||
           opcode == kOpLiteral;
}

/// The opcodes that a command name gives alone wherever it stands: all but those refused after
/// the first item, InputCh, RepeatCmd and the commands followed by an operand.
constexpr std::array<bool, 256> buildPlainOpcodes() {
    std::array<bool, 256> plain{};
    for (const CommandEntry& entry : CommandTable) {
        plain[entry.opcode] = !onlyFirst(entry.opcode) && entry.opcode != kOpInputCh &&
                              entry.opcode != kOpRepeatCmd &&
                              operandShape(entry.opcode) == OperandShape::None;
    }
    return plain;
}

constexpr std::array<bool, 256> kPlainOpcodes = buildPlainOpcodes();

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
    bool takeTokens();

  private:
    void quotedString(std::uint8_t quote);
    void utf8Byte(std::uint8_t byte, Position at);
    void flushUtf8();
    bool utf8Character(std::string_view sequence, Position at, std::uint8_t& character);
    void currentCharString(std::uint8_t quote);
    void wordItem(const Token& token);
    void commandItem(const Token& token, const CommandLookup& command);
    void repeatCount(std::int16_t value);
    void emitByte(std::uint8_t byte);
    /// `characters` lie in the reader's line, which may be read 16 bytes past their start.
    void emitLiterals(std::span<const std::uint8_t> characters);

    void warn(std::string_view text) { reporter_.warning(text, reader_.position()); }
    /// A warning that quotes `token` as rewritten; its text is built only when it is shown.
    void warnAbout(std::string_view before, const Token& token, std::string_view after) {
        if (!reporter_.showsWarning()) return;
        warn(MessageText{before, rewriteToken(token.text, state_.scratch), after}.view());
    }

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
    /// The bytes of a UTF-8 sequence of a string read so far, and where it began.
    std::array<char, 4> sequence_{};
    std::size_t sequenceLength_ = 0;
    Position sequenceAt_;
};

void Definition::keySpecToken(const Token& token) {
    if (token.kind == TokenKind::None) return;
    if (token.kind == TokenKind::Comment || token.at.column > 1) {
        reader_.readSourceLine();  // a comment, or a line that begins no definition
        return;
    }

    std::span<char> spec = std::span(state_.scratch).first(token.text.size());
    std::transform(token.text.begin(), token.text.end(), spec.begin(), lowerAscii);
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
        } else if (reporter_.showsWarning()) {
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

/// Takes the body's tokens straight off the line, up to the first character that is no word,
/// quote or comment:
/// a word that gives its opcode alone (or, while no warning is shown, an unknown name, which
/// gives nothing) is cut, folded and looked up in one pass; any other word, and a string, is
/// handed to wordItem or quotedString as bodyToken would. Goes on to the next lines while they
/// begin with a blank or continue the line before. Leaves the reader as nextToken would have
/// left it after those tokens. Returns true when it read a line whose first token it left to
/// cutToken: the line is empty or may begin the next definition.
bool Definition::takeTokens() {
#if defined(__SSE2__)
    const std::uint8_t* line = reader_.lineBytes();
    std::size_t end = reader_.lineSize();
    std::size_t at = reader_.scanIndex();
    std::uint16_t column = reader_.position().column;
    bool took = false;  // tokens taken that the reader does not know of yet
    for (;;) {
        if (at >= end) {
            if (took) reader_.tookTokens(at, column);
            if (reader_.endOfInput()) return false;
            reader_.readSourceLine();
            end = reader_.lineSize();
            at = 0;
            took = false;
            // A token in column 1 other than a comment may begin the next definition, and an
            // empty line may end this one: bodyToken decides.
            if (end == 0 || !reporter_.runIsGood() ||
                (line_scan::kCharClasses[line[0]] != CharClass::Blank && line[0] != '*' &&
                 !reader_.continued()))
                return true;
        }
        // Lines carry no trailing blanks, so a token stands before the end.
        const std::size_t start = line_scan::endOfBlanks(line, at);
        const std::uint8_t first = line[start];
        if (line_scan::kCharClasses[first] == CharClass::Word) {
            CommandKey key;
            const line_scan::FoldedWord word = line_scan::foldWord(line, start, key);
            const std::size_t wordEnd =
                !word.tooLong ? start + word.length : line_scan::endOfWord(line, start + 1);
            const std::string_view text(reinterpret_cast<const char*>(line + start),
                                        wordEnd - start);
            const auto wordColumn = static_cast<std::uint16_t>(start + 1);
            const bool count = isDigit(static_cast<char>(first));
            const bool number = count || first == '#' || first == '\\';
            if (word.tooLong || jumpPending_ || isCurrCharPending_ ||
                line[wordEnd - 1] == kLabelMark || (word.underscore && number)) {
                // A jump's label, a label, or a number that needs its underscores dropped.
                reader_.tookTokens(wordEnd, wordColumn);
                wordItem(Token{TokenKind::Word, text, reader_.position()});
            } else {
                CommandLookup command;
                command.opcode = kOpUnknownCommand;
                if (number) {
                    command = numberLookup(text.substr(count ? 0 : 1), !count);
                } else {
                    if (word.underscore) dropUnderscores(key);
                    if (const int index = findCommandKey(key); index >= 0) {
                        command.found = true;
                        command.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
                    }
                }
                const std::size_t room = body_.size() - result_.length;
                if (command.found && command.opcode == kOpInputCh &&
                    command.value <= kMaxCharCode && room >= 2) {
                    // A character code that fits: InputCh and its byte (a code that wraps
                    // negative gives its low byte).
                    body_[result_.length] = kOpInputCh;
                    body_[result_.length + 1u] = static_cast<std::uint8_t>(command.value);
                    result_.length = static_cast<std::uint16_t>(result_.length + 2);
                    at = wordEnd;
                    column = wordColumn;
                    took = true;
                    continue;
                }
                if (command.found ? kPlainOpcodes[command.opcode] && room > 0
                                  : !reporter_.showsWarning()) {
                    // Its opcode alone, or (an unknown name whose warning is not shown) nothing.
                    if (command.found) {
                        body_[result_.length] = command.opcode;
                        result_.length = static_cast<std::uint16_t>(result_.length + 1);
                    }
                    at = wordEnd;
                    column = wordColumn;
                    took = true;
                    continue;
                }
                reader_.tookTokens(wordEnd, wordColumn);
                commandItem(Token{TokenKind::Word, text, reader_.position()}, command);
            }
        } else if (first == '"' || first == '\'') {
            reader_.tookTokens(start + 1, static_cast<std::uint16_t>(start + 1));
            quotedString(first);
        } else if (first == '*') {
            // The rest of the line is a comment. After it, nextToken would pass over an empty
            // line to the next.
            reader_.tookTokens(start + 1, static_cast<std::uint16_t>(start + 1));
            reader_.readSourceLine();
            if (reader_.atEndOfInput() || !reporter_.runIsGood()) return false;
            end = reader_.lineSize();
            at = 0;
            took = false;
            if (end != 0 && line_scan::kCharClasses[line[0]] != CharClass::Blank &&
                line[0] != '*' && !reader_.continued())
                return true;
            continue;
        } else {
            break;
        }
        // The reader has been moved past the token.
        took = false;
        at = reader_.scanIndex();
        column = static_cast<std::uint16_t>(start + 1);
        if (!reporter_.runIsGood()) return false;
    }
    if (took) reader_.tookTokens(at, column);
#endif
    return false;
}

void Definition::quotedString(std::uint8_t quote) {
    if (isCurrCharPending_) {
        currentCharString(quote);
        return;
    }
    bool closed;
    if (state_.utf8) {
        closed = reader_.readString(quote, [this](std::span<const std::uint8_t> run) {
            for (const std::uint8_t& c : run) utf8Byte(c, reader_.positionOf(&c));
        });
        flushUtf8();
    } else {
        closed = reader_.readString(
            quote, [this](std::span<const std::uint8_t> run) { emitLiterals(run); });
    }
    if (!closed)
        reporter_.warning("Quoted string not closed at end of line.", reader_.scanPosition());
}

/// Adds `value` as `digits` upper-case hexadecimal digits.
void appendHex(FixedText<16>& text, char32_t value, int digits) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) text.append(kHex[(value >> (4 * i)) & 0xF]);
}

/// The length of the UTF-8 sequence that `lead` begins, or 1 when it begins none.
std::size_t utf8SequenceLength(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

/// The code page 437 byte of a whole UTF-8 sequence read at `at`; false, after a warning that
/// names what is left out, when it is no character or one that the code page lacks.
bool Definition::utf8Character(std::string_view sequence, Position at, std::uint8_t& character) {
    Utf8Char decoded = decodeUtf8(sequence);
    if (decoded.valid && decoded.length == sequence.size()) {
        if (auto byte = codePage437Byte(decoded.codePoint)) {
            character = *byte;
            return true;
        }
        FixedText<16> codePoint;
        codePoint.append("U+");
        appendHex(codePoint, decoded.codePoint, decoded.codePoint > 0xFFFF ? 5 : 4);
        reporter_.warning(
            MessageText{"Character ", codePoint.view(), " is not in code page 437--left out."}
                .view(),
            at);
        return false;
    }
    FixedText<16> bytes;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (i > 0) bytes.append(' ');
        appendHex(bytes, static_cast<std::uint8_t>(sequence[i]), 2);
    }
    reporter_.warning(MessageText{"Invalid UTF-8 <", bytes.view(), ">--left out."}.view(), at);
    return false;
}

/// One byte of a string read as UTF-8: ASCII goes straight into the body, a sequence when it is
/// whole, and what is no character is left out with a warning.
void Definition::utf8Byte(std::uint8_t byte, Position at) {
    if (sequenceLength_ > 0) {
        sequence_[sequenceLength_++] = static_cast<char>(byte);
        std::string_view sequence(sequence_.data(), sequenceLength_);
        Utf8Char decoded = decodeUtf8(sequence);
        if (decoded.valid || decoded.length == sequenceLength_) {
            // Whole, or a well-formed start that waits for its next byte.
            if (sequenceLength_ < utf8SequenceLength(static_cast<std::uint8_t>(sequence_[0])))
                return;
            flushUtf8();
            return;
        }
        // The byte breaks the sequence: what came before it is left out, and the byte starts
        // afresh.
        sequenceLength_ = decoded.length;
        flushUtf8();
    }
    if (byte < 0x80) {
        emitByte(kOpInputCh);
        emitByte(byte);
        return;
    }
    sequence_[0] = static_cast<char>(byte);
    sequenceLength_ = 1;
    sequenceAt_ = at;
    if (utf8SequenceLength(byte) == 1) flushUtf8();
}

/// Ends the pending sequence: its character goes into the body, or a warning says why not.
void Definition::flushUtf8() {
    if (sequenceLength_ == 0) return;
    std::uint8_t character = 0;
    if (utf8Character(std::string_view(sequence_.data(), sequenceLength_), sequenceAt_,
                      character)) {
        emitByte(kOpInputCh);
        emitByte(character);
    }
    sequenceLength_ = 0;
}

void Definition::currentCharString(std::uint8_t quote) {
    isCurrCharPending_ = false;
    if (state_.utf8) {
        const Position at = reader_.scanPosition();
        std::string_view rest =
            reader_.line().substr(std::min<std::size_t>(at.column - 1, reader_.line().size()));
        if (!rest.empty() && static_cast<std::uint8_t>(rest[0]) >= 0x80) {
            Utf8Char decoded = decodeUtf8(rest);
            SourceReader::QuotedChar quoted = reader_.readQuotedChar(quote, decoded.length);
            std::uint8_t character = 0;
            // A character left out leaves isCurrChar without its operand, which is an error.
            bool ok = utf8Character(rest.substr(0, decoded.length), at, character);
            if (ok) emitByte(character);
            if (!ok || !quoted.closed)
                reporter_.error("Quoted string after isCurrChar can only be a single letter.",
                                quoted.at);
            return;
        }
    }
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

    // The reader's tokens may be read ahead.
    commandItem(token, lookupToken(token.text, true));
}

void Definition::commandItem(const Token& token, const CommandLookup& command) {
    if (!command.found) {
        warnAbout("Unknown command <", token, "> skipped.");
        return;
    }
    if (kPlainOpcodes[command.opcode]) {
        emitByte(command.opcode);  // the usual command: its opcode alone, wherever it stands
        return;
    }
    bool charCode = command.opcode == kOpInputCh;
    // The test is signed: a code that wraps negative (past 32767) passes and gives its low byte.
    bool codeFits = command.value <= kMaxCharCode;
    if (result_.length > 0 && (onlyFirst(command.opcode) || (charCode && !codeFits))) {
        warnAbout("<", token, "> ignored inside macro.");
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

void Definition::emitLiterals(std::span<const std::uint8_t> characters) {
#if defined(__SSE2__)
    // Fewer than 16, with room for 32 bytes: one move. The characters are a run of the line,
    // after which 16 bytes may be read; the pairs written past the run's lie in the room and
    // are written over by the bytes that follow, or left beyond the body's length.
    if (characters.size() < 16 && body_.size() - result_.length >= 32) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters.data()));
        const __m128i inputCh = _mm_set1_epi8(static_cast<char>(kOpInputCh));
        std::uint8_t* out = body_.data() + result_.length;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(inputCh, chars));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(inputCh, chars));
        result_.length = static_cast<std::uint16_t>(result_.length + 2 * characters.size());
        return;
    }
#endif
    // InputCh and the character for each, as many as the room holds at once; the rest byte by
    // byte, so that each byte that does not fit is reported.
    const std::size_t fit = std::min(characters.size(), (body_.size() - result_.length) / 2);
    writeLiteralPairs(characters.first(fit), body_.data() + result_.length);
    result_.length = static_cast<std::uint16_t>(result_.length + 2 * fit);
    for (std::uint8_t c : characters.subspan(fit)) {
        emitByte(kOpInputCh);
        emitByte(c);
    }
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

namespace {

/// The lower-case form of an ASCII letter, any other byte as it is, without a branch.
constexpr unsigned char fold(unsigned char c) {
    return static_cast<unsigned char>(c | (static_cast<unsigned>(c - 'A') < 26u ? 0x20 : 0));
}

/// A number written after '#' or '\' (`charCode`) or as a repeat count: the digits that `text`
/// (the token after the mark) begins with; a code that reads as 0 is found only when every
/// character of `text` is '0'.
CommandLookup numberLookup(std::string_view text, bool charCode) {
    CommandLookup result;
    result.opcode = kOpUnknownCommand;
    std::int16_t value = readNumber(text);
    if (!charCode) {
        result.found = true;
        result.opcode = kOpRepeatCmd;
        result.value = value;
    } else if (value != 0 || text.find_first_not_of('0') == std::string_view::npos) {
        result.found = true;
        result.opcode = kOpInputCh;
        result.value = value;
    }
    return result;
}

/// Folds a token of at most CommandKey::kSize bytes into `key`, zero-padded, and tells whether
/// it holds an underscore; the bytes are taken several at a time.
bool foldShortToken(std::string_view token, CommandKey& key, bool readAhead) {
    const std::size_t size = token.size();
#if defined(__SSE2__)
    // 32 bytes are read from where the token lies when it may be read ahead, else from its copy
    // in the key; only the first `size` are the token's.
    if (!readAhead) std::memcpy(key.bytes.data(), token.data(), size);
    const unsigned char* from =
        readAhead ? reinterpret_cast<const unsigned char*>(token.data()) : key.bytes.data();
    const __m128i firstSixteen =
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i sizes = _mm_set1_epi8(static_cast<char>(size));
    __m128i underscores = _mm_setzero_si128();
    for (std::size_t at = 0; at < size; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        const __m128i index = _mm_add_epi8(firstSixteen, _mm_set1_epi8(static_cast<char>(at)));
        bytes = _mm_and_si128(bytes, _mm_cmpgt_epi8(sizes, index));  // the token's bytes alone
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
        const __m128i capital =
            _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8('Z' - 'A')), offset);
        bytes = _mm_or_si128(bytes, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
        underscores = _mm_or_si128(underscores, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.bytes.data() + at), bytes);
    }
    return _mm_movemask_epi8(underscores) != 0;
#else
    (void)readAhead;
    bool underscore = false;
    for (std::size_t i = 0; i < size; ++i) {
        key.bytes[i] = fold(static_cast<unsigned char>(token[i]));
        underscore |= key.bytes[i] == '_';
    }
    return underscore;
#endif
}

/// Folds `token` into `key` in lower case, every '_' after its first character dropped, and
/// returns the number of bytes kept; a token too long for the key gets a length that finds no
/// command. A short token, the usual case, is folded several bytes at a time; with `readAhead`,
/// the caller's promise that kTokenReadAhead bytes from the token's start may be read, it is
/// also read several bytes at a time.
std::size_t foldIntoKey(std::string_view token, CommandKey& key, bool readAhead) {
    const std::size_t size = token.size();
    if (size <= CommandKey::kSize) {
        static_assert(CommandKey::kSize <= kTokenReadAhead);
        const bool underscore = foldShortToken(token, key, readAhead);
        if (!underscore) {
            key.length = size;
            return size;
        }
        key.length = size;
        dropUnderscores(key);
        return key.length;
    }
    // Too long for the key: folded one byte at a time, as far as a key may hold.
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i < size && n < CommandKey::kSize; ++i) {
        const unsigned char c = fold(static_cast<unsigned char>(token[i]));
        key.bytes[n] = c;
        n += static_cast<std::size_t>(c != '_' || i == 0);
    }
    std::fill(key.bytes.begin() + static_cast<std::ptrdiff_t>(n), key.bytes.end(), 0);
    key.length = i == size ? n : CommandKey::kSize + 1;
    return n;
}

bool isCharCodeMark(unsigned char c) {
    return std::find(std::begin(kCharCodeMarks), std::end(kCharCodeMarks), c) !=
           std::end(kCharCodeMarks);
}

}  // namespace

std::string_view rewriteToken(std::string_view token, std::span<char> out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char c = lowerAscii(token[i]);
        if (c == '_' && i > 0) continue;
        out[n++] = c;
    }
    if (n > 0 && isCharCodeMark(static_cast<unsigned char>(out[0]))) out[0] = '0';
    return std::string_view(out.data(), n);
}

namespace {

/// A token with an underscore that begins with a digit, '#' or '\\'.
[[gnu::noinline]] CommandLookup rewrittenNumberLookup(std::string_view token, bool charCode) {
    std::array<char, kMaxLineLength> text;
    const std::string_view rewritten = rewriteToken(token.substr(0, text.size()), text);
    return numberLookup(rewritten.substr(charCode ? 1 : 0), charCode);
}

CommandLookup lookupToken(std::string_view token, bool readAhead) {
    CommandLookup result;
    result.opcode = kOpUnknownCommand;
    if (token.empty()) return result;
    const auto first = static_cast<unsigned char>(token[0]);
    const bool charCode = isCharCodeMark(first);
    if (charCode || isDigit(static_cast<char>(first))) {
        // Folding changes no digit, and the '0' for the mark adds none: without an underscore
        // to drop, the number is read from the token itself.
        if (token.find('_', 1) != std::string_view::npos)
            return rewrittenNumberLookup(token, charCode);
        return numberLookup(token.substr(charCode ? 1 : 0), charCode);
    }
    CommandKey key;
    foldIntoKey(token, key, readAhead);
    int index = findCommandKey(key);
    if (index >= 0) {
        result.found = true;
        result.opcode = CommandTable[static_cast<std::size_t>(index)].opcode;
    }
    return result;
}

}  // namespace

CommandLookup lookupCommandName(std::string_view token) {
    return lookupToken(token, false);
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
        if (definition.done()) break;
        bool freshLine = false;
        if (definition.keyFound() && reporter.runIsGood()) {
            freshLine = definition.takeTokens();
            if (!freshLine && reader.atEndOfInput()) {
                definition.finish();
                break;
            }
        }
        token = freshLine ? reader.cutToken(true) : reader.nextToken(definition.keyFound());
    }
    finishJumps(reporter, reader.position(), state.labels, state.jumps, definition.jumpPending(),
                body.first(result.length));
    if (!reader.atEndOfInput()) reader.rewindTo(reader.position().column);
    return reporter.runIsGood();
}

}  // namespace olvx
