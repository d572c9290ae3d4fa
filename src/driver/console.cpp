// Console output collected in a buffer, and line input from standard input.
#include "driver/console.h"

#include <algorithm>
#include <cstring>

namespace olvx {

void Console::putText(std::string_view text) {
    while (!text.empty()) {
        if (outLength_ == out_.size()) flush();
        std::size_t n = std::min(text.size(), out_.size() - outLength_);
        std::memcpy(out_.data() + outLength_, text.data(), n);
        outLength_ += n;
        lastByte_ = text[n - 1];
        text.remove_prefix(n);
    }
}

void Console::flush() {
    if (outLength_ == 0) return;
    std::span<const char> bytes(out_.data(), outLength_);
    const bool written =
        toStandardError_ ? platform_.writeStandardError(bytes) : platform_.writeConsole(bytes);
    if (!written) writeFailed_ = true;
    outLength_ = 0;
}

int Console::nextInputByte() {
    if (inPosition_ == inLength_) {
        if (inputEnded_) return -1;
        long n = platform_.readConsole(in_);
        if (n <= 0) {
            inputEnded_ = true;
            return -1;
        }
        inLength_ = static_cast<std::size_t>(n);
        inPosition_ = 0;
    }
    return static_cast<unsigned char>(in_[inPosition_++]);
}

std::string Console::getLine() {
    flush();
    std::string answer;
    for (int c = nextInputByte(); c >= 0 && c != '\n'; c = nextInputByte()) {
        if (answer.size() < kMaxAnswerLength) answer.push_back(static_cast<char>(c));
    }
    // A line typed on a host with CR LF line ends keeps no CR.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    // The answer ends at a NUL byte: no name or letter holds one.
    answer.resize(std::min(answer.size(), answer.find('\0')));
    newLine();
    return answer;
}

}  // namespace olvx
