// The converter as a library: a text macro file compiled into a binary macro
// file, and a binary macro file written as text, both held in memory.
//
// Each call does exactly what the program's run does with the same switches and
// returns the bytes the program would write, with every message it would show.
// No exception crosses these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "olvx/defaults.h"
#include "olvx/diagnostic_code.h"
#include "olvx/operand.h"

namespace olvx {

// The limits of the two file formats.
/// The largest binary macro file the editor reads, header included.
inline constexpr std::size_t kMaxBinaryFileSize = 4096;
/// The header every binary macro file begins with: FF FF "TAK" 0x12 0x00.
inline constexpr std::size_t kBinaryHeaderSize = 7;
/// The bytes of one line of a text macro file that the reader takes, its line feed included;
/// the rest of a longer line is passed over with the warning "Possible truncation of line.".
inline constexpr std::size_t kMaxTextLineLength = 1001;
/// Labels and jumps one definition may hold; further ones are ignored with a warning.
inline constexpr std::size_t kMaxLabelsPerMacro = 32;
inline constexpr std::size_t kMaxJumpsPerMacro = 32;
/// The characters of a label name that count.
inline constexpr std::size_t kSignificantLabelLength = 32;

enum class Severity { Warning, Error };

/// One message as the console shows it: its text, and its line and column (0 and 0 where the
/// console shows no position).
struct Diagnostic {
    Severity severity;
    int line;
    int column;
    std::string message;
    /// What the message is about.
    DiagnosticCode code = DiagnosticCode::Other;
    /// Where the message is about one token: the column just past its last byte on `line`
    /// (columns count as `column` does); 0 otherwise.
    int endColumn = 0;
};

/// The line break of written text.
enum class LineEnd { CrLf, Lf };

/// The switches of the binary output run: /E (warningLimit; -1 keeps no warning) and, when
/// `appendTo` holds an existing binary macro file, /A: the new macros follow its records. An
/// `appendTo` that fails the loader's checks gives no binary and the error "appendTo is not a
/// valid Olvan binary macro file.".
struct CompileOptions {
    int warningLimit = kDefaultWarningLimit;
    std::vector<std::uint8_t> appendTo;
    /// The text is UTF-8 (what --utf8 does): characters of strings and isCurrChar are read as
    /// UTF-8 and stored as their code page 437 bytes; a character outside the code page is left
    /// out with a warning; a byte-order mark at the start is skipped. Otherwise every byte of
    /// the text is the editor's byte.
    bool utf8 = false;
};

struct CompileResult {
    std::vector<std::uint8_t> binary;     ///< what `olvx /B` writes; empty when it writes nothing
    std::vector<Diagnostic> diagnostics;  ///< every message, in order
    bool ok;                              ///< false when an Error was reported
};

/// Compiles a text macro file into the bytes of a binary macro file. The bytes are those of a
/// compile that stopped at an error, too, as `olvx /B` writes them.
CompileResult compileText(std::string_view text, const CompileOptions& options = {});

/// The switches of the text output run: /W, /I, /C, /Q, /U, /M and /E; `sourceName` is the
/// name the header comment gives the binary macro file, with every byte below 32, and 127,
/// shown as '?' (as in the messages).
struct TextOptions {
    int lineWidth = kDefaultLineWidth;
    int indent = kDefaultIndent;
    bool continuationMarks = kDefaultContinuationMarks;
    bool doubleQuotes = kDefaultDoubleQuotes;
    bool underscores = kDefaultUnderscores;
    bool mixedCase = kDefaultMixedCase;
    int warningLimit = kDefaultWarningLimit;
    std::string sourceName;
    /// Characters 127 to 255 written as the UTF-8 form of their code page 437 glyphs (what
    /// --utf8 does); otherwise as the editor's bytes.
    bool utf8 = false;
    /// CR LF (the editor's) or LF (what --eol=lf does).
    LineEnd lineEnd = LineEnd::CrLf;
    /// The three-line header comment naming `sourceName`; without it the text begins with the
    /// first macro, as text appended to an existing file does (/A).
    bool headerComment = true;
};

struct TextResult {
    std::string text;                     ///< what `olvx /T` writes; empty when it writes nothing
    std::vector<Diagnostic> diagnostics;  ///< every message, in order
    bool ok;                              ///< false when an Error was reported
};

/// Writes a binary macro file as text macro file; a file that fails the loader's checks gives
/// no text and the error "<sourceName> is not a valid Olvan binary macro file.".
TextResult writeText(std::span<const std::uint8_t> binary, const TextOptions& options = {});

// The code page of the editor, 437, and UTF-8.

/// The text of `bytes`, code page 437, in UTF-8, as --utf8 writes text: every byte from 127 on
/// as the UTF-8 form of its glyph (127 is U+2302), every byte below 127 as itself, so that
/// line ends, tabs and ASCII stay as they are.
std::string codePage437ToUtf8(std::span<const std::uint8_t> bytes);

struct CodePageResult {
    std::vector<std::uint8_t> bytes;  ///< the text in code page 437, unmapped characters left out
    /// The byte offsets, in the UTF-8 text, of each character that has no code page 437 byte
    /// or is no valid UTF-8; empty when every character was converted.
    std::vector<std::size_t> unmapped;
};

/// The bytes of `utf8` in code page 437, as --utf8 reads the characters of strings: every
/// character its byte, every ASCII character itself. A byte-order mark is a character like
/// any other (U+FEFF, which has no byte).
CodePageResult utf8ToCodePage437(std::string_view utf8);

// The editor's vocabulary, as the compiler and the text writer use it.

struct CommandInfo {
    std::string_view name;  ///< as the text macro file writes it, e.g. "CursorDown"
    int opcode;
    Operand operand;
};

struct KeyInfo {
    std::string_view name;  ///< as the table spells it, e.g. "@greyhome"
    int keyCode;
};

/// Every named command, in the table's order.
std::span<const CommandInfo> commandTable();
/// Every key name, in the table's order.
std::span<const KeyInfo> keyTable();
/// The command written as `word` (as the compiler reads it: any case, `_` ignored), or nullptr.
const CommandInfo* commandNamed(std::string_view word);
/// The key named `name` as the compiler reads a key spec (any case), or nullptr. "main" is
/// found: it is in the table, though no macro may be assigned to it (see keySpecKey).
const KeyInfo* keyNamed(std::string_view name);

/// One name of a key spec as the compiler reads it.
struct KeySpecKey {
    /// The key code it stands for; -1 when it names no key.
    int keyCode = -1;
    /// Its table entry; nullptr for a key code written in digits and for no key.
    const KeyInfo* entry = nullptr;
    /// "main": a key of the table that no macro may be assigned to; the compiler skips it
    /// with a warning of its own.
    bool refused = false;
};

/// What `name`, one of the names that '_' separates in a definition's key spec, stands for
/// (any case): a key of the table, a key code in decimal digits (the digits it begins with,
/// kept in 16 bits), or, when `afterKey` (a key of the same key spec was read before it), a lone
/// letter stands for Ctrl and that letter: "^k_d" names ^k and ^d.
KeySpecKey keySpecKey(std::string_view name, bool afterKey);

/// `word` as the compiler compares a command name, and as its messages quote a word: ASCII
/// letters in lower case, every '_' after the first character left out ("Cursor_Down" is
/// "cursordown"). Two words name the same command when their forms are equal, and a word
/// begins a command's name when its form begins that name's form.
std::string commandWordForm(std::string_view word);

// The tokens of a text macro file, cut exactly as the compiler cuts them.

enum class ScanKind : std::uint8_t {
    KeySpec,      ///< a key name of a definition's key spec (column 1 on) that names a key
    Command,      ///< a known command name
    UnknownName,  ///< a word that names no command (or no key, in a key spec; "main" too)
    Number,       ///< a repeat count
    CharCode,     ///< a character code (`#n` or `\n`)
    LabelDef,     ///< a label's definition, `name:`
    LabelRef,     ///< the label a jump names (whatever it looks like: a word or one character)
    String,       ///< a quoted string, its quotes included; after isCurrChar, the quote, the
                  ///< one character taken and what stood where the closing quote belongs
    Comment,      ///< a comment, to the end of its line
    Punctuation,  ///< any other single character the compiler reads (`&`, `;`, ...), and the
                  ///< `_` between the key names of a key spec
    Skipped,      ///< text the compiler passes over: a line, from its first token on, that
                  ///< begins no definition (before the first key spec, or after a key spec
                  ///< that names no key), and the keys of a key spec after the second
};

struct ScannedToken {
    ScanKind kind;
    /// From 1, counted as the compiler counts lines: the rest of a line longer than
    /// kMaxTextLineLength bytes is read as the lines that follow it. (Messages show the low 16
    /// bits of the count.)
    int line;
    int column;          ///< from 1, as diagnostics count columns
    std::size_t offset;  ///< byte offset in the text
    std::size_t length;  ///< bytes
    /// For a Command its opcode, for a KeySpec its key code, for a Number or a CharCode the
    /// number as the compiler reads it (decimal digits kept in 16 bits, taken as signed); -1
    /// otherwise.
    int code = -1;
    /// The table's spelling of a Command or a KeySpec; empty otherwise.
    std::string_view tableName{};
    /// For a String: it runs to the end of its line without a closing quote (after isCurrChar:
    /// no closing quote right after the character).
    bool unclosed = false;
    /// The index of the definition it belongs to, counted from 0; -1 before the first. Every
    /// key spec begins one, a key spec that names no key too.
    int definition = -1;
};

struct ScanOptions {
    bool utf8 = false;  ///< read as CompileOptions::utf8 does
};

/// Every token of `text` in order, as the compiler reads them. Where a compile stops (at an
/// Error, or when the warnings cancel the run), the scan reads on as the compiler would if it
/// went on; a key spec that ends the text, which a compile passes over, is read too. The
/// byte-order mark of a UTF-8 text counts in the offsets, not in the columns.
std::vector<ScannedToken> scanTokens(std::string_view text, const ScanOptions& options = {});

/// The name of the label that a LabelDef or LabelRef token gives, as the compiler compares
/// them: lower case, without the trailing ':', its first kSignificantLabelLength characters.
std::string labelName(std::string_view token);

/// What a byte is to the compiler's reading of a line: blanks are 0, TAB, 11, 12, CR, space
/// and 255; word characters letters, digits and # : @ \ ^ _.
enum class ByteClass : std::uint8_t { Blank, Word, LineFeed, EndMark, Other };
ByteClass byteClass(std::uint8_t byte);

// Names for editors and other tools.

/// The command `word` was most likely meant to be: the command it names, else the command that
/// other editors name after its key (Enter is Return, Esc is Escape, Home is BegLine), else
/// the table entry a few edits away (a letter changed, added, dropped, or two neighbours swapped;
/// compared as the compiler compares command names), else nullptr. A tie goes to a name with the
/// same first letter, then to the earlier entry.
const CommandInfo* nearestCommand(std::string_view word);
/// The key `name` (one key name of a key spec) was most likely meant to be, as nearestCommand
/// finds it, with the names other programs give keys taken in the table's form first (Esc is
/// escape, Alt-X @x, Ctrl+F5 ^f5, Shift-F3 #f3, M-x @x); a key the compiler refuses in a key
/// spec is never given.
const KeyInfo* nearestKey(std::string_view name);

// Inside a binary macro file: the loader's record walk shown record by record and item by item,
// and the macros that can be got back from a file the loader refuses.

/// A check of the loader, in the order the loader makes them.
enum class FileCheck : std::uint8_t {
    Size,        ///< the file holds 5 to 4096 bytes
    Header,      ///< bytes 0 to 5 are FF FF "TAK" 0x12 (byte 6 is not examined)
    HeaderSize,  ///< the data holds the 7 bytes of the header
    RecordHead,  ///< where a record begins, the 6 bytes of its head are there
    RecordBody,  ///< a record's body ends within the data
};

/// Where a file fails one of the loader's checks, and why.
struct FileBreak {
    FileCheck check;
    /// In the file: 4096 (Size, too large) or 0 (too small), the header byte that differs or
    /// the end of the data (Header, HeaderSize), the first byte of the record (RecordHead,
    /// RecordBody).
    std::size_t offset;
    /// What stands there: the file's size (Size), the byte, or -1 past the end of the data
    /// (Header), the bytes there are (HeaderSize), the bytes left (RecordHead), the body length
    /// (RecordBody).
    std::int64_t value;
    /// The least and the most that the check accepts in place of `value`.
    std::int64_t expectedLow;
    std::int64_t expectedHigh;
    /// The reason in words, e.g. "the body length 300 runs past the end of the data: 20 bytes
    /// are left after the record's head".
    std::string text;
};

/// One item of a body as the loader's decoder reads it.
struct InspectedItem {
    std::size_t offset;               ///< of the opcode, in the file
    std::size_t bodyOffset;           ///< of the opcode, in the body
    std::vector<std::uint8_t> bytes;  ///< the opcode and its operand, as far as the body holds it
    int opcode;
    /// The command's name as the text macro file writes it ("CursorDown"); empty for an opcode
    /// that names no command (54, 65, 81, 119, 127, above 201). Opcode 187's name is empty too.
    std::string_view name;
    bool named;       ///< the opcode names a command of the table
    Operand operand;  ///< what the opcode takes after it
    bool complete;    ///< false when the end of the body cuts the operand off
    int character;    ///< a Character operand, 0 to 255; -1 otherwise
    int jumpOffset;   ///< a Label operand: the signed 16-bit offset; 0 otherwise
    /// Where a complete jump leads, in the body: its offset's first byte plus the offset, in 16
    /// bits (0 to 65535); -1 for no jump.
    int jumpTarget;
    /// The target in the file (the body's first byte plus jumpTarget); 0 for no jump.
    std::size_t jumpTargetOffset;
    /// The index of the item the jump leads to; the item count when it leads to the body's end;
    /// -1 when it leads into an item, past the body's end, or for no jump.
    int targetItem;
};

/// One record as the loader's walk finds it.
struct InspectedRecord {
    std::size_t offset;  ///< of its head in the file
    std::size_t length;  ///< head and body: 6 + bodyLength
    std::uint16_t bodyLength;
    std::uint16_t firstKey;
    std::uint16_t secondKey;  ///< 0 when the macro has one key
    /// The key table's names of the two codes; empty for a code that no key has.
    std::string_view firstKeyName;
    std::string_view secondKeyName;
    std::vector<InspectedItem> items;
};

/// A binary macro file as the loader reads it.
struct Inspection {
    std::size_t size;  ///< bytes given
    bool headerRight;  ///< bytes 0 to 5 are FF FF "TAK" 0x12
    /// The records of the walk from offset 7 (whatever the size and the header), as long as
    /// whole records follow each other.
    std::vector<InspectedRecord> records;
    /// Where the walk stopped: the end of the data, a CR LF trailer, or the record that breaks.
    std::size_t end;
    /// At `end` stand CR LF where a record would begin: the loader drops them and all after them.
    bool crLfTrailer;
    /// Every check that fails, in the loader's order; the first is the one the loader refuses
    /// the file for. Empty for a file the loader takes.
    std::vector<FileBreak> breaks;
    /// The walk went on past offset kMaxInspectedBytes, where `records` stops (a binary macro
    /// file holds 4096 bytes); `end` and `breaks` are those of the whole walk all the same.
    bool recordsCut = false;

