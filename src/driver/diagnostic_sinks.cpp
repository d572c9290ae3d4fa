// Messages as lines on standard error.
#include "driver/diagnostic_sinks.h"

#include "driver/diagnostic_lines.h"

namespace olvx {

void LineDiagnosticSink::report(const Message& message) {
    DiagnosticLine line{file_, message.kind == MessageKind::Error, message.at.line,
                        message.at.column, message.text};
    std::string text =
        format_ == DiagnosticsFormat::Json ? jsonDiagnosticLine(line) : gnuDiagnosticLine(line);
    // What the console wrote so far comes first; where both reach one file, a line the console
    // left open (progress dots) is ended, so that every message begins a line.
    console_.flush();
    if (console_.lineOpen() && (console_.onStandardError() || platform_.outputIsErrorStream()))
        text.insert(0, "\n");
    platform_.writeStandardError(text);
    if (console_.onStandardError() || platform_.outputIsErrorStream())
        console_.lineEndedElsewhere();
}

}  // namespace olvx
