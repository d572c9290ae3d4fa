// One macro definition compiled into key codes and body bytes.
#include "compiler/definition_compiler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compiler/line_scan.h"
#include "compiler/utf8_strings.h"
#include "diag/message_text.h"
#include "vocab/code_page_437.h"
#include "vocab/command_table.h"
#include "vocab/letter_case.h"

namespace olvx {
namespace {

constexpr std::uint8_t kLabelMark = ':';
constexpr std::size_t kMaxKeys = 2;

using line_scan::kCharClasses;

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

/// The column just past `token`, where a message about it ends.
std::uint16_t endOf(const Token& token) {
    return static_cast<std::uint16_t>(token.at.column + token.text.size());
}

/// One call of compileDefinition: the body being written and what the items so far left
/// pending. With kObserved the state's observer, which is there, is told each token; without
/// it nothing of the observer costs a thing.
template <bool kObserved>
class Definition {
  public:
    Definition(CompilerState& state, std::span<std::uint8_t> body, CompiledDefinition& result)
        : state_(state),
          reader_(state.reader),
          reporter_(state.reader.reporter()),
          observer_(state.observer),
          body_(body),
          result_(result) {}

    bool keyFound() const { return keyFound_; }
    bool done() const { return done_; }
    bool jumpPending() const { return jumpPending_; }
    void finish() { done_ = true; }

    void keySpecToken(const Token& token) {
        if (token.kind == TokenKind::None) return;
        if (token.kind == TokenKind::Comment || token.at.column > 1) {
            // A comment, or a line that begins no definition.
            noteRestOfLine(token.kind == TokenKind::Comment ? ReadKind::Comment : ReadKind::Skipped,
                           token.at.column);
            reader_.readSourceLine();
            return;
        }
        readKeySpec(token);
    }
    void bodyToken(const Token& token);
    bool takeTokens();

  private:
    /// The key spec in column 1 that `token` is.
    [[gnu::noinline]] void readKeySpec(const Token& token);
    void quotedString(std::uint8_t quote);
    /// The one character after isCurrChar; returns whether its closing quote followed.
    bool currentCharString(std::uint8_t quote);
    /// Inline, so that the token's place is not read back from memory just after it was
    /// written there.
    /// `folded`, when there is one, is the word folded as foldWord leaves it.
    [[gnu::always_inline]] inline void wordItem(const Token& token,
                                                const CommandKey* folded = nullptr);
    void noteUtf8(std::span<const std::uint8_t> run);
    /// Returns true when the item went in (or was passed over) without a message.
    [[gnu::always_inline]] inline bool commandItem(std::string_view text, Position at,
                                                   CommandLookup command);
    /// A command item with a message, or one that is no usual item or does not fit: the reader
    /// is first put after its token.
    [[gnu::noinline]] void otherItem(std::string_view text, Position at, bool found,
                                     std::uint8_t opcode, std::int16_t value);
    void operandItem(const Token& token, CommandLookup command);
    void repeatCount(const Token& token, std::int16_t value);
    void emitByte(std::uint8_t byte);
    /// `characters` lie in the reader's line, which may be read 16 bytes past their start.
    inline void emitLiterals(std::span<const std::uint8_t> characters);
    /// emitLiterals where the body's room may not hold a whole 16 pairs past them.
    [[gnu::noinline]] void emitLiteralsNearEnd(std::span<const std::uint8_t> characters);

    /// Whether a line that begins with `first` may begin the next definition (bodyToken
    /// decides): a token in column 1 other than a comment, on a line that continues none.
    bool mayBeginDefinition(std::uint8_t first) const {
        return kCharClasses[first] != CharClass::Blank && first != '*' && !reader_.continued();
    }

