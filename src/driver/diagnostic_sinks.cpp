// Messages as lines on standard error.
#include "driver/diagnostic_sinks.h"

#include "driver/diagnostic_lines.h"

namespace olvx {

void LineDiagnosticSink::report(const Message& message) {
    DiagnosticLine line{file_, message.kind == MessageKind::Error, message.at.line,
                        message.at.column, message.text};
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
