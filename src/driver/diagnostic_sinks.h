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
        if (!endedLines) {
            writeMessageForm(message, [this](std::string_view piece) { console_.putText(piece); });
            return;
        }
        // Each message a line of its own: the line break that the form puts first ends the
        // message instead, unless something else left the console's line open.
        bool first = true;
        writeMessageForm(message, [this, &first](std::string_view piece) {
            if (!first || console_.lineOpen()) console_.putText(piece);
            first = false;
        });
        console_.newLine();
    }
    void progress() override {
        if (dots) console_.putChar('.');
    }
    /// Progress dots are shown (--quiet clears it).
    bool dots = true;
    /// Every message ends its line and none begins with an empty one (--quiet sets it).
    bool endedLines = false;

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
    /// "FILE:LINE:COLUMN: note: TEXT" (or the JSON object of severity "note").
    void note(std::string_view text, Position at) override;
    /// The name that messages give standard input ("-") instead; empty: "-".
    void setStandardInputName(std::string_view name) { standardInputName_ = name; }
    /// Messages without a place name `file` ("FILE: error: TEXT"), as in a batch; read when a
    /// message comes.
    void nameFileAlways(const std::string& file) { placelessFile_ = &file; }

  private:
    void write(const Message& message, bool isNote);

    Console& console_;
    ConsoleStreams& platform_;
    DiagnosticsFormat format_;
    const std::string& file_;
    bool dots_;
    std::string standardInputName_;
    const std::string* placelessFile_ = nullptr;
};

}  // namespace olvx