    /// Tells the observer of a token of the current line.
    void note(ReadKind kind, std::uint16_t column, std::size_t length, std::int32_t code = -1) {
        if constexpr (kObserved)
            tell(ReadToken{kind, column, static_cast<std::uint16_t>(length), code});
    }
    void tell(const ReadToken& token) {
        observer_->token(token, reader_.lineCount(), reader_.lineOffset());
    }
    /// The rest of the line from `column` on, as one token.
    void noteRestOfLine(ReadKind kind, std::uint16_t column) {
        if constexpr (kObserved)
            note(kind, column,
                 reader_.lineSize() - std::min<std::size_t>(column - 1u, reader_.lineSize()));
    }
    [[gnu::cold]] void noteCommand(std::string_view text, Position at, CommandLookup command);
    /// A key spec that ends the text begins no definition that is compiled; the observer is
    /// told its tokens all the same, as the next definition would have read them.
    [[gnu::cold]] void tellLastKeySpec(const Token& token) {
        CompiledDefinition unused;
        Definition next(state_, {}, unused);
        next.keySpecToken(token);
    }

    void warn(DiagnosticCode code, std::string_view text, std::uint16_t endColumn = 0) {
        reporter_.warning(code, text, reader_.position(), endColumn);
    }
    /// A warning that quotes `token` as rewritten; its text is built only when it is shown.
    void warnAbout(DiagnosticCode code, std::string_view before, const Token& token,
                   std::string_view after) {
        if (reporter_.showsWarning()) [[unlikely]]
            warnQuoting(code, before, token, after);
    }
    [[gnu::noinline]] void warnQuoting(DiagnosticCode code, std::string_view before,
                                       const Token& token, std::string_view after) {
        reporter_.warning(
            code, MessageText{before, rewriteToken(token.text, state_.scratch), after}.view(),
            token.at, endOf(token));
    }

    CompilerState& state_;
    SourceReader& reader_;
    Reporter& reporter_;
    TokenObserver* observer_;
    std::span<std::uint8_t> body_;
    CompiledDefinition& result_;
    bool keyFound_ = false;
    bool done_ = false;
    bool isCurrCharPending_ = false;
    bool jumpPending_ = false;
    std::uint16_t operandPosition_ = 0;
    /// One more than the line count of the line whose bytes from its first string on are all
    /// ASCII, or 0.
    std::uint32_t asciiLine_ = 0;
    /// The word takeTokens folds: foldWord writes every byte of it that the lookup reads, so
    /// that it is made once for all the words of the definition.
    CommandKey wordKey_;
};

/// The index of the first '_' of the `size` bytes of `spec` from `at` on, or `size`. The line
/// may be read 32 bytes past any of them, and key names are short: eight bytes at a time, not a
/// call of memchr. A byte is zero after the xor with '_' when it is one, and the lowest byte that
/// subtracting one from each borrows out of is the first such.
inline std::size_t findUnderscore(const unsigned char* spec, std::size_t at, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at < size; at += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, spec + at, sizeof eight);
            const std::uint64_t x = eight ^ ('_' * kOnes);
            const std::uint64_t zero = (x - kOnes) & ~x & (0x80 * kOnes);
            if (zero != 0)
                return std::min(size, at + static_cast<std::size_t>(std::countr_zero(zero)) / 8);
        }
        return size;
    }
    while (at < size && spec[at] != '_') ++at;
    return at;
}

