// What the compiler reads, told token by token to an observer as it reads it: for the tools
// that show a text the way the compiler sees it. Without an observer this costs one test of a
// pointer per definition: the compiler is built twice, with the calls and without them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace olvx {

/// What a token read by the compiler is to it.
enum class ReadKind : std::uint8_t {
    KeyName,      ///< a key name of a key spec that names a key
    UnknownName,  ///< a word that names no command, or a key spec's name that names no key
    Command,      ///< a known command name
    Number,       ///< a repeat count
    CharCode,     ///< a character code: '#' or '\' and digits
    LabelDef,     ///< a label's definition, `name:`
    LabelRef,     ///< the label a jump names
    String,       ///< a string, its quotes included, or the one character after isCurrChar
    Comment,      ///< '*' and the rest of its line
    Punctuation,  ///< any other single character: '&', the '_' between key names, ';' ...
    Skipped,      ///< text that is passed over: a line that begins no definition, the keys
                  ///< after the second of a key spec
};

/// One token of the reader's current line.
struct ReadToken {
    ReadKind kind = ReadKind::Skipped;
    std::uint16_t column = 1;  ///< from 1
    std::uint16_t length = 0;  ///< in bytes
    /// The opcode of a Command, the key code of a KeyName, the number of a Number or a CharCode
    /// (as the lookup reads it); -1 otherwise.
    std::int32_t code = -1;
    /// The entry of a Command in the command table; -1 otherwise.
    std::int16_t tableIndex = -1;
    /// A String whose line ended before its closing quote.
    bool unclosed = false;
};

class TokenObserver {
  public:
    virtual ~TokenObserver() = default;
    /// A key spec in column 1 begins a definition; its tokens follow.
    virtual void definitionBegins() = 0;
    /// One token of line `line` (counted from 1, in 32 bits), whose first byte lies at
    /// `lineOffset` in the text.
    virtual void token(const ReadToken& token, std::uint32_t line, std::size_t lineOffset) = 0;
};

}  // namespace olvx
