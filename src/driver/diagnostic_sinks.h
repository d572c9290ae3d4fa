// The reporter's sinks for the long options: messages as gnu or JSON lines on standard error.
#pragma once

#include <string>

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/long_options.h"
#include "fileio/platform.h"

namespace olvx {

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