template <bool kObserved>
void Definition<kObserved>::readKeySpec(const Token& token) {
    if constexpr (kObserved) observer_->definitionBegins();
    result_.keyAt = token.at;
    std::uint16_t column = token.at.column;

    // The names are folded where the line holds them: the line buffer may be read 32 bytes
    // past any byte of the line, and a name is folded from the 16 bytes at its start.
    const auto* spec = reinterpret_cast<const unsigned char*>(token.text.data());
    const std::size_t size = token.text.size();
    std::size_t at = 0;
    do {
        // The eight bytes at the name's start hold most names and the '_' after them: the name
        // is cut and folded from them alone; a longer one is looked over further.
        const unsigned char* name = spec + at;
        std::size_t nameSize = 0;
        KeyNameWords key;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t kOnes = 0x0101010101010101ull;
            std::uint64_t eight;
            std::memcpy(&eight, name, sizeof eight);
            const std::uint64_t x = eight ^ ('_' * kOnes);
            const std::uint64_t zero = (x - kOnes) & ~x & (0x80 * kOnes);
            const std::size_t left = size - at;
            const std::size_t first =
                zero != 0 ? static_cast<std::size_t>(std::countr_zero(zero)) / 8 : 8;
            if (first < 8 || left <= 8) {
                nameSize = std::min(first, left);
                key.low = lowerWord(
                    nameSize == 8 ? eight : eight & ((std::uint64_t{1} << (8 * nameSize)) - 1));
            } else {
                nameSize = findUnderscore(spec, at + 8, size) - at;
                key = foldKeyName(name, nameSize);
            }
        } else {
            nameSize = findUnderscore(spec, at, size) - at;
            key = foldKeyName(name, nameSize);
        }
        const bool split = at + nameSize < size;
        at = split ? at + nameSize + 1 : size;
        const auto nameEnd = static_cast<std::uint16_t>(column + nameSize);

        // A letter after a first key is a Ctrl key: "^k_d" names ^k and ^d.
        std::size_t keySize = nameSize;
        const bool ctrl = result_.keyCount > 0 && nameSize == 1 && key.low - 'a' < 26u;
        if (ctrl) {
            key.low = '^' | key.low << 8;
            keySize = 2;
        }

        constexpr std::uint64_t kMain = 'm' | 'a' << 8 | 'i' << 16 | std::uint64_t{'n'} << 24;
        KeyLookup found;
        if (keySize == 4 && key.low == kMain) {
            if constexpr (kObserved) note(ReadKind::UnknownName, column, nameSize);
            warn(DiagnosticCode::MainNotValid, "<Main> not valid in external macros, skipped.",
                 nameEnd);
        } else if (found = lookupFoldedKeyName(name, keySize, key); found.found) {
            if constexpr (kObserved) note(ReadKind::KeyName, column, nameSize, found.code);
            keyFound_ = true;
            result_.keys[static_cast<std::size_t>(result_.keyCount++)] = found.code;
        } else {
            if (kObserved && nameSize != 0) note(ReadKind::UnknownName, column, nameSize);
            if (reporter_.showsWarning()) {
                // The message quotes the name in lower case, as it was looked up.
                std::span<char> text = std::span(state_.scratch).first(keySize);
                if (ctrl) {
                    text[0] = '^';
                    text[1] = lowerAscii(static_cast<char>(name[0]));
                } else {
                    std::transform(name, name + nameSize, text.begin(), [](unsigned char c) {
                        return lowerAscii(static_cast<char>(c));
                    });
                }
                warn(DiagnosticCode::UnknownKey,
                     MessageText{"Unknown key <", std::string_view(text.data(), text.size()),
                                 "> skipped."}
                         .view(),
                     nameSize == 0 ? std::uint16_t{0} : nameEnd);
            }
        }
        if (split) {
            if constexpr (kObserved) note(ReadKind::Punctuation, nameEnd, 1);
            // Warnings about the keys that follow point at them.
            column = static_cast<std::uint16_t>(nameEnd + 1);
            reader_.setColumn(column);
        }
    } while (at < size && static_cast<std::size_t>(result_.keyCount) < kMaxKeys);
    if (at < size) {
        if constexpr (kObserved) note(ReadKind::Skipped, column, size - at);
        warn(DiagnosticCode::TooManyKeys, "Too many keys in definition.", endOf(token));
    }
}

template <bool kObserved>
void Definition<kObserved>::bodyToken(const Token& token) {
    // A token in column 1 begins the next definition; so does an empty line after a token in
    // column 1, since an empty token keeps the column of the token before it.
    if (token.kind != TokenKind::Comment && !reader_.continued() && token.at.column == 1) {
        done_ = true;
        if (kObserved && reader_.textUsedUp()) tellLastKeySpec(token);
        return;
    }
    switch (token.kind) {
        case TokenKind::None:
            break;
        case TokenKind::Quote:
            quotedString(static_cast<std::uint8_t>(token.text[0]));
            break;
        case TokenKind::Comment:
            noteRestOfLine(ReadKind::Comment, token.at.column);
            reader_.readSourceLine();
            break;
        case TokenKind::Other:
            if (token.text[0] != '&')
                wordItem(token);
            else
                note(ReadKind::Punctuation, token.at.column, 1);
            break;
        case TokenKind::Word:
            wordItem(token);
            break;
    }
}

