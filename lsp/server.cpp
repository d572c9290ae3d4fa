// Dispatch of the protocol's messages and the answers about a text macro file.
#include "server.h"

#include <algorithm>
#include <limits>

#include "diagnostics.h"
#include "formatting.h"
#include "vocabulary.h"

namespace olvx::lsp {
namespace {

constexpr const char* kVersion = "3.0";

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
constexpr int kSyncIncremental = 2;

/// A request's failure that becomes its error response.
struct RequestError {
    int code;
    std::string message;
};

json position(Position p) {
    return {{"line", p.line}, {"character", p.character}};
}

Position positionOf(const json& value) {
    if (!value.is_object()) throw RequestError{InvalidParams, "A position must be an object."};
    const json& line = value.at("line");
    const json& character = value.at("character");
    if (!line.is_number() || !character.is_number())
        throw RequestError{InvalidParams, "A position's line and character must be numbers."};
    const auto clamp = [](const json& n) -> long long {
        if (n.is_number_float()) {
            const double d = n.get<double>();
            if (!(d >= 0)) return 0;
            if (d > 1e15) return static_cast<long long>(1e15);
            return static_cast<long long>(d);
        }
        if (n.is_number_unsigned()) {
            return static_cast<long long>(
                std::min<std::uint64_t>(n.get<std::uint64_t>(), 1ULL << 50));
        }
        return std::max<long long>(0, n.get<long long>());
    };
    return {clamp(line), clamp(character)};
}

int clampedInt(const json& value, int fallback) {
    if (!value.is_number()) return fallback;
    const double d = value.get<double>();
    if (!(d == d)) return fallback;
    return static_cast<int>(std::clamp(d, -32768.0, 32767.0));
}

const char* operandText(Operand operand) {
    switch (operand) {
        case Operand::Character:
            return "a character";
        case Operand::Label:
            return "a label";
        case Operand::Nothing:
            break;
    }
    return "nothing";
}

std::string commandDetail(const CommandInfo& command) {
    return "opcode " + std::to_string(command.opcode) + ", followed by " +
           operandText(command.operand);
}

/// Case-insensitive prefix test, `_` after the first character ignored as in command names.
bool commandStartsWith(std::string_view name, std::string_view prefix) {
    const std::string a = commandKey(name);
    const std::string b = commandKey(prefix);
    return a.compare(0, b.size(), b) == 0;
}

bool lowerStartsWith(std::string_view name, std::string_view prefix) {
    if (prefix.size() > name.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = prefix[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (name[i] != c) return false;
    }
    return true;
}

/// The key a name of a key spec stands for: a lone letter after the first key means Ctrl.
std::string keyName(std::string_view name, bool afterFirst) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (afterFirst && key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key.insert(0, "^");
    return key;
}

/// The value of the digits that `text` begins with, kept in 16 bits as the compiler keeps it.
int leadingNumber(std::string_view text) {
    std::uint16_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return static_cast<std::int16_t>(value);
}

std::string keyDescription(std::string_view written, std::string_view key) {
    if (!key.empty() && key[0] >= '0' && key[0] <= '9')
        return "`" + std::string(written) + "`: key code " + std::to_string(leadingNumber(key));
    if (key == "main") return "`main`: not valid in external macros";
    if (const KeyInfo* info = findKey(key))
        return "`" + std::string(info->name) + "`: key code " + std::to_string(info->code);
    return "`" + std::string(written) + "`: unknown key";
}

/// `text` with every byte that does not belong to a whole UTF-8 character replaced by U+FFFD:
/// the compiler reads bytes, so a message may quote one byte of a character.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

}  // namespace

Server::Server(Sender send) : send_(std::move(send)) {}

void Server::handleMessage(std::string_view body) {
    try {
        json message;
        try {
            message = json::parse(body);
        } catch (const json::exception&) {
            respondError(nullptr, ParseError, "The message is not valid JSON.");
            return;
        }
        dispatch(message);
    } catch (const std::exception&) {
        // Out of memory for this one message: drop it and go on with the next.
    }
}

void Server::rejectFrame(const std::string& reason) {
    respondError(nullptr, ParseError, reason);
}

void Server::dispatch(const json& message) {
    if (!message.is_object()) {
        respondError(nullptr, InvalidRequest, "A message must be a JSON object.");
        return;
    }
    json id = nullptr;
    bool isRequest = false;
    if (const auto it = message.find("id"); it != message.end()) {
        if (!it->is_string() && !it->is_number_integer() && !it->is_number_unsigned()) {
            respondError(nullptr, InvalidRequest, "A request's id must be a number or a string.");
            return;
        }
        id = *it;
        isRequest = true;
    }
    const auto methodIt = message.find("method");
    if (methodIt == message.end()) {
        if (isRequest && (message.contains("result") || message.contains("error")))
            return;  // a reply
        respondError(id, InvalidRequest, "A message must name its method.");
        return;
    }
    if (!methodIt->is_string() || message.value("jsonrpc", json()) != "2.0") {
        if (isRequest) respondError(id, InvalidRequest, "Not a JSON-RPC 2.0 request.");
        return;
    }
    const std::string method = methodIt->get<std::string>();
    static const json kNoParams = json::object();
    const json& params = message.contains("params") ? message["params"] : kNoParams;

    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_ && method != "initialize") {
        if (isRequest) respondError(id, ServerNotInitialized, "The server is not initialized yet.");
        return;
    }
    if (shutdown_) {
        if (isRequest) respondError(id, InvalidRequest, "The server is shutting down.");
        return;
    }
    try {
        if (!params.is_object() && !params.is_array())
            throw RequestError{InvalidParams, "The params must be an object."};
        if (isRequest) {
            respond(id, call(method, params));
        } else {
            notify(method, params);
        }
    } catch (const RequestError& error) {
        if (isRequest) respondError(id, error.code, error.message);
    } catch (const json::exception& error) {
        if (isRequest)
            respondError(id, InvalidParams, std::string("Invalid params: ") + error.what());
    } catch (const std::exception& error) {
        if (isRequest) respondError(id, InternalError, error.what());
    }
}

json Server::call(const std::string& method, const json& params) {
    if (method == "initialize") {
        if (initialized_) throw RequestError{InvalidRequest, "The server is already initialized."};
        return initialize(params);
    }
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    if (method == "textDocument/completion") return completion(params);
    if (method == "textDocument/hover") return hover(params);
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/references") return references(params);
    if (method == "textDocument/documentSymbol") return documentSymbol(params);
    if (method == "textDocument/formatting") return formatting(params);
    throw RequestError{MethodNotFound, "Unknown method " + method + "."};
}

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
            applySettings(settings.contains("olvx") ? settings["olvx"] : settings);
            for (auto& [uri, open] : documents_) open.changed = true;
        }
    }
    // Every other notification (initialized, didSave, $/cancelRequest, ...) needs nothing.
}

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

