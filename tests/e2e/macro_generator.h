// A deterministic generator of binary macro files that hold every shape of
// body item, for tests that convert them to text and back.
//
// Every file it makes is one that text output and compilation give back byte for byte: it
// leaves out what the text form cannot carry (more than 32 jumps in a body, key code 304,
// two keys, a zero first key, opcodes without a name or above 201, a body that begins with
// MacroBegin, an empty body, the opcodes 43, 92, 94 and 128 after the first byte of a body,
// jumps to places that are no item's start) and what a line of text cannot hold (a long run of
// doubled quote characters).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx::e2e {

/// xorshift32: the same numbers from the same seed on every host and library.
class TestRandom {
  public:
    explicit TestRandom(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    /// A number from 0 to n - 1 (n > 0).
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

  private:
    std::uint32_t state_;
};

/// The item shapes a generated body can hold; the generator counts what it made.
enum class Shape : std::uint8_t {
    OneByteBody,
    OneByteInputCh,
    FirstOnlyOpcode,  ///< 43, 94 or 128 as the first byte
    Command,
    PrintableCharacter,
    HighCharacter,  ///< 127 to 255
    ControlCharacter,
    QuoteCharacter,  ///< '"' or '\'' inside a string
    IsCurrCharPrintable,
    IsCurrCharQuote,
    IsCurrCharControl,
    RepeatCount,
    JumpBack,
    JumpForward,
    JumpToItself,
    JumpToTheEnd,
    JumpToAnOperand,  ///< a label between isCurrChar and its character
    SharedTarget,     ///< two jumps to one place
    UnnamedKey,
    Count
};

struct GeneratedMacro {
    std::uint16_t key = 0;
    std::string body;
};

struct GeneratorOptions {
    std::size_t maxFileSize = 4096;
    std::size_t maxBodySize = 600;
    /// A literal byte that is never generated inside a string (-1: none). Used to keep lines of
    /// a wide layout within the 1,000 characters a text line holds: the quote character is
    /// written twice without a fit test.
    int avoidInStrings = -1;
};

class MacroGenerator {
  public:
    explicit MacroGenerator(std::uint32_t seed, GeneratorOptions options = {})
        : random_(seed), options_(options) {
        for (unsigned op = 0; op <= kMaxOpcode; ++op) {
            const CommandEntry* entry = commandByOpcode(op);
            if (entry == nullptr || entry->name.empty()) continue;
            if (!isSpecial(static_cast<std::uint8_t>(op)))
                commands_.push_back(static_cast<std::uint8_t>(op));
        }
        for (const KeyEntry& key : KeyTable)
            if (key.code != 0 && key.code != kKeyMain) keys_.push_back(key.code);
    }

    /// Records that fill a binary macro file of at most options.maxFileSize bytes.
    std::vector<GeneratedMacro> macros() {
        constexpr int kAttempts = 50;
        std::vector<GeneratedMacro> result;
        std::size_t size = kHeader.size();
        int failed = 0;
        while (size + kRecordHeader < options_.maxFileSize) {
            const std::size_t room = options_.maxFileSize - size - kRecordHeader;
            GeneratedMacro macro{randomKey(), failed < kAttempts ? randomBody() : oneByteBody()};
            if (macro.body.size() > room) {
                pending_.fill(0);
                ++failed;
                continue;
            }
            for (std::size_t i = 0; i < coverage_.size(); ++i) coverage_[i] += pending_[i];
            pending_.fill(0);
            size += kRecordHeader + macro.body.size();
            result.push_back(std::move(macro));
        }
        return result;
    }

    /// The whole file of a list of records.
    static std::string binaryFile(const std::vector<GeneratedMacro>& macros) {
        std::string file(kHeader.begin(), kHeader.end());
        for (const GeneratedMacro& m : macros) {
            putWord(file, static_cast<std::uint16_t>(m.body.size()));
            putWord(file, m.key);
            putWord(file, 0);
            file += m.body;
        }
        return file;
    }

    /// How many items of each shape were made so far.
    const std::array<int, static_cast<std::size_t>(Shape::Count)>& coverage() const {
        return coverage_;
    }

  private:
    static constexpr std::array<char, 7> kHeader = {'\xFF', '\xFF', 'T', 'A', 'K', '\x12', 0};
    static constexpr std::size_t kMaxJumps = 32;
    static constexpr std::size_t kRecordHeader = 6;

    static bool isSpecial(std::uint8_t op) {
        return op == kOpInputCh || op == kOpLiteral || op == kOpMacroBegin ||
               op == kOpMacroRecord || op == kOpUnknownCommand || op == kOpJFalse ||
               op == kOpJTrue || op == kOpJump || op == kOpIsCurrChar;
    }

    static void putWord(std::string& out, std::uint16_t value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
    }

    void count(Shape shape) { ++pending_[static_cast<std::size_t>(shape)]; }

    std::uint16_t randomKey() {
        if (!random_.chance(15))
            return keys_[random_.below(static_cast<std::uint32_t>(keys_.size()))];
        for (;;) {
            const auto code = static_cast<std::uint16_t>(random_.chance(50) ? 1 + random_.below(400)
                                                                            : random_.next());
            if (code != 0 && code != kKeyMain && keyByCode(code) == nullptr) {
                count(Shape::UnnamedKey);
                return code;
            }
        }
    }

    std::uint8_t randomCommand() {
        return commands_[random_.below(static_cast<std::uint32_t>(commands_.size()))];
    }

    std::string oneByteBody() {
        count(Shape::OneByteBody);
        switch (random_.below(6)) {
            case 0:
                count(Shape::OneByteInputCh);
                return std::string(1, static_cast<char>(kOpInputCh));
            case 1: {
                count(Shape::FirstOnlyOpcode);
                constexpr std::array<std::uint8_t, 3> firstOnly = {kOpLiteral, kOpMacroRecord,
                                                                   kOpUnknownCommand};
                return std::string(1, static_cast<char>(firstOnly[random_.below(3)]));
            }
            default:
                return std::string(1, static_cast<char>(randomCommand()));
        }
    }