/// Takes the body's tokens straight off the line: a word is cut and folded in one pass and
/// handed on as bodyToken would, looked up from its folded form; a string is handed to
/// quotedString; any other byte is a token of its own, '&' no item and the rest no command, as
/// bodyToken takes them. Goes on to the next lines
/// while they begin with a blank or continue the line before. Leaves the reader as nextToken
/// would have left it after those tokens. Returns true when it read a line whose first token it
/// left to cutToken: the line is empty or may begin the next definition.
template <bool kObserved>
bool Definition<kObserved>::takeTokens() {
    const std::uint8_t* line = reader_.lineBytes();
    std::size_t end = reader_.lineSize();
    std::size_t at = reader_.scanIndex();
    std::uint16_t lineNumber = reader_.position().line;
    // Words whose items went in without a message leave the reader behind them, to be moved
    // once: before anything else reads it.
    std::uint16_t column = reader_.position().column;
    bool took = false;
    auto leave = [&](bool freshLine) {
        if (took) reader_.tookTokens(at, column);
        return freshLine;
    };
    for (;;) {
        if (at >= end) {
            if (took) reader_.tookTokens(at, column);
            took = false;
            if (reader_.onLastLine()) return false;
            reader_.readSourceLine();
            end = reader_.lineSize();
            at = 0;
            lineNumber = reader_.position().line;
            if (!reporter_.runIsGood()) return true;
            if (end == 0) {
                // An empty line ends the definition only after a token in column 1 of a line
                // that continues none; else the next line is read, as cutToken and bodyToken
                // would have passed over it.
                if (!reader_.continued() && reader_.position().column == 1) return true;
                // The empty lines that follow it are passed over alike, unless one may end the
                // definition: the one after a line that a token in column 1 continues.
                if (reader_.position().column != 1) reader_.passEmptyLines();
                continue;
            }
            if (mayBeginDefinition(line[0])) return true;
        }
        // Lines carry no trailing blanks, so a token stands before the end.
        const std::size_t start = line_scan::endOfBlanks(line, at);
        const std::uint8_t first = line[start];
        if (kCharClasses[first] == CharClass::Word) {
            CommandKey& key = wordKey_;
            const line_scan::FoldedWord word = line_scan::foldWord(line, start, key);
            at = !word.tooLong ? start + word.length : line_scan::endOfWord(line, start + 1);
            column = static_cast<std::uint16_t>(start + 1);
            const std::string_view text(reinterpret_cast<const char*>(line + start), at - start);
            if (word.tooLong || jumpPending_ || line[at - 1] == kLabelMark) {
                reader_.tookTokens(at, column);
                took = false;
                wordItem(Token{TokenKind::Word, text, reader_.position()},
                         word.tooLong ? nullptr : &key);
            } else {
                took = true;
                const Position where{lineNumber, column};
                // The two lookups apart, so that each item's test sees what its lookup can give.
                if (isNumberStart(first)
                        ? commandItem(text, where, lookupNumber(text, word.underscore))
                        : commandItem(text, where, lookupFoldedName(key, word.underscore)))
                    continue;
            }
        } else if (first == '"' || first == '\'') {
            column = static_cast<std::uint16_t>(start + 1);
            reader_.tookTokens(start + 1, column);
            took = false;
            quotedString(first);
            at = reader_.scanIndex();
        } else if (first == '*') {
            // The rest of the line is a comment. After it, nextToken would pass over an empty
            // line to the next.
            column = static_cast<std::uint16_t>(start + 1);
            reader_.tookTokens(start + 1, column);
            took = false;
            noteRestOfLine(ReadKind::Comment, column);
            reader_.readSourceLine();
            if (reader_.textUsedUp() || !reporter_.runIsGood()) return false;
            end = reader_.lineSize();
            at = 0;
            lineNumber = reader_.position().line;
            if (end != 0 && mayBeginDefinition(line[0])) return true;
            continue;
        } else if (first == '&') {
            // Punctuation that is no item, wherever it stands.
            at = start + 1;
            column = static_cast<std::uint16_t>(start + 1);
            took = true;
            note(ReadKind::Punctuation, column, 1);
            continue;
        } else {
            // Any other byte is a token of its own that names no command.
            at = start + 1;
            column = static_cast<std::uint16_t>(start + 1);
            const std::string_view text(reinterpret_cast<const char*>(line + start), 1);
            if (jumpPending_) {
                reader_.tookTokens(at, column);
                took = false;
                wordItem(Token{TokenKind::Other, text, reader_.position()});
            } else {
                took = true;
                if (commandItem(text, Position{lineNumber, column}, CommandLookup{})) continue;
            }
        }
        if (!reporter_.runIsGood()) return leave(false);
    }
}