json Server::initialize(const json& params) {
    initialized_ = true;
    const json encodings =
        params.value("/capabilities/general/positionEncodings"_json_pointer, json());
    if (encodings.is_array() &&
        std::find(encodings.begin(), encodings.end(), json("utf-8")) != encodings.end())
        encoding_ = PositionEncoding::Utf8;
    if (params.contains("initializationOptions") && params["initializationOptions"].is_object())
        applySettings(params["initializationOptions"]);
    return {
        {"capabilities",
         {{"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}}},
          {"completionProvider", {{"resolveProvider", false}}},
          {"hoverProvider", true},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentSymbolProvider", true},
          {"documentFormattingProvider", true}}},
        {"serverInfo", {{"name", "olvx-lsp"}, {"version", kVersion}}},
    };
}

void Server::applySettings(const json& settings) {
    if (!settings.is_object()) return;
    const json format = settings.contains("format") ? settings["format"] : settings;
    if (format.is_object()) {
        layout_.lineWidth = clampedInt(format.value("lineWidth", json()), layout_.lineWidth);
        layout_.indent = clampedInt(format.value("indent", json()), layout_.indent);
        const auto flag = [&](const char* name, bool& field) {
            const json value = format.value(name, json());
            if (value.is_boolean()) field = value.get<bool>();
        };
        flag("continuationMarks", layout_.continuationMarks);
        flag("doubleQuotes", layout_.doubleQuotes);
        flag("underscores", layout_.underscores);
        flag("mixedCase", layout_.mixedCase);
    }
    compile_.warningLimit =
        clampedInt(settings.value("warningLimit", json()), compile_.warningLimit);
}

Server::OpenDocument* Server::find(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto it = documents_.find(uri);
    return it == documents_.end() ? nullptr : &it->second;
}

const MacroText& Server::macrosOf(OpenDocument& open) {
    if (!open.scanned) {
        open.macros = scanMacroText(open.document);
        open.scanned = true;
    }
    return open.macros;
}

void Server::didOpen(const json& params) {
    const json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    OpenDocument open;
    open.document = Document(item.at("text").get<std::string>(), encoding_);
    open.version = item.value("version", 0LL);
    documents_.insert_or_assign(uri, std::move(open));
}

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
    open->changed = true;
    open->scanned = false;
}

