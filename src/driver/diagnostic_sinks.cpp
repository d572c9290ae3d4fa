// Messages as lines on standard error.
#include "driver/diagnostic_sinks.h"

#include "driver/diagnostic_lines.h"
#include "olvx/olvx.h"

namespace olvx {
namespace {

/// The name a message about an unknown name echoes between '<' and '>'.
std::string_view echoedName(std::string_view text) {
    const std::size_t open = text.find('<');
    const std::size_t close = text.rfind('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    return text.substr(open + 1, close - open - 1);
}

/// "did you mean 'Return'?" for a name that no table holds, when one of its entries is near.
std::string hintFor(const Message& message) {
    std::string_view meant;
    if (message.code == DiagnosticCode::UnknownKey) {
        if (const KeyInfo* key = nearestKey(echoedName(message.text))) meant = key->name;
    } else if (message.code == DiagnosticCode::UnknownCommand) {
        if (const CommandInfo* command = nearestCommand(echoedName(message.text)))
            meant = command->name;
    }
    if (meant.empty()) return {};
    return "did you mean '" + std::string(meant) + "'?";
}

}  // namespace

void LineDiagnosticSink::note(std::string_view text, Position at) {
    Message message;
    message.kind = MessageKind::Warning;
    message.text = text;
    message.at = at;
    write(message, true);
}

void LineDiagnosticSink::report(const Message& message) {
    write(message, false);
}

void LineDiagnosticSink::write(const Message& message, bool isNote) {
    const bool placed = message.at.line != 0 || message.at.column != 0;
    std::string_view file = file_;
    if (!placed && placelessFile_ != nullptr) file = *placelessFile_;
    if (file == "-" && !standardInputName_.empty()) file = standardInputName_;
    DiagnosticLine line{file, message.kind == MessageKind::Error, message.at.line,
                        message.at.column, message.text};
    line.fileWithoutPosition = placelessFile_ != nullptr;
    line.note = isNote;
    if (!isNote) {
        line.code = diagnosticCodeName(message.code);
        line.endColumn = message.endColumn;
    }
    const std::string hint = hintFor(message);
    line.hint = hint;
    // What the console wrote so far comes first; where both reach one file, a line the console
    // left open (progress dots) is ended, so that every message begins a line.
    console_.flush();
    const bool shared = console_.onStandardError() || platform_.outputIsErrorStream();
    std::string text = shared && console_.lineOpen() ? "\n" : "";
    text += format_ == DiagnosticsFormat::Json ? jsonDiagnosticLine(line) : gnuDiagnosticLine(line);
    platform_.writeStandardError(text);
    if (shared) console_.lineEndedElsewhere();
}

}  // namespace olvx