template <bool kObserved>
void Definition<kObserved>::quotedString(std::uint8_t quote) {
    bool closed;
    if (isCurrCharPending_) {
        closed = currentCharString(quote);
    } else {
        if (state_.utf8) {
            Utf8StringDecoder decoder;
            std::uint8_t character = 0;
            closed = reader_.readString(quote, [&](std::span<const std::uint8_t> run) {
                for (const std::uint8_t& c : run) {
                    if (decoder.take(reporter_, c, reader_.positionOf(&c), character)) {
                        emitByte(kOpInputCh);
                        emitByte(character);
                    }
                }
            });
            if (decoder.finish(reporter_, character)) {
                emitByte(kOpInputCh);
                emitByte(character);
            }
        } else {
            // Most lines are ASCII: the rest of the line is looked over once, from its first
            // string on, and its strings are then not looked at for UTF-8 again.
            if (!state_.utf8Noted && asciiLine_ != reader_.lineCount() + 1u) {
                const std::size_t at = reader_.scanIndex();
                if (!line_scan::hasHighByte(reader_.lineBytes() + at, reader_.lineSize() - at))
                    asciiLine_ = reader_.lineCount() + 1u;
            }
            const bool ascii = asciiLine_ == reader_.lineCount() + 1u;
            closed = reader_.readString(quote, [this, ascii](std::span<const std::uint8_t> run) {
                if (!ascii && !state_.utf8Noted) noteUtf8(run);
                emitLiterals(run);
            });
        }
        if (!closed) {
            const Position at = reader_.scanPosition();
            reporter_.warning(DiagnosticCode::UnclosedString,
                              "Quoted string not closed at end of line.", at, at.column);
        }
    }
    if constexpr (kObserved) {
        // The reading of a string moves the scan alone: the column is still the opening quote's.
        const std::uint16_t column = reader_.position().column;
        ReadToken token{ReadKind::String, column,
                        static_cast<std::uint16_t>(reader_.scanIndex() + 1 - column)};
        token.unclosed = !closed;
        tell(token);
    }
}

/// Tells the reporter, once a run, of the first character of more than one byte of valid UTF-8
/// in a string read without --utf8, whose bytes each become a character of their own.
template <bool kObserved>
void Definition<kObserved>::noteUtf8(std::span<const std::uint8_t> run) {
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] < 0x80) continue;
        const std::string_view rest(reinterpret_cast<const char*>(run.data() + i), run.size() - i);
        const Utf8Char decoded = decodeUtf8(rest);
        if (decoded.valid && decoded.length > 1) {
            state_.utf8Noted = true;
            reporter_.note(
                "The string holds UTF-8, whose bytes are taken as characters each; "
                "--utf8 converts it to code page 437.",
                reader_.positionOf(&run[i]));
            return;
        }
        i += decoded.length - 1;
    }
}

