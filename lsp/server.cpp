// Dispatch of the protocol's messages and the answers about a text macro file.
#include "server.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "diagnostics.h"
#include "formatting.h"

namespace olvx::lsp {
namespace {

// The protocol's enumerations used here.
constexpr int kMessageError = 1;
constexpr int kMessageWarning = 2;
constexpr int kMessageInfo = 3;
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kCompletionFunction = 3;
constexpr int kCompletionReference = 18;
constexpr int kCompletionConstant = 21;
constexpr int kSymbolFunction = 12;
constexpr int kSymbolConstant = 14;
// Announced by initialize. didChange relies on it for changes that carry a range, yet also takes a
// change without one as the whole new text.
constexpr int kSyncIncremental = 2;
// The semantic token types, in the order of the legend initialize gives.
constexpr int kTokenMacro = 0;
constexpr int kTokenFunction = 1;
constexpr int kTokenNumber = 2;
constexpr int kTokenString = 3;
constexpr int kTokenVariable = 4;
constexpr int kTokenComment = 5;
constexpr int kTokenOperator = 6;
// Modifiers are a bit set in which bit n stands for entry n of tokenModifiers, so the first entry
// is 1 and a second one would have to be 2.
constexpr int kDeclaration = 1;  ///< the modifier of a label's definition
/// The semantic token type and modifiers of each kind, in ScanKind's order; -1: not coloured
/// (what the compiler skips).
constexpr std::array<std::pair<int, int>, 11> kColours = {{
    {kTokenMacro, 0},                // KeySpec
    {kTokenFunction, 0},             // Command
    {-1, 0},                         // UnknownName
    {kTokenNumber, 0},               // Number
    {kTokenString, 0},               // CharCode
    {kTokenVariable, kDeclaration},  // LabelDef
    {kTokenVariable, 0},             // LabelRef
    {kTokenString, 0},               // String
    {kTokenComment, 0},              // Comment
    {kTokenOperator, 0},             // Punctuation
    {kTokenComment, 0},              // Skipped
}};
// semanticTokens indexes kColours by the kind's numeric value without a bounds check. This catches
// a kind added before Skipped without a row here, but not rows in the wrong order, so the order
// has to be kept by hand.
static_assert(static_cast<std::size_t>(ScanKind::Skipped) + 1 == kColours.size(),
              "a colour for every kind of token");

/// A request's failure that becomes its error response.
struct RequestError {
    // One of the JSON-RPC codes such as InvalidParams. The struct does not derive from
    // std::exception, so it may be thrown only below dispatch's inner try block, which has a
    // handler for it; the catch in handleMessage would let it through.
    int code;
    std::string message;
};

// Lines and characters count from 0 here as in the protocol. The texts meant for people add 1 to
// the line themselves.
json position(Position p) {
    return {{"line", p.line}, {"character", p.character}};
}

// Reads a position sent by the client and forces both numbers into a range that can be cast and
// compared without overflow. A missing member makes at() throw a json exception, which dispatch
// answers as InvalidParams just like the RequestError here.
Position positionOf(const json& value) {
    if (!value.is_object()) throw RequestError{InvalidParams, "A position must be an object."};
    const json& line = value.at("line");
    const json& character = value.at("character");
    if (!line.is_number() || !character.is_number())
        throw RequestError{InvalidParams, "A position's line and character must be numbers."};
    // Brings any JSON number to a non-negative long long: -5 becomes 0, 3.7 becomes 3 and 1e300
    // becomes 1e15. Huge values are cut, not refused, and the callers then compare the line with
    // the document's own line count.
    const auto clamp = [](const json& n) -> long long {
        if (n.is_number_float()) {
            const double d = n.get<double>();
            // Written as a negation so that NaN, for which every comparison is false, also ends up
            // as 0.
            if (!(d >= 0)) return 0;
            if (d > 1e15) return static_cast<long long>(1e15);
            return static_cast<long long>(d);
        }
        // Bounded while still unsigned, since a value above the signed maximum could turn negative
        // in the conversion.
        if (n.is_number_unsigned()) {
            return static_cast<long long>(
                std::min<std::uint64_t>(n.get<std::uint64_t>(), 1ULL << 50));
        }
        return std::max<long long>(0, n.get<long long>());
    };
    return {clamp(line), clamp(character)};
}

// Reads an optional number from the settings. Anything that is not a number gives the fallback,
// and a number is clamped to 16 bits before the fraction is cut off: 80.9 gives 80 and 1e9 gives
// 32767. Clamping as a double comes first because casting a double outside int's range is
// undefined.
int clampedInt(const json& value, int fallback) {
    if (!value.is_number()) return fallback;
    const double d = value.get<double>();
    // True only for NaN, which is unequal to itself and which std::clamp would hand on to the
    // cast.
    if (!(d == d)) return fallback;
    return static_cast<int>(std::clamp(d, -32768.0, 32767.0));
}

/// What a command takes after it, as hover and completion say it.
const char* operandText(Operand operand) {
    // There is no default label, so a compiler can warn here when Operand gains a value; None and
    // anything unlisted share the text after the switch.
    switch (operand) {
        case Operand::Character:
            return "followed by a one-character quoted string or a character code (`#9`)";
        case Operand::Label:
            return "followed by a label: the next word names it, defined as `name:` in the same "
                   "macro";
        case Operand::None:
            break;
    }
    return "followed by nothing of its own";
}

// Shared by the completion list, where it stands alone as the detail, and by commandHover, which
// sets it inside a sentence. It therefore has neither a capital nor a full stop.
std::string commandDetail(const CommandInfo& command) {
    return "opcode " + std::to_string(command.opcode) + ", " + operandText(command.operand);
}

// The result is Markdown: hover and completion both send it with the kind "markdown", and the
// blank line starts a new paragraph.
std::string commandHover(const CommandInfo& command) {
    return "**" + std::string(command.name) + "**: command, " + commandDetail(command) +
           ".\n\nWritten in any case; a `_` after the first letter is ignored.";
}

// A negative code marks a key without a known code. Otherwise the table's spelling is shown in
// place of the written one, and the written text is used only when the token has no table name, as
// for a key that matches no named entry.
std::string keyHover(std::string_view written, const Token& token) {
    if (token.code < 0) return "`" + std::string(written) + "`: unknown key";
    std::string value = "`" + std::string(token.tableName.empty() ? written : token.tableName) +
                        "`: key code " + std::to_string(token.code);
    // A lone letter after the first key names the Ctrl key of that letter.
    if (written.size() == 1 && token.tableName.size() == 2 && token.tableName[0] == '^')
        value += ", written `" + std::string(written) + "` after the first key";
    // The decimal form repeats the code shown above, so the reader sees exactly what could be
    // typed in place of the name.
    value += ".\n\nWritten in any case, or as its key code in decimal (`" +
             std::to_string(token.code) + "`); two keys are joined by `_`.";
    return value;
}

/// Case-insensitive prefix test of a table's spelling and what was typed.
bool lowerStartsWith(std::string_view name, std::string_view prefix) {
    // This test also keeps name[i] within bounds in the loop. An empty prefix passes and matches
    // every name, which is how completion offers the full table before anything is typed.
    if (prefix.size() > name.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Folds only the ASCII letters, independent of the locale, so bytes of other characters
        // must match exactly. "ho" is thus a prefix of "Home".
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(name[i]) != lower(prefix[i])) return false;
    }
    return true;
}

/// `text` with every byte that does not belong to a whole UTF-8 character replaced by U+FFFD:
/// the compiler reads bytes, so a message may quote one byte of a character.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length follows from the lead byte alone. 0 marks a byte that cannot begin a
        // character: a continuation byte (0x80 to 0xBF), 0xC0, 0xC1, or 0xF5 and above.
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        // The length is checked against the end of the text first, so that the loop below never
        // reads past it.
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // The three bytes are U+FFFD in UTF-8. Only one input byte is consumed, so a sound
            // character right after a broken one survives: 61 E9 41 gives 61, then EF BF BD for
            // the E9 that lacks its continuation bytes, then 41.
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

}  // namespace