    bool valid() const { return breaks.empty(); }
};

/// Records that begin at this offset or later are not listed in an Inspection.
inline constexpr std::size_t kMaxInspectedBytes = 65536;

/// The structure of `file`, of any size and any bytes; reads nothing past it.
Inspection inspect(std::span<const std::uint8_t> file);

/// How a salvaged record was found.
enum class RecordState : std::uint8_t {
    Intact,        ///< in the walk from the header, and the next record or the end follows it
    EndsAtDamage,  ///< in the walk from the header, with damage right after it: its body may
                   ///< have lost or gained bytes at its end
    Recovered,     ///< found past damage, in a chain of records, or changed back by undoing a
                   ///< text-mode transfer
};

/// Why bytes of a damaged file were left out.
enum class LossReason : std::uint8_t {
    Damaged,      ///< no record could be found in them
    Overrun,      ///< a record whose body runs past the end of the data
    EmptyRecord,  ///< a record of key code 0 with an empty body: nothing to get back
    NoRoom,       ///< a record past the 4096 bytes of a binary macro file
    Undecodable,  ///< a record whose body ends inside an item (an operand cut off)
    NotSearched,  ///< past the most bytes a salvage searches (no record can stand there)
};

/// A run of bytes of the damaged file that no salvaged record holds.
struct LeftOut {
    std::size_t offset;  ///< in the damaged file
    std::size_t length;
    LossReason reason;
    std::string text;  ///< what was left out and why, in words
};

/// A text-mode transfer that the salvage found and undid.
enum class TextTransfer : std::uint8_t {
    None,
    CrInserted,     ///< a CR had been put before LF bytes
    CrLfCollapsed,  ///< CR LF pairs had become LF
};

struct SalvagedRecord {
    std::size_t offset;  ///< of its head in the damaged file
    RecordState state;
    std::uint16_t firstKey;
    std::uint16_t secondKey;
    std::vector<std::uint8_t> body;
};

struct SalvageResult {
    /// The file passed the loader's checks: the salvage is the file itself.
    bool valid;
    bool headerDamaged;                   ///< bytes 0 to 5 were wrong and were put right
    TextTransfer transfer;                ///< undone before the records were read
    std::vector<SalvagedRecord> records;  ///< in the order of the file
    std::vector<LeftOut> leftOut;         ///< in the order of the file
    /// A valid binary macro file of the records (the file itself when it was valid).
    std::vector<std::uint8_t> binary;
    /// The records as a text macro file (as writeText writes `binary`), a comment line naming
    /// each macro's offset in the damaged file and its state before it.
    std::string text;
    std::vector<Diagnostic> diagnostics;  ///< the messages of writing the text
    bool ok;                              ///< false when an Error was reported
    /// What the salvage found, as `olvx --salvage` tells it (without positions): the transfer
    /// undone, the header put right, each run of bytes left out, or the Error that nothing
    /// could be got back; each with its code.
    std::vector<Diagnostic> findings{};
};

/// Every macro that can be got back from `damaged` (any size, any bytes): the records before
/// the first break, and those found past it by resynchronising on offsets where a plausible
/// record begins, following the chain that explains the most bytes; a text-mode transfer is
/// undone when that makes the records fill the data exactly; a damaged header is replaced.
/// No record is made up or repaired: a record that cannot be decoded is left out. The text is
/// laid out as `options` say (sourceName names the damaged file in the header comment); every
/// record is written whatever the warnings, so `warningLimit` does not apply.
SalvageResult salvage(std::span<const std::uint8_t> damaged, const TextOptions& options = {});

}  // namespace olvx
