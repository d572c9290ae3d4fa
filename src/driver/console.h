// The console: all of the program's text goes to standard output, answers to
// prompts come from standard input.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "fileio/platform.h"

namespace olvx {

/// The longest answer kept from a line typed at a prompt.
inline constexpr std::size_t kMaxAnswerLength = 64;

class Console {
  public:
    explicit Console(ConsoleStreams& platform) : platform_(platform) {}
    ~Console() { flush(); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void putChar(char c) {
        if (outLength_ == out_.size()) flush();
        out_[outLength_++] = c;
        lastByte_ = c;
    }
    void putText(std::string_view text);
    /// A line break is CR LF on every host.
    void newLine() { putText("\r\n"); }
    void putLine(std::string_view text) {
        putText(text);
        newLine();
    }
    /// Reads one answer: what was written so far is shown first, at most 64 characters of the
    /// line are kept (the rest is read and dropped), the end of the input is an empty answer,
    /// and the answer ends at its first NUL byte. A line break follows on the console.
    std::string getLine();
    /// Hands everything written so far to standard output (or standard error).
    void flush();
    /// From here on the console's text goes to standard error, as when standard output carries
    /// a file's data. Text not yet flushed goes there too.
    void useStandardError() { toStandardError_ = true; }
    bool onStandardError() const { return toStandardError_; }
    /// Some of the console's text could not be written (standard output full or closed).
    bool writeFailed() const { return writeFailed_; }
    /// The console's last line holds text that no line break has ended yet.
    bool lineOpen() const { return lastByte_ != '\n' && lastByte_ != '\0'; }
    /// Another writer ended the line on the console's stream.
    void lineEndedElsewhere() { lastByte_ = '\n'; }

  private:
    /// The next byte of standard input, or -1 at its end.
    int nextInputByte();

    ConsoleStreams& platform_;
    std::array<char, 4096> out_{};
    std::size_t outLength_ = 0;
    std::array<char, 512> in_{};
    std::size_t inPosition_ = 0;
    std::size_t inLength_ = 0;
    bool inputEnded_ = false;
    bool toStandardError_ = false;
    bool writeFailed_ = false;
    char lastByte_ = '\0';  ///< nothing written yet
};

}  // namespace olvx
