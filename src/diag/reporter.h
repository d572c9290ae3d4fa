// The one reporter of warnings and errors: it counts them, applies the warning
// limit, keeps the exit code and the run-is-good flag, and hands every message
// with its place to a sink, which decides how it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diag/message_text.h"
#include "olvx/defaults.h"
#include "olvx/diagnostic_code.h"

namespace olvx {

enum class MessageKind : std::uint8_t { Warning = 1, Error = 2 };

/// A place in a text: line and column from 1; both 0 where a message has no place.
struct Position {
    std::uint16_t line = 0;
    std::uint16_t column = 0;
};

/// One message as the reporter passes it on.
struct Message {
    MessageKind kind = MessageKind::Warning;
    std::string_view prefix;  ///< the first word of every message ("OLVX")
    std::string_view text;
    Position at;
    /// What the message is about.
    DiagnosticCode code = DiagnosticCode::Other;
    /// The column just past the token the message is about, on the line of `at`; 0 when it is
    /// about no one token.
    std::uint16_t endColumn = 0;
};

/// Where the reporter's messages go: the program's console, or a list a library call returns.
class DiagnosticSink {
  public:
    virtual ~DiagnosticSink() = default;
    /// One message that passed the warning limit.
    virtual void report(const Message& message) = 0;
    /// One step of a long job done (a definition compiled, a macro written).
    virtual void progress() {}
    /// A remark about the input that is neither a warning nor an error (the console of the
    /// editor's form shows none): it counts for nothing and changes no exit code.
    virtual void note(std::string_view /*text*/, Position /*at*/) {}
};

/// Hands the console form of `message` to `put` piece by piece: CR LF, the prefix, " Warning"
/// or " Error", " (line,column)" unless both are 0, ":  " and the text (each byte of it below
/// 32, and 127, as '?'), and a BEL after an error. The line is left open.
template <typename Put>
void writeMessageForm(const Message& message, Put&& put) {
    put(std::string_view("\r\n"));
    put(message.prefix);
    put(std::string_view(message.kind == MessageKind::Warning ? " Warning" : " Error"));
    if (message.at.line != 0 || message.at.column != 0) {
        FixedText<16> place;
        place.append(" (");
        place.appendNumber(message.at.line);
        place.append(',');
        place.appendNumber(message.at.column);
        place.append(')');
        put(place.view());
    }
    put(std::string_view(":  "));
    // What the text echoes of the input (a key name, a token) never reaches the console as a
    // control character: each byte below 32, and 127, is shown as '?'.
    std::string_view text = message.text;
    while (!text.empty()) {
        std::size_t clean = 0;
        while (clean < text.size() && static_cast<unsigned char>(text[clean]) >= 32 &&
               text[clean] != 127)
            ++clean;
        if (clean > 0) put(text.substr(0, clean));
        if (clean == text.size()) break;
        put(std::string_view("?"));
        text.remove_prefix(clean + 1);
    }
    if (message.kind == MessageKind::Error) put(std::string_view("\a"));
}

class Reporter {
  public:
    explicit Reporter(DiagnosticSink& sink) : sink_(&sink) {}

    /// Reports a message at `at`. A warning past the limit is dropped; the one that passes it
    /// is followed by the error "Too many errors.  Cancelling!". An error sets the exit code to
    /// 1 and clears the run-is-good flag. Returns `kind`.
    MessageKind report(MessageKind kind, std::string_view text, Position at = {},
                       DiagnosticCode code = DiagnosticCode::Other, std::uint16_t endColumn = 0);
    void warning(std::string_view text, Position at) {
        if (showsWarning()) report(MessageKind::Warning, text, at);
    }
    void error(std::string_view text, Position at = {}) { report(MessageKind::Error, text, at); }
    /// The same, with the message's code and, for a message about one token, the column just
    /// past it.
    void warning(DiagnosticCode code, std::string_view text, Position at,
                 std::uint16_t endColumn = 0) {
        // A warning past the limit is dropped here, where the test costs no call.
        if (showsWarning()) report(MessageKind::Warning, text, at, code, endColumn);
    }
    void error(DiagnosticCode code, std::string_view text, Position at = {},
               std::uint16_t endColumn = 0) {
        report(MessageKind::Error, text, at, code, endColumn);
    }

    /// A failure that ends the run: reported as an error unless the run has already stopped,
    /// so that one failure is told once; the run stops either way.
    void failure(std::string_view text) { failure(DiagnosticCode::Other, text); }
    void failure(DiagnosticCode code, std::string_view text) {
        if (runIsGood_) error(code, text);
        runIsGood_ = false;
    }

    /// Stops the run without a message (a question left unanswered).
    void stopRun() { runIsGood_ = false; }
    void progress() { sink_->progress(); }
    /// Passes a remark to the sink (see DiagnosticSink::note); nothing is counted.
    void note(std::string_view text, Position at) { sink_->note(text, at); }

    bool runIsGood() const { return runIsGood_; }
    /// Whether a warning reported now would be shown and counted. When it would not, reporting
    /// it does nothing at all, so that a caller may leave its text unbuilt.
    bool showsWarning() const { return warningCount_ <= warningLimit_; }
    std::uint16_t exitCode() const { return exitCode_; }
    std::int16_t warningCount() const { return warningCount_; }

    /// Warnings beyond this many cancel the run; a negative limit shows none of them.
    void setWarningLimit(std::int16_t limit) { warningLimit_ = limit; }
    std::int16_t warningLimit() const { return warningLimit_; }
    /// Sets the first word of every message; a name longer than 16 characters is not taken.
    void setPrefix(std::string_view name);
    std::string_view prefix() const { return prefix_; }
    void setSink(DiagnosticSink& sink) { sink_ = &sink; }
    /// Whether an error stops the run (it does unless told otherwise); a reading that goes on
    /// past errors, as the token scanner's does, turns this off. failure() stops it always.
    void setErrorsStopRun(bool stop) { errorsStopRun_ = stop; }

  private:
    DiagnosticSink* sink_;
    std::string prefix_;
    std::int16_t warningLimit_ = kDefaultWarningLimit;
    std::int16_t warningCount_ = 0;
    std::uint16_t exitCode_ = 0;
    bool runIsGood_ = true;
    bool errorsStopRun_ = true;
};

}  // namespace olvx