template <bool kObserved>
bool Definition<kObserved>::currentCharString(std::uint8_t quote) {
    isCurrCharPending_ = false;
    constexpr std::string_view kNotSingle =
        "Quoted string after isCurrChar can only be a single letter.";
    if (state_.utf8) {
        const Position at = reader_.scanPosition();
        std::string_view rest =
            reader_.line().substr(std::min<std::size_t>(at.column - 1, reader_.line().size()));
        if (!rest.empty() && static_cast<std::uint8_t>(rest[0]) >= 0x80) {
            Utf8Char decoded = decodeUtf8(rest);
            SourceReader::QuotedChar quoted = reader_.readQuotedChar(quote, decoded.length);
            std::uint8_t character = 0;
            // A character left out leaves isCurrChar without its operand, which is an error.
            bool ok = utf8Character(reporter_, rest.substr(0, decoded.length), at, character);
            if (ok) emitByte(character);
            if (!ok || !quoted.closed)
                reporter_.error(DiagnosticCode::IsCurrCharNotSingle, kNotSingle, quoted.at,
                                reader_.scanPosition().column);
            return quoted.closed;
        }
    }
    SourceReader::QuotedChar quoted = reader_.readQuotedChar(quote);
    if (quoted.found) emitByte(quoted.character);
    if (!quoted.closed)
        reporter_.error(DiagnosticCode::IsCurrCharNotSingle, kNotSingle, quoted.at,
                        reader_.scanPosition().column);
    return quoted.closed;
}

template <bool kObserved>
inline void Definition<kObserved>::wordItem(const Token& token, const CommandKey* folded) {
    const bool label = static_cast<std::uint8_t>(token.text.back()) == kLabelMark;
    if (jumpPending_ || label) {
        LabelName name;
        if (folded != nullptr) {
            // The word in lower case, zero-padded, shorter than a label name may be: the name
            // as the tables hold it, once a ':' at its end is dropped.
            static_assert(CommandKey::kSize == kMaxLabelNameLength);
            std::memcpy(name.text.data(), folded->bytes.data(), name.text.size());
            name.length = static_cast<std::uint8_t>(folded->length);
            if (label) name.text[--name.length] = '\0';
        } else {
            name = normalizeLabelName(reporter_, token.at, token.text, endOf(token));
        }
        if (jumpPending_) {
            // Whatever it looks like, the token after a jump names its label.
            note(ReadKind::LabelRef, token.at.column, token.text.size());
            recordJump(reporter_, state_.labels, state_.jumps, name, operandPosition_, token.at,
                       endOf(token));
            jumpPending_ = false;
        } else {
            note(ReadKind::LabelDef, token.at.column, token.text.size());
            enterLabel(reporter_, token.at, state_.labels, name,
                       static_cast<std::int16_t>(result_.length), endOf(token));
        }
        return;
    }
    commandItem(token.text, token.at, lookupLineToken(token.text));
}

/// The one place where a command, a count or a character code goes into the body. The usual
/// items go in here without the reader; the rest, and any item that does not fit, first put
/// the reader behind the token.
template <bool kObserved>
inline bool Definition<kObserved>::commandItem(std::string_view text, Position at,
                                               CommandLookup command) {
    if constexpr (kObserved) noteCommand(text, at, command);
    if (!command.found) {
        if (!reporter_.showsWarning()) return true;
    } else {
        const std::size_t room = body_.size() - result_.length;
        if (kPlainOpcodes[command.opcode] && room > 0) {
            body_[result_.length] = command.opcode;  // the usual command: its opcode alone
            result_.length = static_cast<std::uint16_t>(result_.length + 1);
            return true;
        }
        // The test is signed: a code that wraps negative (past 32767) passes and gives its low
        // byte.
        if (command.opcode == kOpInputCh && command.value <= kMaxCharCode && !isCurrCharPending_ &&
            room >= 2) {
            body_[result_.length] = kOpInputCh;  // a character code: InputCh and its byte
            body_[result_.length + 1u] = static_cast<std::uint8_t>(command.value);
            result_.length = static_cast<std::uint16_t>(result_.length + 2);
            return true;
        }
        std::uint8_t* out = body_.data() + result_.length;
        if (isJumpOpcode(command.opcode) && room >= 3) {
            // A jump: its opcode and the placeholder of its offset, which its label fixes up.
            out[0] = command.opcode;
            out[1] = static_cast<std::uint8_t>(kJumpPlaceholder & 0xFF);
            out[2] = static_cast<std::uint8_t>(kJumpPlaceholder >> 8);
            operandPosition_ = static_cast<std::uint16_t>(result_.length + 1);
            result_.length = static_cast<std::uint16_t>(result_.length + 3);
            jumpPending_ = true;
            return true;
        }
        if (command.opcode == kOpIsCurrChar && room > 0) {
            out[0] = kOpIsCurrChar;  // its character follows
            result_.length = static_cast<std::uint16_t>(result_.length + 1);
            isCurrCharPending_ = true;
            return true;
        }
        // A count in range (the body holds one less than the number written), with room for
        // four digits: RepeatCmd, InputCh and each digit, Return.
        if (command.opcode == kOpRepeatCmd && command.value > kMinRepeatCount &&
            command.value <= kMaxRepeatCount + 1 && room >= 10) {
            const int count = command.value - 1;
            std::size_t n = 0;
            out[n++] = kOpRepeatCmd;
            for (const int place : {1000, 100, 10}) {
                if (count < place) continue;
                out[n++] = kOpInputCh;
                out[n++] = static_cast<std::uint8_t>('0' + count / place % 10);
            }
            out[n++] = kOpInputCh;
            out[n++] = static_cast<std::uint8_t>('0' + count % 10);
            out[n++] = kOpReturn;
            result_.length = static_cast<std::uint16_t>(result_.length + n);
            return true;
        }
    }
    otherItem(text, at, command.found, command.opcode, command.value);
    return false;
}