// Everything the server says, be it a reply, an error or a notification, leaves through this one
// callback.
Server::Server(Sender send) : send_(std::move(send)) {}

// Takes the body of one message and lets no std::exception out, so a single bad message cannot end
// the loop that feeds the server. Ordinary failures are already answered inside dispatch, and the
// outer catch is for what fails outside its inner try block, such as sending the reply.
void Server::handleMessage(std::string_view body) {
    try {
        json message;
        try {
            message = json::parse(body);
        } catch (const json::exception&) {
            // The id is null because a body that cannot be parsed yields no id to answer under.
            respondError(nullptr, ParseError, "The message is not valid JSON.");
            return;
        }
        dispatch(message);
    } catch (const std::exception&) {
        // Out of memory for this one message: drop it and go on with the next.
    }
}

// For a frame that never became a message body. As with unparsable JSON there is no id, so the
// error carries null.
void Server::rejectFrame(const std::string& reason) {
    respondError(nullptr, ParseError, reason);
}

// Checks the envelope, then the state of the session, then runs the handler. The rule throughout
// is that a request gets one answer and a notification gets none, even when it fails; only an
// envelope too broken to tell the two apart is answered without a usable id.
void Server::dispatch(const json& message) {
    if (!message.is_object()) {
        respondError(nullptr, InvalidRequest, "A message must be a JSON object.");
        return;
    }
    json id = nullptr;
    bool isRequest = false;
    if (const auto it = message.find("id"); it != message.end()) {
        // An explicit null id and a fractional one such as 1.5 are both refused. The error goes
        // out under null, since echoing an id of the wrong type would not help the client.
        if (!it->is_string() && !it->is_number_integer() && !it->is_number_unsigned()) {
            respondError(nullptr, InvalidRequest, "A request's id must be a number or a string.");
            return;
        }
        id = *it;
        isRequest = true;
    }
    // Without a method the message may still be the client's reply to something. Such a message is
    // dropped silently, because answering a reply with an error could set off an endless exchange.
    const auto methodIt = message.find("method");
    if (methodIt == message.end()) {
        if (isRequest && (message.contains("result") || message.contains("error")))
            return;  // a reply
        respondError(id, InvalidRequest, "A message must name its method.");
        return;
    }
    // A missing jsonrpc member reads as null, which differs from "2.0", so it is refused the same
    // way as a wrong version.
    if (!methodIt->is_string() || message.value("jsonrpc", json()) != "2.0") {
        if (isRequest) respondError(id, InvalidRequest, "Not a JSON-RPC 2.0 request.");
        return;
    }
    const std::string method = methodIt->get<std::string>();
    // Static because params below is a reference. Both arms of the conditional are lvalues of the
    // same type, so nothing is copied and the reference stays valid for the whole call.
    static const json kNoParams = json::object();
    // A method that takes no params may be sent them as null, or without them.
    const auto paramsIt = message.find("params");
    const json& params = paramsIt == message.end() || paramsIt->is_null() ? kNoParams : *paramsIt;

    // Tested before the state checks so that exit works at any time, also before initialize and
    // after shutdown. It only sets a flag and sends nothing.
    if (method == "exit") {
        exited_ = true;
        return;
    }
    // Holds back all work until initialize has chosen the position encoding, because each document
    // is built with the encoding in force when it is opened.
    if (!initialized_ && method != "initialize") {
        if (isRequest) respondError(id, ServerNotInitialized, "The server is not initialized yet.");
        return;
    }
    // Comes after the exit test, so exit is the one method still obeyed after shutdown.
    if (shutdown_) {
        if (isRequest) respondError(id, InvalidRequest, "The server is shutting down.");
        return;
    }
    try {
        // An array passes here although the handlers expect named members; their at() calls then
        // throw a json exception, which becomes InvalidParams below.
        if (!params.is_object() && !params.is_array())
            throw RequestError{InvalidParams, "The params must be an object."};
        if (isRequest) {
            respond(id, call(method, params));
        } else {
            notify(method, params);
        }
    } catch (const RequestError& error) {
        // The order of the handlers matters: json::exception derives from std::exception, so it
        // has to be caught before the general handler or bad params would be reported as an
        // internal error.
        if (isRequest) respondError(id, error.code, error.message);
    } catch (const json::exception& error) {
        if (isRequest)
            respondError(id, InvalidParams, std::string("Invalid params: ") + error.what());
    } catch (const std::exception& error) {
        if (isRequest) respondError(id, InternalError, error.what());
    }
}

