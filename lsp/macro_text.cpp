// Cuts a text macro file into tokens line by line, as the compiler reads it.
#include "macro_text.h"

#include <algorithm>
#include <tuple>

#include "vocabulary.h"

namespace olvx::lsp {
namespace {

constexpr std::size_t kLabelLength = 32;
constexpr unsigned char kEndMark = 26;
constexpr int kOpIsCurrChar = 200;

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

/// Length of `line` once trailing blanks and end marks are dropped.
std::size_t trimmedLength(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0) {
        const auto c = static_cast<unsigned char>(line[n - 1]);
        if (!isBlankByte(c) && c != kEndMark && c != '\n') break;
        --n;
    }
    return n;
}

class Scanner {
  public:
    explicit Scanner(MacroText& out) : out_(out) {}

    void scanLine(std::size_t lineIndex, std::string_view content) {
        line_ = lineIndex;
        text_ = content;
        const std::size_t n = trimmedLength(content);
        const bool continued = continues_;
        continues_ = n > 0 && content[n - 1] == '&';
        if (n == 0) return;
        std::size_t pos = 0;
        if (!isBlankByte(static_cast<unsigned char>(content[0]))) {
            if (content[0] == '*') {
                add(TokenKind::Comment, 0, n);
                return;
            }
            if (!continued || definition_ < 0) pos = keySpec(n);
        } else if (definition_ < 0) {
            std::size_t first = 0;
            while (isBlankByte(static_cast<unsigned char>(content[first]))) ++first;
            add(TokenKind::Skipped, first, n);
            return;
        }
        body(pos, n);
    }

  private:
    std::size_t keySpec(std::size_t n) {
        std::size_t end = 0;
        while (end < n && !isBlankByte(static_cast<unsigned char>(text_[end]))) ++end;
        definition_ = static_cast<int>(out_.definitions.size());
        out_.definitions.push_back({out_.tokens.size(), line_, line_, {}, {}});
        add(TokenKind::KeySpec, 0, end);
        jumpPending_ = false;
        charPending_ = false;
        return end;
    }

    void body(std::size_t pos, std::size_t n) {
        while (pos < n) {
            while (pos < n && isBlankByte(static_cast<unsigned char>(text_[pos]))) ++pos;
            if (pos >= n) break;
            const auto c = static_cast<unsigned char>(text_[pos]);
            if (c == '"' || c == '\'') {
                pos = quoted(pos, n);
            } else if (c == '*') {
                add(TokenKind::Comment, pos, n);
                break;
            } else if (isWordByte(c)) {
                std::size_t end = pos;
                while (end < n && isWordByte(static_cast<unsigned char>(text_[end]))) ++end;
                word(pos, end);
                pos = end;
            } else {
                if (jumpPending_ && c != '&') {
                    labelReference(pos, pos + 1);
                } else {
                    add(TokenKind::Other, pos, pos + 1);
                }
                ++pos;
            }
        }
    }

    std::size_t quoted(std::size_t pos, std::size_t n) {
        const char quote = text_[pos];
        std::size_t end;
        bool unclosed = false;
        if (charPending_) {
            // The one character after isCurrChar is taken literally, even a quote.
            charPending_ = false;
            end = std::min(pos + 3, n);
            unclosed = pos + 2 >= n || text_[pos + 2] != quote;
        } else {
            std::size_t j = pos + 1;
            for (;;) {
                if (j >= n) {
                    end = n;
                    unclosed = true;
                    break;
                }
                if (text_[j] == quote) {
                    if (j + 1 < n && text_[j + 1] == quote) {
                        j += 2;
                        continue;
                    }
                    end = j + 1;
                    break;
                }
                ++j;
            }
        }
        add(TokenKind::String, pos, end).unclosed = unclosed;
        return end;
    }

    void word(std::size_t pos, std::size_t end) {
        const std::string_view text = text_.substr(pos, end - pos);
        const auto first = static_cast<unsigned char>(text[0]);
        if (jumpPending_) {
            labelReference(pos, end);
        } else if (text.back() == ':') {
            add(TokenKind::LabelDef, pos, end);
            if (definition_ >= 0)
                out_.definitions[definition_].labels.push_back(
                    {normalizeLabel(text), out_.tokens.size() - 1});
        } else if (isDigit(first)) {
            add(TokenKind::Number, pos, end);
        } else if (first == '#' || first == '\\') {
            add(TokenKind::CharCode, pos, end);
            charPending_ = false;
        } else if (const CommandInfo* command = findCommand(text)) {
            add(TokenKind::Command, pos, end);
            if (command->operand == Operand::Label) jumpPending_ = true;
            if (command->opcode == kOpIsCurrChar) charPending_ = true;
        } else {
            add(TokenKind::Unknown, pos, end);
        }
    }

    void labelReference(std::size_t pos, std::size_t end) {
        jumpPending_ = false;
        add(TokenKind::LabelRef, pos, end);
        if (definition_ >= 0)
            out_.definitions[definition_].references.push_back(
                {normalizeLabel(text_.substr(pos, end - pos)), out_.tokens.size() - 1});
    }

    Token& add(TokenKind kind, std::size_t begin, std::size_t end) {
        out_.tokens.push_back({kind, line_, begin, end, definition_});
        if (definition_ >= 0 && kind != TokenKind::Comment)
            out_.definitions[definition_].lastLine = line_;
        return out_.tokens.back();
    }

    MacroText& out_;
    std::size_t line_ = 0;
    std::string_view text_;
    int definition_ = -1;
    bool continues_ = false;
    bool jumpPending_ = false;
    bool charPending_ = false;
};

}  // namespace

bool isBlankByte(unsigned char c) {
    return c == 0 || c == 9 || c == 11 || c == 12 || c == 13 || c == 32 || c == 255;
}

bool isWordByte(unsigned char c) {
    return c == '#' || (c >= '0' && c <= '9') || c == ':' || c == '@' || (c >= 'A' && c <= 'Z') ||
           c == '\\' || c == '^' || c == '_' || (c >= 'a' && c <= 'z');
}

std::string normalizeLabel(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!out.empty() && out.back() == ':') out.pop_back();
    if (out.size() > kLabelLength) out.resize(kLabelLength);
    return out;
}

MacroText scanMacroText(const Document& document) {
    MacroText out;
    Scanner scanner(out);
    for (std::size_t i = 0; i < document.lineCount(); ++i) scanner.scanLine(i, document.line(i));
    return out;
}

long MacroText::tokenAt(std::size_t line, std::size_t byteInLine) const {
    const long before = tokenBefore(line, byteInLine + 1);
    if (before < 0) return -1;
    const Token& token = tokens[static_cast<std::size_t>(before)];
    return token.line == line && byteInLine < token.end ? before : -1;
}

long MacroText::tokenBefore(std::size_t line, std::size_t byteInLine) const {
    // The first token that begins at or after the place, then one back.
    const auto it =
        std::lower_bound(tokens.begin(), tokens.end(), std::make_pair(line, byteInLine),
                         [](const Token& t, const std::pair<std::size_t, std::size_t>& p) {
                             return std::tie(t.line, t.begin) < std::tie(p.first, p.second);
                         });
    if (it == tokens.begin()) return -1;
    return static_cast<long>(it - tokens.begin()) - 1;
}

}  // namespace olvx::lsp
