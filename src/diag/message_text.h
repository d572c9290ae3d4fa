// A short text put together in a fixed buffer: a message that quotes a name or
// a token, a label, a number. Nothing is allocated, so warnings on the reading
// and writing paths cost no heap.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace olvx {

template <std::size_t Capacity>
class FixedText {
  public:
    FixedText() = default;
    FixedText(std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) append(piece);
    }

    /// Adds `piece`; what does not fit is cut off.
    void append(std::string_view piece) {
        std::size_t n = std::min(piece.size(), Capacity - length_);
        std::copy_n(piece.data(), n, text_.data() + length_);
        length_ += n;
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    /// Adds the number in decimal, without leading zeros.
    void appendNumber(unsigned value) {
        std::array<char, 10> digits;
        auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc{})
            append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }

    std::string_view view() const { return std::string_view(text_.data(), length_); }

  private:
    // Only the first length_ characters are ever read.
    std::array<char, Capacity> text_;
    std::size_t length_ = 0;
};

/// The messages about a failed file operation and about memory, which more than one layer
/// reports; the host's reason may follow the first two in parentheses.
inline constexpr std::string_view kReadFailedMessage = "Error reading input file";
inline constexpr std::string_view kWriteFailedMessage = "Error writing output file";
inline constexpr std::string_view kOutOfMemoryMessage = "Not enough memory.";

/// Room for the longest token, a whole line, with the words around it.
using MessageText = FixedText<1100>;

}  // namespace olvx
