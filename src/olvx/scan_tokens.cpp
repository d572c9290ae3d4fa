// The token scanner: the compiler reading a text over a throw-away image, telling each token
// it reads.
#include <exception>
#include <string>
#include <vector>

#include "compiler/block_source.h"
#include "compiler/definition_compiler.h"
#include "compiler/labels.h"
#include "compiler/source_reader.h"
#include "compiler/token_observer.h"
#include "diag/reporter.h"
#include "olvx/olvx.h"
#include "vocab/code_page_437.h"
#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

/// Drops every message: the scan reports tokens, not faults.
class NoSink : public DiagnosticSink {
  public:
    void report(const Message&) override {}
};

ScanKind scanKind(ReadKind kind) {
    switch (kind) {
        case ReadKind::KeyName:
            return ScanKind::KeySpec;
        case ReadKind::UnknownName:
            return ScanKind::UnknownName;
        case ReadKind::Command:
            return ScanKind::Command;
        case ReadKind::Number:
            return ScanKind::Number;
        case ReadKind::CharCode:
            return ScanKind::CharCode;
        case ReadKind::LabelDef:
            return ScanKind::LabelDef;
        case ReadKind::LabelRef:
            return ScanKind::LabelRef;
        case ReadKind::String:
            return ScanKind::String;
        case ReadKind::Comment:
            return ScanKind::Comment;
        case ReadKind::Punctuation:
            return ScanKind::Punctuation;
        case ReadKind::Skipped:
            break;
    }
    return ScanKind::Skipped;
}

/// Keeps each token the compiler reads as a ScannedToken.
class TokenList : public TokenObserver {
  public:
    TokenList(std::vector<ScannedToken>& tokens, std::size_t skipped)
        : tokens_(tokens), skipped_(skipped) {}

    void definitionBegins() override { ++definition_; }

    void token(const ReadToken& read, std::uint32_t line, std::size_t lineOffset) override {
        ScannedToken token{scanKind(read.kind), static_cast<int>(line), read.column,
                           skipped_ + lineOffset + read.column - 1u, read.length};
        token.code = read.code;
        if (read.kind == ReadKind::Command && read.tableIndex >= 0)
            token.tableName = CommandTable[static_cast<std::size_t>(read.tableIndex)].name;
        if (read.kind == ReadKind::KeyName) {
            if (const KeyEntry* key = keyByCode(static_cast<unsigned>(read.code))) {
                token.tableName = key->name;
            }
        }
        token.unclosed = read.unclosed;
        token.definition = definition_;
        tokens_.push_back(token);
    }

  private:
    std::vector<ScannedToken>& tokens_;
    std::size_t skipped_;
    int definition_ = -1;
};

}  // namespace

std::string labelName(std::string_view token) {
    NoSink sink;
    Reporter reporter(sink);
    const LabelName name = normalizeLabelName(reporter, Position{}, token);
    return std::string(name.view());
}

ByteClass byteClass(std::uint8_t byte) {
    // ORDER CharClass
    static_assert(static_cast<int>(ByteClass::Blank) == static_cast<int>(CharClass::Blank) &&
                  static_cast<int>(ByteClass::Word) == static_cast<int>(CharClass::Word) &&
                  static_cast<int>(ByteClass::LineFeed) == static_cast<int>(CharClass::LineFeed) &&
                  static_cast<int>(ByteClass::EndMark) == static_cast<int>(CharClass::EndMark) &&
                  static_cast<int>(ByteClass::Other) == static_cast<int>(CharClass::Other));
    return static_cast<ByteClass>(charClass(byte));
}

std::vector<ScannedToken> scanTokens(std::string_view text, const ScanOptions& options) {
    std::vector<ScannedToken> tokens;
    try {
        // The compiler reads a UTF-8 text from after its byte-order mark.
        std::size_t skipped = 0;
        if (options.utf8 && text.starts_with(kUtf8ByteOrderMark))
            skipped = kUtf8ByteOrderMark.size();
        MemorySource source(text.substr(skipped));
        NoSink sink;
        Reporter reporter(sink);
        // No warning is counted, so none cancels the run, and an error does not stop it: the
        // whole text is read, past the place where a compile would stop.
        reporter.setWarningLimit(-1);
        reporter.setErrorsStopRun(false);
        TokenList list(tokens, skipped);
        CompilerState state(source, reporter);
        state.utf8 = options.utf8;
        state.observer = &list;
        state.reader.startSource();
        // One definition's room, written over by each.
        std::vector<std::uint8_t> body(kMaxBinaryFileSize);
        while (!state.reader.textUsedUp()) {
            CompiledDefinition compiled;
            compileDefinition(state, body, compiled);
        }
    } catch (const std::exception&) {
        // Only allocation can throw: the tokens found so far are kept.
    }
    return tokens;
}

}  // namespace olvx
