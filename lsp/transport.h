// The protocol's framing: each message is a header block with its Content-Length, an empty
// line, and that many bytes of JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace olvx::lsp {

/// Cuts messages out of the bytes of a stream as they arrive.
class FrameReader {
  public:
    enum class Status { Message, Error, NeedMore };

    /// The longest header block and the largest body accepted.
    static constexpr std::size_t kMaxHeaderBytes = 8192;
    static constexpr std::size_t kMaxContentLength = 256u << 20;

    void feed(std::string_view bytes);

    /// Takes the next whole message into `body`. Error means the bytes held no usable header
    /// (`error` says why); those bytes are dropped and reading goes on after them.
    Status next(std::string& body, std::string& error);

    /// True while bytes are held that may make up a further message.
    bool holdsBytes() const { return !buffer_.empty(); }

  private:
    std::string buffer_;
    std::size_t skip_ = 0;  // bytes of a refused body still to come and be dropped
};

/// `body` with its header, ready to write.
std::string frameMessage(std::string_view body);

}  // namespace olvx::lsp