// Runs a request and returns its result, which dispatch wraps in the response. Failure is reported
// by throwing, so no handler sends its own error response.
json Server::call(const std::string& method, const json& params) {
    if (method == "initialize") {
        if (initialized_) throw RequestError{InvalidRequest, "The server is already initialized."};
        return initialize(params);
    }
    if (method == "shutdown") {
        shutdown_ = true;
        // Becomes "result": null, which the client still needs as the answer to its request.
        return nullptr;
    }
    if (method == "textDocument/completion") return completion(params);
    if (method == "textDocument/hover") return hover(params);
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/references") return references(params);
    if (method == "textDocument/documentSymbol") return documentSymbol(params);
    if (method == "textDocument/formatting") return formatting(params, false);
    if (method == "textDocument/rangeFormatting") return formatting(params, true);
    if (method == "textDocument/semanticTokens/full") return semanticTokens(params);
    if (method == "textDocument/codeAction") return codeAction(params);
    throw RequestError{MethodNotFound, "Unknown method " + method + "."};
}

// Nothing is returned, and dispatch drops whatever a handler throws, so a problem the user should
// know of has to go through showMessage, as didOpen does.
void Server::notify(const std::string& method, const json& params) {
    if (method == "textDocument/didOpen") {
        didOpen(params);
    } else if (method == "textDocument/didChange") {
        didChange(params);
    } else if (method == "textDocument/didClose") {
        didClose(params);
    } else if (method == "workspace/didChangeConfiguration") {
        if (params.contains("settings") && params["settings"].is_object()) {
            const json& settings = params["settings"];
            // Clients send either their whole settings object, with this server's part under
            // "olvx", or just that part. Both shapes are accepted.
            applySettings(settings.contains("olvx") ? settings["olvx"] : settings);
            // The settings take part in the results: utf8 changes how the text is scanned, and
            // warningLimit is handed to the analysis. Both caches are therefore dropped for every
            // open document, and changed makes idle publish again.
            for (auto& [uri, open] : documents_) {
                open.changed = true;
                open.scanned = false;
                open.analyzed = false;
            }
        }
    }
    // Every other notification (initialized, didSave, $/cancelRequest, ...) needs nothing.
}

// The nested braces build a JSON object because each inner list is a pair that starts with a
// string. The result is moved, as token and diagnostic lists can be long.
void Server::respond(const json& id, json result) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::respondError(const json& id, int code, const std::string& message) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::showMessage(int type, const std::string& text) {
    send_({{"jsonrpc", "2.0"},
           {"method", "window/showMessage"},
           {"params", {{"type", type}, {"message", text}}}});
}

