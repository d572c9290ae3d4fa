// A message that quotes a name or a token, put together in a fixed buffer so
// that a warning on the reading path allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace olvx {

class MessageText {
  public:
    /// Room for the longest token, a whole line, with the words around it.
    static constexpr std::size_t kCapacity = 1100;

    MessageText(std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) append(piece);
    }

    /// Adds `piece`; what does not fit is cut off.
    void append(std::string_view piece) {
        std::size_t n = std::min(piece.size(), kCapacity - length_);
        std::copy_n(piece.data(), n, text_.data() + length_);
        length_ += n;
    }

    std::string_view view() const { return std::string_view(text_.data(), length_); }

  private:
    std::array<char, kCapacity> text_{};
    std::size_t length_ = 0;
};

}  // namespace olvx