template <bool kObserved>
void Definition<kObserved>::otherItem(std::string_view text, Position at, bool found,
                                      std::uint8_t opcode, std::int16_t value) {
    CommandLookup command;
    command.found = found;
    command.opcode = opcode;
    command.value = value;
    const Token token{TokenKind::Word, text, at};
    reader_.tookTokens(
        static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(token.text.data()) +
                                 token.text.size() - reader_.lineBytes()),
        token.at.column);
    if (!command.found) {
        warnQuoting(DiagnosticCode::UnknownCommand, "Unknown command <", token, "> skipped.");
        return;
    }
    operandItem(token, command);
}

/// Any command item, once the reader stands after its token.
template <bool kObserved>
void Definition<kObserved>::operandItem(const Token& token, CommandLookup command) {
    if (kPlainOpcodes[command.opcode]) {
        emitByte(command.opcode);
        return;
    }
    bool charCode = command.opcode == kOpInputCh;
    // The test is signed: a code that wraps negative (past 32767) passes and gives its low byte.
    bool codeFits = command.value <= kMaxCharCode;
    if (result_.length > 0 && (onlyFirst(command.opcode) || (charCode && !codeFits))) {
        warnAbout(DiagnosticCode::IgnoredInsideMacro, "<", token, "> ignored inside macro.");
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
        repeatCount(token, command.value);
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

template <bool kObserved>
void Definition<kObserved>::noteCommand(std::string_view text, Position at, CommandLookup command) {
    const Token token{TokenKind::Word, text, at};
    ReadToken read{ReadKind::UnknownName, token.at.column,
                   static_cast<std::uint16_t>(token.text.size())};
    if (!command.found) {
        if (kCharClasses[static_cast<std::uint8_t>(token.text[0])] != CharClass::Word)
            read.kind = ReadKind::Punctuation;
    } else if (const int index = commandIndex(token.text); index >= 0) {
        read.kind = ReadKind::Command;
        read.code = command.opcode;
        read.tableIndex = static_cast<std::int16_t>(index);
    } else {
        read.kind = command.opcode == kOpRepeatCmd ? ReadKind::Number : ReadKind::CharCode;
        read.code = command.value;
    }
    tell(read);
}

template <bool kObserved>
void Definition<kObserved>::repeatCount(const Token& token, std::int16_t value) {
    // The body holds one less than the number written.
    int count = value - 1;
    if (count < kMinRepeatCount || count > kMaxRepeatCount) {
        warn(DiagnosticCode::RepeatCountRange, "RepeatCmd count out of range.", endOf(token));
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

template <bool kObserved>
inline void Definition<kObserved>::emitLiterals(std::span<const std::uint8_t> characters) {
    std::uint8_t* out = body_.data() + result_.length;
    const std::size_t room = body_.size() - result_.length;
    // With room for the pairs of every 16 characters begun: one move for each 16. The
    // characters are a run of the line, after which 16 bytes may be read; the pairs written
    // past the run's lie in the room and are written over by the bytes that follow, or left
    // beyond the body's length.
    const std::size_t n = characters.size();
    if (room >= 2 * n + 32) {
        std::size_t i = 0;
        do {
            line_scan::writePairs16(kOpInputCh, characters.data() + i, out + 2 * i);
            i += 16;
        } while (i < n);
        result_.length = static_cast<std::uint16_t>(result_.length + 2 * n);
        return;
    }
    emitLiteralsNearEnd(characters);
}

template <bool kObserved>
void Definition<kObserved>::emitLiteralsNearEnd(std::span<const std::uint8_t> characters) {
    std::uint8_t* out = body_.data() + result_.length;
    const std::size_t room = body_.size() - result_.length;
    // InputCh and the character for each, as many as the room holds at once; the rest byte by
    // byte, so that each byte that does not fit is reported.
    const std::size_t fit = std::min(characters.size(), room / 2);
    line_scan::writePairs(kOpInputCh, characters.data(), fit, out);
    result_.length = static_cast<std::uint16_t>(result_.length + 2 * fit);
    for (std::uint8_t c : characters.subspan(fit)) {
        emitByte(kOpInputCh);
        emitByte(c);
    }
}

template <bool kObserved>
void Definition<kObserved>::emitByte(std::uint8_t byte) {
    if (result_.length < body_.size()) {
        body_[result_.length] = byte;
        result_.length = static_cast<std::uint16_t>(result_.length + 1);
        return;
    }
    reporter_.error(DiagnosticCode::MacroTooLong, "Macro too long!", reader_.position());
}

/// compileDefinition, with the observer's calls or without them.
template <bool kObserved>
bool readDefinition(CompilerState& state, std::span<std::uint8_t> body,
                    CompiledDefinition& result) {
    SourceReader& reader = state.reader;
    Reporter& reporter = reader.reporter();
    reporter.progress();
    if (!reader.hasLine()) reader.readSourceLine();
    resetLabels(state.labels, state.jumps);
    result.keyCount = 0;
    result.length = 0;
    result.keys = {0, 0};
    if (reader.textUsedUp()) return reporter.runIsGood();

    Definition<kObserved> definition(state, body, result);
    Token token = reader.nextKeySpecToken();
    // The reader was left at the start of the line that begins the next definition.
    bool atNextKeySpec = false;
    while (!definition.done() && reporter.runIsGood()) {
        if (definition.keyFound())
            definition.bodyToken(token);
        else
            definition.keySpecToken(token);
        if (reader.textUsedUp()) definition.finish();
        if (definition.done()) break;
        bool freshLine = false;
        if (definition.keyFound() && reporter.runIsGood()) {
            freshLine = definition.takeTokens();
            if (!freshLine && reader.textUsedUp()) {
                definition.finish();
                break;
            }
            if constexpr (!kObserved) {
                // A line that is not the last, handed back fresh, ends the body: the reader is
                // left at its start, as cutting its first token and going back to it would.
                if (freshLine && !reader.onLastLine() && reporter.runIsGood()) {
                    reader.tookTokens(0, 1);
                    atNextKeySpec = true;
                    break;
                }
            }
        }
        token = freshLine ? reader.cutToken(true) : reader.nextToken(definition.keyFound());
    }
    // A body without jumps has nothing to fix up, nor a jump without its label.
    if (state.jumps.count != 0 || definition.jumpPending())
        finishJumps(reporter, reader.position(), state.labels, state.jumps,
                    definition.jumpPending(), body.first(result.length));
    if (!atNextKeySpec && !reader.textUsedUp()) reader.rewindTo(reader.position().column);
    return reporter.runIsGood();
}

}  // namespace

bool compileDefinition(CompilerState& state, std::span<std::uint8_t> body,
                       CompiledDefinition& result) {
    if (state.observer != nullptr) return readDefinition<true>(state, body, result);
    return readDefinition<false>(state, body, result);
}

}  // namespace olvx
