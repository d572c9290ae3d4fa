// The language server: answers the protocol's requests about text macro files and publishes
// the compiler's diagnostics. It reads and writes JSON values; the framing is the caller's.
#pragma once

#include <olvx/olvx.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "document.h"
#include "formatting.h"
#include "macro_text.h"

namespace olvx::lsp {

using nlohmann::json;

/// The protocol's error codes.
enum ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
};

class Server {
  public:
    using Sender = std::function<void(const json&)>;

    explicit Server(Sender send);

    /// Handles one message body as it came off the wire; never throws.
    void handleMessage(std::string_view body);
    /// Answers bytes that held no usable message.
    void rejectFrame(const std::string& reason);
    /// Publishes the diagnostics of every document changed since the last call. The caller
    /// calls it when no further message is waiting, so that a burst of changes compiles once.
    void idle();

    bool exited() const { return exited_; }
    /// 0 after shutdown then exit, 1 after exit without shutdown.
    int exitCode() const { return shutdown_ ? 0 : 1; }

  private:
    struct OpenDocument {
        Document document;
        long long version = 0;
        bool changed = true;
        bool scanned = false;
        MacroText macros;
        bool analyzed = false;  ///< `diagnostics` are those of the text as it is
        std::vector<PlacedDiagnostic> diagnostics;
        bool tooLargeNow = false;
        std::size_t neededSize = 0;
        bool neededAtLeast = false;
        bool tooLarge = false;  ///< as last said to the user
    };

    void dispatch(const json& message);
    json call(const std::string& method, const json& params);
    void notify(const std::string& method, const json& params);
    void respond(const json& id, json result);
    void respondError(const json& id, int code, const std::string& message);
    void showMessage(int type, const std::string& text);

    json initialize(const json& params);
    void applySettings(const json& settings);
    void didOpen(const json& params);
    void didChange(const json& params);
    void didClose(const json& params);
    json completion(const json& params);
    json hover(const json& params);
    json definition(const json& params);
    json references(const json& params);
    json documentSymbol(const json& params);
    json formatting(const json& params, bool ranged);
    json semanticTokens(const json& params);
    json codeAction(const json& params);
    void publish(const std::string& uri, OpenDocument& open);
    void warnIfBinary(const std::string& uri, const std::string& text);
    const std::vector<PlacedDiagnostic>& analysisOf(OpenDocument& open);
    json diagnosticJson(const PlacedDiagnostic& d) const;
    /// The label token at the request's position, or nullptr.
    const Token* labelTokenAt(const json& params, OpenDocument& open);

    OpenDocument* find(const json& params);
    const MacroText& macrosOf(OpenDocument& open);
    json range(const Document& document, const Token& token) const;
    json location(const std::string& uri, const Document& document, const Token& token) const;

    Sender send_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    Layout layout_;
    CompileOptions compile_;
    std::map<std::string, OpenDocument> documents_;
};

}  // namespace olvx::lsp