void Server::didClose(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (documents_.erase(uri) > 0)
        send_({{"jsonrpc", "2.0"},
               {"method", "textDocument/publishDiagnostics"},
               {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

void Server::idle() {
    for (auto& [uri, open] : documents_) {
        if (open.changed) publish(uri, open);
    }
}

void Server::publish(const std::string& uri, OpenDocument& open) {
    open.changed = false;
    const Analysis analysis = analyze(open.document, macrosOf(open), compile_);
    json diagnostics = json::array();
    for (const PlacedDiagnostic& d : analysis.diagnostics) {
        diagnostics.push_back(
            {{"range", {{"start", position(d.range.start)}, {"end", position(d.range.end)}}},
             {"severity", d.severity == Severity::Error ? kSeverityError : kSeverityWarning},
             {"source", "olvx"},
             {"message", validUtf8(d.message)}});
    }
    send_({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params",
            {{"uri", uri}, {"version", open.version}, {"diagnostics", std::move(diagnostics)}}}});
    if (analysis.tooLarge && !open.tooLarge) {
        std::string size =
            std::to_string(analysis.neededSize) + " / " + std::to_string(kMaxBinarySize) + " bytes";
        showMessage(kMessageWarning, "The macros take " +
                                         std::string(analysis.neededAtLeast ? "at least " : "") +
                                         size + ": more than a binary macro file can hold.");
    }
    open.tooLarge = analysis.tooLarge;
}

json Server::range(const Document& document, const Token& token) const {
    return {{"start", position(document.positionAt(token.line, token.begin))},
            {"end", position(document.positionAt(token.line, token.end))}};
}

json Server::location(const std::string& uri, const Document& document, const Token& token) const {
    return {{"uri", uri}, {"range", range(document, token)}};
}

json Server::completion(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return json::array();
    const Document& document = open->document;
    const MacroText& macros = macrosOf(*open);
    const Position at = positionOf(params.at("position"));
    const std::size_t offset = document.offsetAt(at);
    const std::size_t line = static_cast<std::size_t>(
        std::min<long long>(at.line, static_cast<long long>(document.lineCount()) - 1));
    const std::string_view content = document.line(line);
    const std::size_t byte = std::min(offset - document.lineStart(line), content.size());

    const auto edit = [&](std::size_t from, const std::string_view name) {
        return json{{"range",
                     {{"start", position(document.positionAt(line, from))},
                      {"end", position(document.positionAt(line, byte))}}},
                    {"newText", name}};
    };
    json items = json::array();

    // The first token of a line, in column 1, is a key spec unless the line before continues.
    const bool continued = line > 0 && [&] {
        std::string_view before = document.line(line - 1);
        while (!before.empty() && isBlankByte(static_cast<unsigned char>(before.back())))
            before.remove_suffix(1);
        return !before.empty() && before.back() == '&';
    }();
    const std::string_view typed = content.substr(0, byte);
    const bool inKeySpec = !continued && !typed.empty() && typed[0] != '*' &&
                           std::none_of(typed.begin(), typed.end(), [](char c) {
                               return isBlankByte(static_cast<unsigned char>(c));
                           });
    if (inKeySpec || (byte == 0 && !continued)) {
        const std::size_t from =
            typed.rfind('_') == std::string_view::npos ? 0 : typed.rfind('_') + 1;
        const std::string_view prefix = typed.substr(from);
        for (const KeyInfo& key : keys()) {
            if (!lowerStartsWith(key.name, prefix)) continue;
            items.push_back({{"label", key.name},
                             {"kind", kCompletionConstant},
                             {"detail", "key code " + std::to_string(key.code)},
                             {"textEdit", edit(from, key.name)}});
        }
        return items;
    }

    if (byte > 0) {
        const long inside = macros.tokenAt(line, byte - 1);
        if (inside >= 0) {
            const Token& token = macros.tokens[static_cast<std::size_t>(inside)];
            if (token.kind == TokenKind::Comment) return items;
            if (token.kind == TokenKind::String && (token.unclosed || byte < token.end))
                return items;
        }
    }
    std::size_t from = byte;
    while (from > 0 && isWordByte(static_cast<unsigned char>(content[from - 1]))) --from;
    const std::string_view prefix = content.substr(from, byte - from);

    // After a jump, the next token other than a string or `&` names its label.
    long previous = macros.tokenBefore(line, from);
    while (previous >= 0) {
        const Token& token = macros.tokens[static_cast<std::size_t>(previous)];
        const bool ampersand = token.kind == TokenKind::Other &&
                               document.line(token.line).substr(token.begin, 1) == "&";
        if (token.kind != TokenKind::String && !ampersand) break;
        --previous;
    }
    if (previous >= 0) {
        const Token& token = macros.tokens[static_cast<std::size_t>(previous)];
        const std::string_view word =
            document.line(token.line).substr(token.begin, token.end - token.begin);
        const CommandInfo* command = token.kind == TokenKind::Command ? findCommand(word) : nullptr;
        if (command != nullptr && command->operand == Operand::Label && token.definition >= 0) {
            const Definition& definition =
                macros.definitions[static_cast<std::size_t>(token.definition)];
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
    }
    if (!prefix.empty() &&
        (prefix[0] == '#' || prefix[0] == '\\' || (prefix[0] >= '0' && prefix[0] <= '9')))
        return items;
    for (const CommandInfo& command : commands()) {
        if (!commandStartsWith(command.name, prefix)) continue;
        items.push_back({{"label", command.name},
                         {"kind", kCompletionFunction},
                         {"detail", commandDetail(command)},
                         {"textEdit", edit(from, command.name)}});
    }
    return items;
}

json Server::hover(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return nullptr;
    const Document& document = open->document;
    const MacroText& macros = macrosOf(*open);
    const Position at = positionOf(params.at("position"));
    if (at.line >= static_cast<long long>(document.lineCount())) return nullptr;
    const auto line = static_cast<std::size_t>(at.line);
    const std::size_t byte = document.offsetAt(at) - document.lineStart(line);
    long index = macros.tokenAt(line, byte);
    if (index < 0 && byte > 0) index = macros.tokenAt(line, byte - 1);
    if (index < 0) return nullptr;
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    const std::string_view text = document.line(line).substr(token.begin, token.end - token.begin);
    std::string value;
    switch (token.kind) {
        case TokenKind::KeySpec: {
            // The key name under the cursor: key names are joined by `_`.
            std::size_t start = 0;
            int names = 0;
            for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
                if (text[i] == '_') {
                    start = i + 1;
                    ++names;
                }
            }
            const std::size_t end = std::min(text.find('_', start), text.size());
            const std::string_view name = text.substr(start, end - start);
            value = keyDescription(name, keyName(name, names > 0));
            break;
        }
        case TokenKind::Command: {
            const CommandInfo* command = findCommand(text);
            value = "**" + std::string(command->name) + "**: command, " + commandDetail(*command);
            break;
        }
        case TokenKind::LabelDef:
        case TokenKind::LabelRef: {
            const std::string name = normalizeLabel(text);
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
        case TokenKind::Number: {
            const int count = leadingNumber(text);
            value =
                "repeat count " + std::to_string(count) + ": RepeatCmd, the count less one, Return";
            break;
        }
        case TokenKind::CharCode:
            value = "character code " + std::to_string(leadingNumber(text.substr(1))) +
                    ": InputCh and the character";
            break;
        default:
            return nullptr;
    }
    return {{"contents", {{"kind", "markdown"}, {"value", value}}},
            {"range", range(document, token)}};
}

json Server::definition(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return nullptr;
    const MacroText& macros = macrosOf(*open);
    const Document& document = open->document;
    const Position at = positionOf(params.at("position"));
    if (at.line >= static_cast<long long>(document.lineCount())) return nullptr;
    const auto line = static_cast<std::size_t>(at.line);
    const long index = macros.tokenAt(line, document.offsetAt(at) - document.lineStart(line));
    if (index < 0) return nullptr;
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    if ((token.kind != TokenKind::LabelDef && token.kind != TokenKind::LabelRef) ||
        token.definition < 0)
        return nullptr;
    const std::string name =
        normalizeLabel(document.line(line).substr(token.begin, token.end - token.begin));
    const std::string uri = params["textDocument"]["uri"].get<std::string>();
    for (const Label& label :
         macros.definitions[static_cast<std::size_t>(token.definition)].labels) {
        if (label.name == name) return location(uri, document, macros.tokens[label.tokenIndex]);
    }
    return nullptr;
}

json Server::references(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return json::array();
    const MacroText& macros = macrosOf(*open);
    const Document& document = open->document;
    const Position at = positionOf(params.at("position"));
    json result = json::array();
    if (at.line >= static_cast<long long>(document.lineCount())) return result;
    const auto line = static_cast<std::size_t>(at.line);
    const long index = macros.tokenAt(line, document.offsetAt(at) - document.lineStart(line));
    if (index < 0) return result;
    const Token& token = macros.tokens[static_cast<std::size_t>(index)];
    if ((token.kind != TokenKind::LabelDef && token.kind != TokenKind::LabelRef) ||
        token.definition < 0)
        return result;
    const std::string name =
        normalizeLabel(document.line(line).substr(token.begin, token.end - token.begin));
    const std::string uri = params["textDocument"]["uri"].get<std::string>();
    const Definition& scope = macros.definitions[static_cast<std::size_t>(token.definition)];
    const bool declarations =
        params.value("/context/includeDeclaration"_json_pointer, json(true)) == json(true);
    std::vector<std::size_t> found;
    if (declarations) {
        for (const Label& label : scope.labels)
            if (label.name == name) found.push_back(label.tokenIndex);
    }
    for (const Label& label : scope.references)
        if (label.name == name) found.push_back(label.tokenIndex);
    std::sort(found.begin(), found.end());
    for (std::size_t i : found) result.push_back(location(uri, document, macros.tokens[i]));
    return result;
}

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
            std::string_view name =
                document.line(token.line).substr(token.begin, token.end - token.begin);
            if (name.size() > 1) name.remove_suffix(1);
            children.push_back({{"name", name},
                                {"kind", kSymbolConstant},
                                {"range", range(document, token)},
                                {"selectionRange", range(document, token)}});
        }
        const std::string_view name =
            document.line(key.line).substr(key.begin, key.end - key.begin);
        const Position end =
            document.positionAt(definition.lastLine, document.line(definition.lastLine).size());
        result.push_back(
            {{"name", name},
             {"detail", "macro"},
             {"kind", kSymbolFunction},
             {"range",
              {{"start", position(document.positionAt(key.line, 0))}, {"end", position(end)}}},
             {"selectionRange", range(document, key)},
             {"children", std::move(children)}});
    }
    return result;
}

json Server::formatting(const json& params) {
    OpenDocument* open = find(params);
    if (open == nullptr) return json::array();
    const Document& document = open->document;
    const FormatResult result = formatDocument(document, macrosOf(*open), layout_, compile_);
    if (!result.formatted) {
        showMessage(kMessageWarning, result.refusal);
        return json::array();
    }
    if (result.keptAsWritten > 0)
        send_({{"jsonrpc", "2.0"},
               {"method", "window/logMessage"},
               {"params",
                {{"type", kMessageInfo},
                 {"message",
                  std::to_string(result.keptAsWritten) +
                      " macro(s) kept as written: comments, empty lines or warnings inside."}}}});
    if (result.text == document.text()) return json::array();
    const std::size_t last = document.lineCount() - 1;
    const Position end = document.positionAt(last, document.line(last).size());
    json edit = {{"range", {{"start", position({0, 0})}, {"end", position(end)}}},
                 {"newText", result.text}};
    (void)kMessageError;
    return json::array({edit});
}

}  // namespace olvx::lsp