    void literal(std::string& body, std::uint8_t c) {
        body += static_cast<char>(kOpInputCh);
        body += static_cast<char>(c);
    }

    /// A run of printable characters; a quote character is never followed by another one, so
    /// that the doubled quotes stay short.
    void addString(std::string& body) {
        const std::uint32_t length = 1 + random_.below(random_.chance(20) ? 120 : 12);
        bool lastWasQuote = false;
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint8_t c;
            if (!lastWasQuote && random_.chance(8)) {
                c = random_.chance(50) ? '"' : '\'';
            } else if (random_.chance(10)) {
                c = static_cast<std::uint8_t>(127 + random_.below(129));
            } else {
                c = static_cast<std::uint8_t>(32 + random_.below(95));
            }
            if (c == options_.avoidInStrings || (lastWasQuote && (c == '"' || c == '\''))) c = 'x';
            lastWasQuote = c == '"' || c == '\'';
            count(lastWasQuote ? Shape::QuoteCharacter
                  : c >= 127   ? Shape::HighCharacter
                               : Shape::PrintableCharacter);
            literal(body, c);
        }
    }

    std::string randomBody() {
        if (random_.chance(12)) return oneByteBody();
        const std::size_t target = 2 + random_.below(static_cast<std::uint32_t>(
                                           random_.chance(25) ? options_.maxBodySize : 40));
        std::string body;
        std::vector<std::size_t> places;  // where a label can stand
        std::vector<std::size_t> jumps;   // positions of the jump opcodes
        std::vector<std::size_t> operands;
        if (random_.chance(10)) {
            count(Shape::FirstOnlyOpcode);
            places.push_back(0);
            constexpr std::array<std::uint8_t, 3> firstOnly = {kOpLiteral, kOpMacroRecord,
                                                               kOpUnknownCommand};
            body += static_cast<char>(firstOnly[random_.below(3)]);
        }
        while (body.size() < target) {
            places.push_back(body.size());
            switch (random_.below(12)) {
                case 0:
                case 1:
                case 2:
                    count(Shape::Command);
                    body += static_cast<char>(randomCommand());
                    break;
                case 3:
                case 4:
                    addString(body);
                    break;
                case 5:
                    count(Shape::ControlCharacter);
                    literal(body, static_cast<std::uint8_t>(random_.below(32)));
                    break;
                case 6:
                case 7: {
                    body += static_cast<char>(kOpIsCurrChar);
                    operands.push_back(body.size());
                    places.push_back(body.size());
                    const std::uint32_t kind = random_.below(4);
                    std::uint8_t c = static_cast<std::uint8_t>(32 + random_.below(224));
                    if (kind == 0) c = random_.chance(50) ? '"' : '\'';
                    if (kind == 1) c = static_cast<std::uint8_t>(random_.below(32));
                    count(c < 32                    ? Shape::IsCurrCharControl
                          : (c == '"' || c == '\'') ? Shape::IsCurrCharQuote
                                                    : Shape::IsCurrCharPrintable);
                    body += static_cast<char>(c);
                    break;
                }
                case 8:
                case 9:
                    if (jumps.size() < kMaxJumps) {
                        jumps.push_back(body.size());
                        body += static_cast<char>(kOpJFalse + random_.below(3));
                        body += std::string(2, '\0');
                    }
                    break;
                case 10: {
                    count(Shape::RepeatCount);
                    body += static_cast<char>(kOpRepeatCmd);
                    const std::string digits = std::to_string(1 + random_.below(9999));
                    for (char d : digits) literal(body, static_cast<std::uint8_t>(d));
                    body += static_cast<char>(kOpReturn);
                    break;
                }
                default:
                    count(Shape::Command);
                    body += static_cast<char>(randomCommand());
                    break;
            }
        }
        places.push_back(body.size());  // the end of the body

        std::vector<std::size_t> targets;
        for (std::size_t jump : jumps) {
            std::size_t target;
            const std::uint32_t pick = random_.below(10);
            if (pick == 0) {
                target = jump;
            } else if (pick == 1) {
                target = body.size();
            } else if (pick == 2 && !targets.empty()) {
                target = targets[random_.below(static_cast<std::uint32_t>(targets.size()))];
            } else if (pick == 3 && !operands.empty()) {
                target = operands[random_.below(static_cast<std::uint32_t>(operands.size()))];
            } else {
                target = places[random_.below(static_cast<std::uint32_t>(places.size()))];
            }
            for (std::size_t t : targets)
                if (t == target) count(Shape::SharedTarget);
            for (std::size_t o : operands)
                if (o == target) count(Shape::JumpToAnOperand);
            count(target == jump          ? Shape::JumpToItself
                  : target == body.size() ? Shape::JumpToTheEnd
                  : target < jump         ? Shape::JumpBack
                                          : Shape::JumpForward);
            targets.push_back(target);
            const auto offset = static_cast<std::uint16_t>(target - (jump + 1));
            body[jump + 1] = static_cast<char>(offset & 0xFF);
            body[jump + 2] = static_cast<char>(offset >> 8);
        }
        return body;
    }

    TestRandom random_;
    GeneratorOptions options_;
    std::vector<std::uint8_t> commands_;
    std::vector<std::uint16_t> keys_;
    std::array<int, static_cast<std::size_t>(Shape::Count)> coverage_{};
    std::array<int, static_cast<std::size_t>(Shape::Count)> pending_{};  ///< of the macro in hand
};

}  // namespace olvx::e2e
