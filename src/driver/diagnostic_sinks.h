// The reporter's sinks: messages on the console in their console form, or, for the long
// options, as gnu or JSON lines on standard error.
#pragma once

#include <string>

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/long_options.h"
#include "fileio/platform.h"

namespace olvx {

/// Shows the reporter's messages on the console in their console form, and a dot for each
/// progress step.
class ConsoleSink : public DiagnosticSink {
  public:
    explicit ConsoleSink(Console& console) : console_(console) {}
    void report(const Message& message) override {
        writeMessageForm(message, [this](std::string_view piece) { console_.putText(piece); });
    }
    void progress() override {
        if (dots) console_.putChar('.');
    }
    /// Progress dots are shown (--quiet clears it).
    bool dots = true;

  private:
    Console& console_;
};

/// Writes every message as one line on standard error, in the form of `format` (Gnu or Json),
/// naming the file `file` (read when a message comes); progress dots stay on the console.
class LineDiagnosticSink : public DiagnosticSink {
  public:
    LineDiagnosticSink(Console& console, ConsoleStreams& platform, DiagnosticsFormat format,
                       const std::string& file, bool dots)
        : console_(console), platform_(platform), format_(format), file_(file), dots_(dots) {}
    void report(const Message& message) override;
    void progress() override {
        if (dots_) console_.putChar('.');
    }

  private:
    Console& console_;
    ConsoleStreams& platform_;
    DiagnosticsFormat format_;
    const std::string& file_;
    bool dots_;
};

}  // namespace olvx