// Settles what holds for the whole session, the position encoding and the first settings, and
// answers with the capabilities. Each one listed here needs its method in call or notify, and a
// handler added there stays unused by clients until it is announced here.
json Server::initialize(const json& params) {
    initialized_ = true;
    // value() with a pointer gives null when any step of the path is missing, so a client that
    // says nothing about encodings simply keeps the default.
    const json encodings =
        params.value("/capabilities/general/positionEncodings"_json_pointer, json());
    if (encodings.is_array() &&
        std::find(encodings.begin(), encodings.end(), json("utf-8")) != encodings.end())
        encoding_ = PositionEncoding::Utf8;
    if (params.contains("initializationOptions") && params["initializationOptions"].is_object())
        applySettings(params["initializationOptions"]);
    // The tokenTypes below are referred to by position: entry 0 must be what kTokenMacro means,
    // entry 6 what kTokenOperator means. Reordering one list without the other gives wrong colours
    // and no error.
    return {
        {"capabilities",
         {{"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}}},
          {"completionProvider", {{"resolveProvider", false}}},
          {"hoverProvider", true},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentSymbolProvider", true},
          {"documentFormattingProvider", true},
          {"documentRangeFormattingProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"semanticTokensProvider",
           {{"legend",
             {{"tokenTypes",
               {"macro", "function", "number", "string", "variable", "comment", "operator"}},
              {"tokenModifiers", {"declaration"}}}},
            {"full", true}}}}},
        {"serverInfo", {{"name", "olvx-lsp"}, {"version", OLVX_LSP_VERSION}}},
    };
}

// Changes only what the settings name. An absent value reads as null, clampedInt then falls back
// to the current value, and so a partial object such as {"indent": 4} leaves the line width alone.
// Cached scans are not touched here; the caller has to invalidate them.
void Server::applySettings(const json& settings) {
    if (!settings.is_object()) return;
    // The layout values may sit in a "format" object or directly beside the others, while
    // warningLimit and utf8 are read from the outer object in both cases.
    const json format = settings.contains("format") ? settings["format"] : settings;
    if (format.is_object()) {
        // Formatting keeps every token as written: only the width and the indentation apply.
        layout_.lineWidth = clampedInt(format.value("lineWidth", json()), layout_.lineWidth);
        layout_.indent = clampedInt(format.value("indent", json()), layout_.indent);
    }
    compile_.warningLimit =
        clampedInt(settings.value("warningLimit", json()), compile_.warningLimit);
    // The text is read as olvx --utf8 reads it: characters stored as their code page 437 bytes.
    if (const json utf8 = settings.value("utf8", json()); utf8.is_boolean())
        compile_.utf8 = utf8.get<bool>();
}

// Throws a json exception when the params name no document, which the client sees as
// InvalidParams. A document that is not open gives null instead, and the callers answer that with
// an empty or null result, not an error.
Server::OpenDocument* Server::find(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto it = documents_.find(uri);
    return it == documents_.end() ? nullptr : &it->second;
}

// Scans on first use after a change and returns the cached tokens from then on. The reference
// points into the open document, and the tokens hold offsets into its text, so neither may be kept
// across an edit or a change of settings.
const MacroText& Server::macrosOf(OpenDocument& open) {
    if (!open.scanned) {
        open.macros = scanMacroText(open.document, ScanOptions{compile_.utf8});
        open.scanned = true;
    }
    return open.macros;
}

// Builds the document aside and stores it only when complete. A document opened twice replaces the
// earlier one together with its caches.
void Server::didOpen(const json& params) {
    const json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    const auto text = item.find("text");
    // Checked by hand because a notification's exceptions vanish in dispatch, and the user would
    // otherwise never learn why the file gets no answers.
    if (text == item.end() || !text->is_string()) {
        showMessage(kMessageError, "olvx-lsp cannot take " + uri + ": its text is not a string.");
        return;
    }
    OpenDocument open;
    open.document = Document(text->get<std::string>(), encoding_);
    open.version = item.value("version", 0LL);
    // Must come before the move on the next line, which takes the text out of the local object.
    warnIfBinary(uri, open.document.text());
    documents_.insert_or_assign(uri, std::move(open));
}

void Server::warnIfBinary(const std::string& uri, const std::string& text) {
    // An editor shows the bytes of a binary macro file as Latin-1 characters, or as U+FFFD
    // where they are no UTF-8; both begin with more than the header's bytes.
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    // Stops as soon as one byte more than the limit has been collected. That is enough for the
    // size test below to reject the text, so a huge text file is not copied in full.
    while (i < text.size() && bytes.size() <= kMaxBinaryFileSize) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            // Undoes the two-byte UTF-8 form of U+0080 to U+00FF: C3 A9 gives (3 << 6) | 0x29,
            // which is 0xE9.
            bytes.push_back(static_cast<std::uint8_t>(((c & 0x03) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else {
            bytes.push_back(c);
            ++i;
        }
    }
    if (bytes.size() < kBinaryHeaderSize || bytes.size() > kMaxBinaryFileSize) return;
    // The size alone proves nothing, so the bytes are converted to text as a binary file would be;
    // only if that succeeds is the file reported. The document is opened in either case.
    if (!writeText(bytes).ok) return;
    showMessage(kMessageWarning, uri +
                                     " is a binary macro file, not a text macro file: convert it "
                                     "with `olvx <file> <text file> /T` to edit it.");
}

// Applies the changes in the order sent, since each range refers to the text left by the change
// before it. Changes to a document that is not open are ignored.
void Server::didChange(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return;
    for (const json& change : params.at("contentChanges")) {
        const std::string text = change.at("text").get<std::string>();
        if (change.contains("range")) {
            const json& range = change["range"];
            open->document.replace(positionOf(range.at("start")), positionOf(range.at("end")),
                                   text);
        } else {
            open->document.setText(text);
        }
    }
    const json& item = params.at("textDocument");
    if (item.contains("version") && item["version"].is_number_integer())
        open->version = item["version"].get<long long>();
    // The text is now different, so the tokens and diagnostics no longer fit it. They are only
    // marked stale here and rebuilt when a request or idle needs them, which keeps fast typing
    // cheap.
    open->changed = true;
    open->scanned = false;
    open->analyzed = false;
}

void Server::didClose(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // An editor keeps showing the last diagnostics it was sent, so an empty list is needed to
    // clear them. Closing an unknown document sends nothing.
    if (documents_.erase(uri) > 0)
        send_({{"jsonrpc", "2.0"},
               {"method", "textDocument/publishDiagnostics"},
               {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

// Meant to be called when no message is waiting. However many edits came in since the last call,
// each changed document is analysed and published once.
void Server::idle() {
    for (auto& [uri, open] : documents_) {
        if (open.changed) publish(uri, open);
    }
}

// Runs the compiler's checks at most once for each state of the text. A code action may come
// before idle and do this work; publish then reuses the result, because changed and analyzed are
// separate flags.
const std::vector<PlacedDiagnostic>& Server::analysisOf(OpenDocument& open) {
    if (!open.analyzed) {
        Analysis analysis = analyze(open.document, macrosOf(open), compile_);
        open.diagnostics = std::move(analysis.diagnostics);
        // Kept apart from tooLarge, which remembers what the last publish saw, so that publish can
        // tell a new excess from one already reported.
        open.tooLargeNow = analysis.tooLarge;
        open.neededSize = analysis.neededSize;
        open.neededAtLeast = analysis.neededAtLeast;
        open.analyzed = true;
    }
    return open.diagnostics;
}

// Also used by codeAction, so the diagnostic attached to a fix has the same content as the one
// published and the editor can match the two. The message passes through validUtf8 because the
// JSON library throws when it serializes a string that is not UTF-8.
json Server::diagnosticJson(const PlacedDiagnostic& d) const {
    return {{"range", {{"start", position(d.range.start)}, {"end", position(d.range.end)}}},
            {"severity", d.severity == Severity::Error ? kSeverityError : kSeverityWarning},
            {"source", "olvx"},
            {"code", diagnosticCodeName(d.code)},
            {"message", validUtf8(d.message)}};
}

void Server::publish(const std::string& uri, OpenDocument& open) {
    open.changed = false;
    // Starts as an explicit array: a default json value is null, and a document without problems
    // must send an empty list to clear the old ones.
    json diagnostics = json::array();
    for (const PlacedDiagnostic& d : analysisOf(open)) diagnostics.push_back(diagnosticJson(d));
    send_({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params",
            {{"uri", uri}, {"version", open.version}, {"diagnostics", std::move(diagnostics)}}}});
    // The message box appears only when the size goes from fitting to too large. Further edits of
    // an oversized file stay quiet until it has fitted once and grown again.
    if (open.tooLargeNow && !open.tooLarge) {
        std::string size =
            std::to_string(open.neededSize) + " / " + std::to_string(kMaxBinaryFileSize) + " bytes";
        showMessage(kMessageWarning, "The macros take " +
                                         std::string(open.neededAtLeast ? "at least " : "") + size +
                                         ": more than a binary macro file can hold.");
    }
    open.tooLarge = open.tooLargeNow;
}

// A token lies on one line and holds byte offsets, which positionAt turns into the protocol's
// characters. The end is exclusive.
json Server::range(const Document& document, const Token& token) const {
    return {{"start", position(document.positionAt(token.line, token.begin))},
            {"end", position(document.positionAt(token.line, token.end))}};
}

json Server::location(const std::string& uri, const Document& document, const Token& token) const {
    return {{"uri", uri}, {"range", range(document, token)}};
}

namespace {

/// A token that a word being typed may be: the cursor stands in it or right after it.
bool isWord(ScanKind kind) {
    switch (kind) {
        case ScanKind::KeySpec:
        case ScanKind::Command:
        case ScanKind::UnknownName:
        case ScanKind::Number:
        case ScanKind::CharCode:
        case ScanKind::LabelDef:
        case ScanKind::LabelRef:
            return true;
        default:
            return false;
    }
}

bool isAmpersand(const Document& document, const Token& token) {
    return token.kind == ScanKind::Punctuation && MacroText::textOf(document, token) == "&";
}

}  // namespace

// Decides from the tokens around the cursor which one of three lists fits: keys, labels of the
// current macro, or commands. Each item carries its own edit, so the editor does not have to guess
// which part of the line it replaces.
json Server::completion(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return json::array();
    const Document& document = open->document;
    const MacroText& macros = macrosOf(*open);
    const Position at = positionOf(params.at("position"));
    // A line past the end is read as the last one, and an offset past the line's content as its
    // end. This relies on the document having at least one line.
    const std::size_t offset = document.offsetAt(at);
    const std::size_t line = static_cast<std::size_t>(
        std::min<long long>(at.line, static_cast<long long>(document.lineCount()) - 1));
    const std::string_view content = document.line(line);
    const std::size_t byte = std::min(offset - document.lineStart(line), content.size());

    // Replaces the text between from and the cursor; what stands to the right of the cursor is
    // left as it is.
    const auto edit = [&](std::size_t from, const std::string_view name) {
        return json{{"range",
                     {{"start", position(document.positionAt(line, from))},
                      {"end", position(document.positionAt(line, byte))}}},
                    {"newText", name}};
    };
    json items = json::array();

    // In a key spec, or at the start of a line that the line before does not continue.
    const std::size_t keyEnd = macros.keySpecEnd(document, line);
    const long lastBefore = macros.tokenBefore(line, 0);
    // True when the last token before this line is an `&` on the line directly above. Then column
    // 0 holds items of the running macro, not a new key.
    const bool continued =
        lastBefore >= 0 && macros.tokens[static_cast<std::size_t>(lastBefore)].line + 1 == line &&
        isAmpersand(document, macros.tokens[static_cast<std::size_t>(lastBefore)]);
    if ((keyEnd != std::string_view::npos && byte <= keyEnd) || (byte == 0 && !continued)) {
        const std::string_view typed = content.substr(0, byte);
        // Only the part after the last `_` is completed, so the first key of a pair stays: with
        // "F1_Ho" from is 3 and the prefix is "Ho".
        const std::size_t from =
            typed.rfind('_') == std::string_view::npos ? 0 : typed.rfind('_') + 1;
        const std::string_view prefix = typed.substr(from);
        for (const KeyInfo& key : keyTable()) {
            // The pointer comparison keeps only entries that nearestKey finds under their own
            // name. An entry whose name leads to a different one is left out, so no choice is
            // offered that would be read as another key.
            if (!lowerStartsWith(key.name, prefix) || nearestKey(key.name) != &key) continue;
            items.push_back({{"label", key.name},
                             {"kind", kCompletionConstant},
                             {"detail", "key code " + std::to_string(key.keyCode)},
                             {"textEdit", edit(from, key.name)}});
        }
        return items;
    }

    // Looks at the byte left of the cursor, because the word being typed ends there. At column 0
    // there is nothing to the left.
    const long inside = byte > 0 ? macros.tokenAt(line, byte - 1) : -1;
    const Token* here = inside >= 0 ? &macros.tokens[static_cast<std::size_t>(inside)] : nullptr;
    if (here != nullptr) {
        // Nothing is offered in comments, in skipped text, inside a string or in numbers. The
        // cursor right behind a closing quote is a new place: the string is not a word, so here
        // becomes null and the prefix is empty.
        if (here->kind == ScanKind::Comment || here->kind == ScanKind::Skipped) return items;
        if (here->kind == ScanKind::String && (here->unclosed || byte < here->end)) return items;
        if (here->kind == ScanKind::Number || here->kind == ScanKind::CharCode) return items;
        if (!isWord(here->kind)) here = nullptr;
    }
    const std::size_t from = here != nullptr ? here->begin : byte;
    const std::string_view prefix = content.substr(from, byte - from);

    // After a jump, the next token other than a string or `&` names its label.
    bool wantsLabel = here != nullptr && here->kind == ScanKind::LabelRef;
    // Walks back over strings and `&`, across line ends if need be. After a jump, a string and a
    // `&`, a cursor on the next line still reaches the jump and gets labels.
    long previous = macros.tokenBefore(line, from);
    while (!wantsLabel && previous >= 0) {
        const Token& token = macros.tokens[static_cast<std::size_t>(previous)];
        if (token.kind != ScanKind::String && !isAmpersand(document, token)) break;
        --previous;
    }
    // The definition sets whose labels are offered. It comes from the label under the cursor or,
    // when a new word begins, from the jump found above.
    int definitionIndex = here != nullptr ? here->definition : -1;
    if (!wantsLabel && previous >= 0) {
        const Token& token = macros.tokens[static_cast<std::size_t>(previous)];
        const CommandInfo* command =
            token.kind == ScanKind::Command ? commandNamed(token.tableName) : nullptr;
        wantsLabel = command != nullptr && command->operand == Operand::Label;
        definitionIndex = token.definition;
    }
    if (wantsLabel) {
        // Tokens outside any definition have a negative index. The answer is then empty, as a
        // command would be wrong after a jump.
        if (definitionIndex < 0) return items;
        const Definition& definition =
            macros.definitions[static_cast<std::size_t>(definitionIndex)];
        // A name defined twice is offered once, with the line of its first definition. The name is
        // recorded before the prefix test, which makes no difference since equal names pass or
        // fail alike.
        std::vector<std::string> seen;
        for (const Label& label : definition.labels) {
            if (std::find(seen.begin(), seen.end(), label.name) != seen.end()) continue;
            seen.push_back(label.name);
            if (!lowerStartsWith(label.name, prefix)) continue;
            const int labelLine = static_cast<int>(macros.tokens[label.tokenIndex].line) + 1;
            items.push_back({{"label", label.name},
                             {"kind", kCompletionReference},
                             {"detail", "label defined at line " + std::to_string(labelLine)},
                             {"textEdit", edit(from, label.name)}});
        }
        return items;
    }
    // A typed `_` leaves the choice to the editor's own matching.
    const bool filter = prefix.find('_') == std::string_view::npos;
    for (const CommandInfo& command : commandTable()) {
        if (filter && !lowerStartsWith(command.name, prefix)) continue;
        items.push_back(
            {{"label", command.name},
             {"kind", kCompletionFunction},
             {"detail", commandDetail(command)},
             {"documentation", {{"kind", "markdown"}, {"value", commandHover(command)}}},
             {"textEdit", edit(from, command.name)}});
    }
    return items;
}

// Describes the token under the cursor and returns its range for the editor to highlight. Null
// means there is nothing to show, which is also the answer for strings, comments and punctuation.
json Server::hover(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return nullptr;
    const Document& document = open->document;
    const MacroText& macros = macrosOf(*open);
    const Position at = positionOf(params.at("position"));
    // Unlike completion, which falls back to the last line, a position below the text has no token
    // to describe. The test also has to precede the cast and the line lookup.
    if (at.line >= static_cast<long long>(document.lineCount())) return nullptr;
    const auto line = static_cast<std::size_t>(at.line);
    const std::size_t byte = document.offsetAt(at) - document.lineStart(line);
    long index = macros.tokenAt(line, byte);
    // A cursor right behind a word lies on no token, or on none of interest, so the byte before it
    // gets a second try.
    if (index < 0 && byte > 0) index = macros.tokenAt(line, byte - 1);
    if (index < 0) return nullptr;
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    const std::string_view text = MacroText::textOf(document, token);
    const std::size_t keyEnd = macros.keySpecEnd(document, line);
    std::string value;
    switch (token.kind) {
        case ScanKind::KeySpec:
            value = keyHover(text, token);
            break;
        case ScanKind::UnknownName:
            // The scanner has one kind for all unknown names; the position decides whether a key
            // or a command was meant, and so which table supplies the suggestion.
            if (keyEnd != std::string_view::npos && token.begin < keyEnd) {
                value = "`" + std::string(text) + "`: unknown key";
                if (const KeyInfo* key = nearestKey(text))
                    value += "; did you mean `" + std::string(key->name) + "`?";
            } else {
                value = "`" + std::string(text) + "`: unknown command";
                if (const CommandInfo* command = nearestCommand(text))
                    value += "; did you mean **" + std::string(command->name) + "**?";
            }
            break;
        case ScanKind::Command:
            if (const CommandInfo* command = commandNamed(token.tableName)) {
                value = commandHover(*command);
                break;
            }
            return nullptr;
        case ScanKind::LabelDef:
        case ScanKind::LabelRef: {
            const std::string name = labelName(text);
            // Stands unless the loop finds the name among the labels of the token's own macro.
            // With duplicates the first one wins, as in definition.
            value = "label `" + name + "`: not defined in this macro";
            if (token.definition >= 0) {
                for (const Label& label :
                     macros.definitions[static_cast<std::size_t>(token.definition)].labels) {
                    if (label.name != name) continue;
                    value = "label `" + name + "`: defined at line " +
                            std::to_string(macros.tokens[label.tokenIndex].line + 1);
                    break;
                }
            }
            break;
        }
        case ScanKind::Number:
            value = "`" + std::string(text) + "`: repeat count " + std::to_string(token.code) +
                    " of the item before (2 to 10000): RepeatCmd, the count less one, Return";
            break;
        case ScanKind::CharCode:
            value = "`" + std::string(text) + "`: character code " + std::to_string(token.code) +
                    " (0 to 255): InputCh and that character";
            break;
        default:
            return nullptr;
    }
    return {{"contents", {{"kind", "markdown"}, {"value", value}}},
            {"range", range(document, token)}};
}

// Gives the label definition or reference at the position, or null for anything else and for a
// label outside every macro. Callers may therefore use token.definition as an index unchecked. The
// pointer leads into the cached tokens and lasts only until the next scan.
const Token* Server::labelTokenAt(const json& params, OpenDocument& open) {
    const MacroText& macros = macrosOf(open);
    const Document& document = open.document;
    const Position at = positionOf(params.at("position"));
    if (at.line >= static_cast<long long>(document.lineCount())) return nullptr;
    const auto line = static_cast<std::size_t>(at.line);
    const long index = macros.tokenAt(line, document.offsetAt(at) - document.lineStart(line));
    if (index < 0) return nullptr;
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    if ((token.kind != ScanKind::LabelDef && token.kind != ScanKind::LabelRef) ||
        token.definition < 0)
        return nullptr;
    return &token;
}

json Server::definition(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return nullptr;
    const Token* token = labelTokenAt(params, *open);
    if (token == nullptr) return nullptr;
    // Read directly, without macrosOf, because labelTokenAt has just made sure that the scan is
    // current. The pointer above leads into this same object.
    const MacroText& macros = open->macros;
    const std::string name = labelName(MacroText::textOf(open->document, *token));
    const std::string uri = params["textDocument"]["uri"].get<std::string>();
    for (const Label& label :
         macros.definitions[static_cast<std::size_t>(token->definition)].labels) {
        if (label.name == name)
            return location(uri, open->document, macros.tokens[label.tokenIndex]);
    }
    return nullptr;
}

// Searches only the macro that holds the token, since a label is known only there: the same name
// in another macro is a different label.
json Server::references(const json& params) {
    OpenDocument* open = find(params);
    json result = json::array();
    if (open == nullptr) return result;
    const Token* token = labelTokenAt(params, *open);
    if (token == nullptr) return result;
    const MacroText& macros = open->macros;
    const std::string name = labelName(MacroText::textOf(open->document, *token));
    const std::string uri = params["textDocument"]["uri"].get<std::string>();
    const Definition& scope = macros.definitions[static_cast<std::size_t>(token->definition)];
    // A client that leaves the member out gets the definitions too, while any value other than
    // true excludes them.
    const bool declarations =
        params.value("/context/includeDeclaration"_json_pointer, json(true)) == json(true);
    std::vector<std::size_t> found;
    if (declarations) {
        for (const Label& label : scope.labels)
            if (label.name == name) found.push_back(label.tokenIndex);
    }
    for (const Label& label : scope.references)
        if (label.name == name) found.push_back(label.tokenIndex);
    // Token indexes rise with the position in the text, so sorting them puts definitions and uses
    // into reading order.
    std::sort(found.begin(), found.end());
    for (std::size_t i : found) result.push_back(location(uri, open->document, macros.tokens[i]));
    return result;
}

// Gives one symbol for each macro, named by its key spec, with the labels as children. A name that
// is defined twice appears twice, since each is a place to go to.
json Server::documentSymbol(const json& params) {
    OpenDocument* open = find(params);
    json result = json::array();
    if (open == nullptr) return result;
    const MacroText& macros = macrosOf(*open);
    const Document& document = open->document;
    for (const Definition& definition : macros.definitions) {
        const Token& key = macros.tokens[definition.keyToken];
        json children = json::array();
        for (const Label& label : definition.labels) {
            const Token& token = macros.tokens[label.tokenIndex];
            std::string_view name = MacroText::textOf(document, token);
            // Drops the closing `:` of the label token, so `name:` is listed as `name`. A token of
            // one byte is kept whole to avoid an empty name.
            if (name.size() > 1) name.remove_suffix(1);
            children.push_back({{"name", name},
                                {"kind", kSymbolConstant},
                                {"range", range(document, token)},
                                {"selectionRange", range(document, token)}});
        }
        const std::string_view keyLine = document.line(key.line);
        const std::size_t keyEnd = macros.keySpecEnd(document, key.line);
        // The key token covers a single key, so the whole spec is cut from the line to show both
        // keys of a pair.
        const std::string_view name = keyEnd == std::string_view::npos
                                          ? MacroText::textOf(document, key)
                                          : keyLine.substr(0, keyEnd);
        // The range runs to the end of the macro's last line. Editors use it to find the symbol
        // around the cursor, and it has to enclose the selection range.
        const Position end =
            document.positionAt(definition.lastLine, document.line(definition.lastLine).size());
        result.push_back(
            {{"name", name.empty() ? std::string_view("?") : name},
             {"detail", "macro"},
             {"kind", kSymbolFunction},
             {"range",
              {{"start", position(document.positionAt(key.line, 0))}, {"end", position(end)}}},
             {"selectionRange",
              {{"start", position(document.positionAt(key.line, 0))},
               {"end", position(document.positionAt(key.line, name.size()))}}},
             {"children", std::move(children)}});
    }
    return result;
}

// Serves both the whole document and a range. The formatter works in whole lines from first to
// last, both included, so the characters of the range matter only in the special case below.
json Server::formatting(const json& params, bool ranged) {
    OpenDocument* open = find(params);
    if (open == nullptr) return json::array();
    const Document& document = open->document;
    std::size_t first = 0;
    std::size_t last = SIZE_MAX;
    if (ranged) {
        const json& range = params.at("range");
        const Position start = positionOf(range.at("start"));
        const Position end = positionOf(range.at("end"));
        first = static_cast<std::size_t>(std::min(start.line, end.line));
        last = static_cast<std::size_t>(std::max(start.line, end.line));
        // A range that ends at the start of a line leaves that line out.
        const Position& later = start.line > end.line ? start : end;
        if (last > first && later.character == 0) --last;
    }
    const FormatResult result =
        formatDocument(document, macrosOf(*open), layout_, compile_, first, last);
    // A refusal is no error of the request: the user is told why, and the empty list leaves the
    // text untouched.
    if (!result.formatted) {
        showMessage(kMessageWarning, result.refusal);
        return json::array();
    }
    // Only logged, not shown in a box, because the rest of the formatting went through.
    if (result.keptAsWritten > 0)
        send_({{"jsonrpc", "2.0"},
               {"method", "window/logMessage"},
               {"params",
                {{"type", kMessageInfo},
                 {"message", std::to_string(result.keptAsWritten) +
                                 " line(s) kept as written: laid out they would compile "
                                 "otherwise."}}}});
    json edits = json::array();
    // Each edit replaces the content of one line, and all positions refer to the text before any
    // edit, as the protocol expects of a list of edits.
    for (const LineEdit& edit : result.edits) {
        edits.push_back(
            {{"range",
              {{"start", position(document.positionAt(edit.line, 0))},
               {"end", position(document.positionAt(edit.line, document.line(edit.line).size()))}}},
             {"newText", edit.text}});
    }
    return edits;
}

// Encodes each token as five numbers, with its position relative to the token sent before it.
// Tokens at (2, 0), (2, 5) and (4, 3) start with 2,0 then 0,5 then 2,3: the character is relative
// only when the line stays the same. This needs the tokens in document order.
json Server::semanticTokens(const json& params) {
    OpenDocument* open = find(params);
    json data = json::array();
    if (open == nullptr) return {{"data", data}};
    const Document& document = open->document;
    long long lastLine = 0;
    long long lastStart = 0;
    for (const Token& token : macrosOf(*open).tokens) {
        // A copy of the row, so type can be set to -1 below without touching the table.
        auto [type, modifiers] = kColours[static_cast<std::size_t>(token.kind)];
        // A single character other than the continuation mark names no command.
        if (token.kind == ScanKind::Punctuation && !isAmpersand(document, token)) type = -1;
        // Leaves before lastLine and lastStart are updated. The next token is measured from the
        // last one sent, so a token left out must not move them.
        if (type < 0 || token.end <= token.begin) continue;
        const Position start = document.positionAt(token.line, token.begin);
        const Position end = document.positionAt(token.line, token.end);
        data.push_back(start.line - lastLine);
        data.push_back(start.line == lastLine ? start.character - lastStart : start.character);
        // The length is the difference of two characters, not of two byte offsets: in UTF-16 an
        // accented letter is two bytes in the text but one unit here.
        data.push_back(end.character - start.character);
        data.push_back(type);
        data.push_back(modifiers);
        lastLine = start.line;
        lastStart = start.character;
    }
    return {{"data", std::move(data)}};
}

// Offers fixes for the diagnostics that touch the requested range. They are computed afresh from
// the server's own analysis, not from the diagnostics the client sends along, so they fit the
// current text.
json Server::codeAction(const json& params) {
    OpenDocument* open = find(params);
    json actions = json::array();
    if (open == nullptr) return actions;
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const json& wanted = params.at("range");
    const Position from = positionOf(wanted.at("start"));
    const Position to = positionOf(wanted.at("end"));
    const Document& document = open->document;
    const MacroText& macros = macrosOf(*open);
    // Touching ends count as overlap, so an empty range at a cursor works: for a message at
    // characters 4 to 9, a cursor at 9 still gets the fix and one at 10 does not.
    const auto inRange = [&](const Range& r) {
        const auto before = [](const Position& a, const Position& b) {
            return a.line < b.line || (a.line == b.line && a.character < b.character);
        };
        return !before(r.end, from) && !before(to, r.start);
    };
    // Wraps one text edit as a quick fix. The changed range is passed separately from the
    // diagnostic because some fixes insert text elsewhere; an empty range is an insertion.
    const auto action = [&](const std::string& title, const PlacedDiagnostic& d, Range where,
                            const std::string& text) {
        json edit = {{"range", {{"start", position(where.start)}, {"end", position(where.end)}}},
                     {"newText", text}};
        actions.push_back({{"title", title},
                           {"kind", "quickfix"},
                           {"isPreferred", true},
                           {"diagnostics", json::array({diagnosticJson(d)})},
                           {"edit", {{"changes", {{uri, json::array({edit})}}}}}});
    };
    for (const PlacedDiagnostic& d : analysisOf(*open)) {
        if (!inRange(d.range)) continue;
        // The offsets below are taken relative to the line on which the message starts, which must
        // exist before it is looked up.
        const std::size_t line = static_cast<std::size_t>(d.range.start.line);
        if (line >= document.lineCount()) continue;
        const std::size_t begin = document.offsetAt(d.range.start) - document.lineStart(line);
        const std::size_t end = document.offsetAt(d.range.end) - document.lineStart(line);
        const std::string_view written = document.line(line).substr(begin, end - begin);
        const long index = macros.tokenAt(line, begin);
        const Token* token = index >= 0 ? &macros.tokens[static_cast<std::size_t>(index)] : nullptr;
        switch (d.code) {
            case DiagnosticCode::UnknownCommand:
                // Without a near enough name there is nothing to propose, and the diagnostic
                // simply gets no fix.
                if (const CommandInfo* command = nearestCommand(written))
                    action("Replace by " + std::string(command->name), d, d.range,
                           std::string(command->name));
                break;
            case DiagnosticCode::UnknownKey:
                if (const KeyInfo* key = nearestKey(written))
                    action("Replace by " + std::string(key->name), d, d.range,
                           std::string(key->name));
                break;
            case DiagnosticCode::UnclosedString:
                // The string that runs to the end of the message's line.
                for (long k = macros.tokenBefore(line + 1, 0); k >= 0; --k) {
                    // Goes backwards from the end of the line, as an unclosed string is found last
                    // there. Leaving the line ends the search without a fix.
                    const Token& string = macros.tokens[static_cast<std::size_t>(k)];
                    if (string.line != line) break;
                    if (string.kind != ScanKind::String || !string.unclosed) continue;
                    // The string is closed with the same character that opened it, read from the
                    // text, since another quote would not end it.
                    const std::string quote(1, document.line(line)[string.begin]);
                    const Position at = document.positionAt(line, string.end);
                    action("Close the string with " + quote, d, {at, at}, quote);
                    break;
                }
                break;
            case DiagnosticCode::LabelNotFound:
                if (token != nullptr && token->kind == ScanKind::LabelRef &&
                    token->definition >= 0) {
                    // The label goes after the definition's last item, before any comment.
                    const Definition& definition =
                        macros.definitions[static_cast<std::size_t>(token->definition)];
                    // Collects the last token of this macro that is an item. The first token of
                    // another definition ends the walk, so the label cannot land in the next
                    // macro.
                    const Token* lastItem = nullptr;
                    for (std::size_t k = definition.keyToken; k < macros.tokens.size(); ++k) {
                        const Token& t = macros.tokens[k];
                        if (t.definition != token->definition) break;
                        if (t.kind != ScanKind::Comment && t.kind != ScanKind::Skipped)
                            lastItem = &t;
                    }
                    if (lastItem == nullptr) break;
                    std::string name(MacroText::textOf(document, *token));
                    // The reference may itself be written with a `:`. It is removed because the
                    // inserted text adds its own, and two would result otherwise.
                    if (!name.empty() && name.back() == ':') name.pop_back();
                    // An empty range behind the last item. The leading space of the inserted text
                    // keeps the new label apart from that item, and a comment on the same line
                    // stays behind it.
                    const Position at = document.positionAt(lastItem->line, lastItem->end);
                    action("Define the label " + name + " at the end of the macro", d, {at, at},
                           " " + name + ":");
                }
                break;
            case DiagnosticCode::TwoKeyMacro: {
                const std::size_t keyEnd = macros.keySpecEnd(document, line);
                if (keyEnd == std::string_view::npos || index < 0) break;
                const Token& first = macros.tokens[static_cast<std::size_t>(index)];
                // The first key must be a known one and start the line; otherwise shortening the
                // spec would leave something that is no valid key.
                if (first.kind != ScanKind::KeySpec || first.begin != 0) break;
                const std::string_view key = MacroText::textOf(document, first);
                // Replaces the whole spec, from column 0 to its end, by the first key as the user
                // wrote it. The macro's items after the spec are not touched.
                action("Assign the macro to " + std::string(key) + " alone", d,
                       {document.positionAt(line, 0), document.positionAt(line, keyEnd)},
                       std::string(key));
                break;
            }
            default:
                break;
        }
    }
    return actions;
}

}  // namespace olvx::lsp
