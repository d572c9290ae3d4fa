// The page's binding of the library: C functions that the script calls, each returning one
// result block in the module's memory. The binding only carries values across; every rule
// (the code page, the tokens, the limits, the messages) is the library's.
//
// A block is a run of little-endian 32-bit words and byte strings (a word with the length,
// then the bytes); each function says what its block holds. A block stays valid until the
// next call; the script copies what it needs at once.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "olvx/olvx.h"

namespace {

std::vector<std::uint8_t> block;

void putWord(std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    putWord(static_cast<std::int64_t>(size));
    block.insert(block.end(), bytes, bytes + size);
}

void putString(std::string_view s) {
    putBytes(s.data(), s.size());
}

std::size_t sizeOf(int size) {
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

/// The diagnostic count, then per diagnostic: severity (0 warning, 1 error), line, column, end
/// column, code, the message.
void putDiagnostics(const std::vector<olvx::Diagnostic>& diagnostics) {
    putWord(static_cast<std::int64_t>(diagnostics.size()));
    for (const olvx::Diagnostic& d : diagnostics) {
        putWord(d.severity == olvx::Severity::Error ? 1 : 0);
        putWord(d.line);
        putWord(d.column);
        putWord(d.endColumn);
        putWord(static_cast<std::int64_t>(d.code));
        putString(d.message);
    }
}

/// ok, the payload, the diagnostic count, then per diagnostic: severity (0 warning, 1 error),
/// line, column, end column, code, the message.
const std::uint8_t* finishResult(bool ok, const void* payload, std::size_t payloadSize,
                                 const std::vector<olvx::Diagnostic>& diagnostics) {
    block.clear();
    putWord(ok ? 1 : 0);
    putBytes(payload, payloadSize);
    putDiagnostics(diagnostics);
    return block.data();
}

/// The text options of the page's switches, as the script passes them.
olvx::TextOptions textOptions(const char* name, int nameSize, int lineWidth, int indent,
                              int continuationMarks, int doubleQuotes, int underscores,
                              int mixedCase, int utf8, int lineFeeds, int headerComment) {
    olvx::TextOptions options;
    options.lineWidth = lineWidth;
    options.indent = indent;
    options.continuationMarks = continuationMarks != 0;
    options.doubleQuotes = doubleQuotes != 0;
    options.underscores = underscores != 0;
    options.mixedCase = mixedCase != 0;
    options.sourceName.assign(name, sizeOf(nameSize));
    options.utf8 = utf8 != 0;
    options.lineEnd = lineFeeds != 0 ? olvx::LineEnd::Lf : olvx::LineEnd::CrLf;
    options.headerComment = headerComment != 0;
    return options;
}

}  // namespace

extern "C" {

/// Compiles `size` bytes of text macro file at `text`, as `olvx /B /A-` does (`--utf8` when
/// `utf8` is not 0).
const std::uint8_t* olvxCompile(const char* text, int size, int warningLimit, int utf8) {
    olvx::CompileOptions options;
    options.warningLimit = warningLimit;
    options.utf8 = utf8 != 0;
    const olvx::CompileResult result =
        olvx::compileText(std::string_view(text, sizeOf(size)), options);
    return finishResult(result.ok, result.binary.data(), result.binary.size(), result.diagnostics);
}

/// Writes `size` bytes of binary macro file at `binary` as text, as `olvx /T /A-` does with
/// the switches given; `name` (`nameSize` bytes) is the file's name for the header and the
/// loader's message.
const std::uint8_t* olvxWriteText(const std::uint8_t* binary, int size, const char* name,
                                  int nameSize, int lineWidth, int indent, int continuationMarks,
                                  int doubleQuotes, int underscores, int mixedCase,
                                  int warningLimit, int utf8, int lineFeeds, int headerComment) {
    olvx::TextOptions options =
        textOptions(name, nameSize, lineWidth, indent, continuationMarks, doubleQuotes, underscores,
                    mixedCase, utf8, lineFeeds, headerComment);
    options.warningLimit = warningLimit;
    const olvx::TextResult result =
        olvx::writeText(std::span<const std::uint8_t>(binary, sizeOf(size)), options);
    return finishResult(result.ok, result.text.data(), result.text.size(), result.diagnostics);
}

/// The tokens of a text as the compiler cuts them: the count, then per token: kind, line,
/// column, byte offset, length, code (-1 for none), definition (-1 before the first), unclosed.
const std::uint8_t* olvxScan(const char* text, int size, int utf8) {
    olvx::ScanOptions options;
    options.utf8 = utf8 != 0;
    const std::vector<olvx::ScannedToken> tokens =
        olvx::scanTokens(std::string_view(text, sizeOf(size)), options);
    block.clear();
    putWord(static_cast<std::int64_t>(tokens.size()));
    for (const olvx::ScannedToken& t : tokens) {
        putWord(static_cast<std::int64_t>(t.kind));
        putWord(t.line);
        putWord(t.column);
        putWord(static_cast<std::int64_t>(t.offset));
        putWord(static_cast<std::int64_t>(t.length));
        putWord(t.code);
        putWord(t.definition);
        putWord(t.unclosed ? 1 : 0);
    }
    return block.data();
}

/// The library's vocabulary and limits: the six limits (file size, header size, line length,
/// labels and jumps per definition, significant label characters); the defaults of the text
/// layout (line width, indent, continuation marks, double quotes, underscores, mixed case), of
/// the text output's and the compile's warning limits; the names of the token
/// kinds; the kebab-case names of the message codes, in code order; the commands (name,
/// opcode, operand: 0 none, 1 character, 2 label); the keys (name, key code).
const std::uint8_t* olvxVocabulary() {
    block.clear();
    for (std::size_t limit :
         {olvx::kMaxBinaryFileSize, olvx::kBinaryHeaderSize, olvx::kMaxTextLineLength,
          olvx::kMaxLabelsPerMacro, olvx::kMaxJumpsPerMacro, olvx::kSignificantLabelLength})
        putWord(static_cast<std::int64_t>(limit));
    const olvx::TextOptions text;
    const olvx::CompileOptions compile;
    for (int value : {text.lineWidth, text.indent, text.continuationMarks ? 1 : 0,
                      text.doubleQuotes ? 1 : 0, text.underscores ? 1 : 0, text.mixedCase ? 1 : 0,
                      text.warningLimit, compile.warningLimit})
        putWord(value);
    const std::string_view kinds[] = {"key",      "command",     "unknown", "number",
                                      "charcode", "label",       "jump",    "string",
                                      "comment",  "punctuation", "skipped"};
    static_assert(static_cast<int>(olvx::ScanKind::Skipped) == 10, "a kind name for each kind");
    putWord(std::size(kinds));
    for (std::string_view k : kinds) putString(k);
    std::vector<std::string_view> codes{olvx::diagnosticCodeName(olvx::DiagnosticCode::Other)};
    for (int c = 1; c < 0x10000; ++c) {
        const std::string_view name =
            olvx::diagnosticCodeName(static_cast<olvx::DiagnosticCode>(c));
        if (name == codes.front()) break;
        codes.push_back(name);
    }
    putWord(static_cast<std::int64_t>(codes.size()));
    for (std::string_view c : codes) putString(c);
    const auto commands = olvx::commandTable();
    putWord(static_cast<std::int64_t>(commands.size()));
    for (const olvx::CommandInfo& c : commands) {
        putString(c.name);
        putWord(c.opcode);
        putWord(static_cast<std::int64_t>(c.operand));
    }
    const auto keys = olvx::keyTable();
    putWord(static_cast<std::int64_t>(keys.size()));
    for (const olvx::KeyInfo& k : keys) {
        putString(k.name);
        putWord(k.keyCode);
    }
    return block.data();
}

/// UTF-8 text in code page 437: the bytes, then the count of unmapped characters and the UTF-8
/// byte offset of each.
const std::uint8_t* olvxToCodePage(const char* utf8, int size) {
    const olvx::CodePageResult result =
        olvx::utf8ToCodePage437(std::string_view(utf8, sizeOf(size)));
    block.clear();
    putBytes(result.bytes.data(), result.bytes.size());
    putWord(static_cast<std::int64_t>(result.unmapped.size()));
    for (std::size_t at : result.unmapped) putWord(static_cast<std::int64_t>(at));
    return block.data();
}

/// Code page 437 bytes as UTF-8 text: the text.
const std::uint8_t* olvxFromCodePage(const std::uint8_t* bytes, int size) {
    const std::string text =
        olvx::codePage437ToUtf8(std::span<const std::uint8_t>(bytes, sizeOf(size)));
    block.clear();
    putString(text);
    return block.data();
}

/// The loader's walk of a binary file: size, header right, where the walk stopped, a CR LF
/// trailer there; the breaks (check, offset, value, the reason); the records (offset, length,
/// body length, the two key codes and their names, the items: offset, opcode, name, named,
/// operand, complete, character, jump target in the body, the item it leads to).
const std::uint8_t* olvxInspect(const std::uint8_t* bytes, int size) {
    const olvx::Inspection found =
        olvx::inspect(std::span<const std::uint8_t>(bytes, sizeOf(size)));
    block.clear();
    putWord(static_cast<std::int64_t>(found.size));
    putWord(found.headerRight ? 1 : 0);
    putWord(static_cast<std::int64_t>(found.end));
    putWord(found.crLfTrailer ? 1 : 0);
    putWord(static_cast<std::int64_t>(found.breaks.size()));
    for (const olvx::FileBreak& b : found.breaks) {
        putWord(static_cast<std::int64_t>(b.check));
        putWord(static_cast<std::int64_t>(b.offset));
        putWord(b.value);
        putString(b.text);
    }
    putWord(static_cast<std::int64_t>(found.records.size()));
    for (const olvx::InspectedRecord& r : found.records) {
        putWord(static_cast<std::int64_t>(r.offset));
        putWord(static_cast<std::int64_t>(r.length));
        putWord(r.bodyLength);
        putWord(r.firstKey);
        putWord(r.secondKey);
        putString(r.firstKeyName);
        putString(r.secondKeyName);
        putWord(static_cast<std::int64_t>(r.items.size()));
        for (const olvx::InspectedItem& i : r.items) {
            putWord(static_cast<std::int64_t>(i.offset));
            putWord(i.opcode);
            putString(i.name);
            putWord(i.named ? 1 : 0);
            putWord(static_cast<std::int64_t>(i.operand));
            putWord(i.complete ? 1 : 0);
            putWord(i.character);
            putWord(i.jumpTarget);
            putWord(i.targetItem);
        }
    }
    return block.data();
}

/// Every macro that can be got back from a damaged binary file, written as text as
/// `olvx --salvage` writes it with the switches given (`name`, `nameSize` bytes, names the
/// file in the header comment): the result block of olvxWriteText (ok, the text, the
/// messages), then valid, header damaged, the text-mode transfer undone (0 none, 1 a CR put
/// before LF, 2 CR LF made LF); the records (offset, state: 0 intact, 1 ends at damage,
/// 2 recovered); what was left out (offset, length, reason, the words).
const std::uint8_t* olvxSalvage(const std::uint8_t* damaged, int size, const char* name,
                                int nameSize, int lineWidth, int indent, int continuationMarks,
                                int doubleQuotes, int underscores, int mixedCase, int utf8,
                                int lineFeeds, int headerComment) {
    const olvx::TextOptions options =
        textOptions(name, nameSize, lineWidth, indent, continuationMarks, doubleQuotes, underscores,
                    mixedCase, utf8, lineFeeds, headerComment);
    const olvx::SalvageResult result =
        olvx::salvage(std::span<const std::uint8_t>(damaged, sizeOf(size)), options);
    finishResult(result.ok, result.text.data(), result.text.size(), result.diagnostics);
    putWord(result.valid ? 1 : 0);
    putWord(result.headerDamaged ? 1 : 0);
    putWord(static_cast<std::int64_t>(result.transfer));
    putWord(static_cast<std::int64_t>(result.records.size()));
    for (const olvx::SalvagedRecord& r : result.records) {
        putWord(static_cast<std::int64_t>(r.offset));
        putWord(static_cast<std::int64_t>(r.state));
    }
    putWord(static_cast<std::int64_t>(result.leftOut.size()));
    for (const olvx::LeftOut& lost : result.leftOut) {
        putWord(static_cast<std::int64_t>(lost.offset));
        putWord(static_cast<std::int64_t>(lost.length));
        putWord(static_cast<std::int64_t>(lost.reason));
        putString(lost.text);
    }
    putDiagnostics(result.findings);
    return block.data();
}

}  // extern "C"
