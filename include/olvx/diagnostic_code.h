// The stable codes of the program's messages: what a message is about, apart from its words.
//
// The lowest layer of all: the reporter, the library and every tool share these values.
#pragma once

#include <cstdint>
#include <string_view>

namespace olvx {

/// What a message is about, stable across versions and independent of the message's words, so
/// that a tool tells messages apart by this and not by their text. diagnosticCodeName gives
/// each its kebab-case name ("unknown-command"); the README lists them. New codes are added
/// at the end.
enum class DiagnosticCode : std::uint16_t {
    Other = 0,       ///< "other": a message without a code of its own
    UnknownCommand,  ///< "unknown-command": Unknown command <x> skipped.
    UnknownKey,      ///< "unknown-key": Unknown key <x> skipped.
    TooManyKeys,     ///< "too-many-keys": Too many keys in definition.
    TwoKeyMacro,     ///< "two-key-macro": Macros cannot be assigned to two-keys.  Macro skipped.
    MacroTooLong,    ///< "macro-too-long": Macro too long!
    UnclosedString,  ///< "unclosed-string": Quoted string not closed at end of line.
    IsCurrCharNotSingle,  ///< "iscurrchar-not-single": Quoted string after isCurrChar can only be a
                          ///< single letter.
    RepeatCountRange,     ///< "repeat-count-range": RepeatCmd count out of range.
    LineTruncated,        ///< "line-truncated": Possible truncation of line.
    LabelTooLong,         ///< "label-too-long": Only first 32 characters are significant in labels.
    DuplicateLabel,       ///< "duplicate-label": a label defined twice in one definition
    TooManyLabels,        ///< "too-many-labels": Too many labels--ignored.
    TooManyJumps,         ///< "too-many-jumps": Too many jumps--ignored.
    LabelNotFound,        ///< "label-not-found": Label <x> not found--jump ignored.
    LabelMissing,         ///< "label-missing": Label missing--jump ignored.
    InfiniteLoop,         ///< "infinite-loop": Macro contains an infinite loop.
    InvalidUtf8,          ///< "invalid-utf8": Invalid UTF-8 <..>--left out.
    NotInCodePage,  ///< "not-in-code-page": Character U+.... is not in code page 437--left out.
    TooManyJumpTargets,  ///< "too-many-jump-targets": Too many jumps--label not generated.
    TooManyWarnings,     ///< "too-many-warnings": Too many errors.  Cancelling!
    NotAMacroFile,       ///< "not-a-macro-file": <name> is not a valid Olvan binary macro file.
    ReadFailed,          ///< "read-failed": Error reading input file (...)
    WriteFailed,         ///< "write-failed": Error writing output file (...)
    OutOfMemory,         ///< "out-of-memory": Not enough memory.
    UnsupportedOpcode,   ///< "unsupported-opcode": Unsupported op-code <n> in binary macro input.
    IncompleteCommand,   ///< "incomplete-command": Incomplete <command> at end of macro body.
    IgnoredInsideMacro,  ///< "ignored-inside-macro": <x> ignored inside macro.
    MainNotValid,        ///< "main-not-valid": <Main> not valid in external macros, skipped.
};

/// The kebab-case name of `code` ("unknown-command"); "other" for a value out of range.
std::string_view diagnosticCodeName(DiagnosticCode code);

}  // namespace olvx
