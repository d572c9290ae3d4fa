// The one 4096-byte buffered stream through which the text macro file is written
// piece by piece.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fileio/file_ops.h"
#include "fileio/io_status.h"

namespace olvx {

inline constexpr std::uint16_t kStreamBufferSize = 4096;

class BufferedStream {
  public:
    explicit BufferedStream(FileSystem& platform) : platform_(platform) {}

    /// Ties the stream to an open file for writing, with an empty buffer.
    void beginWriting(FileHandle& file);
    /// Collects the text, flushing first when it would fill the buffer. On a failure of that
    /// flush (see flushOutput) the text is not stored.
    IoResult writeText(std::string_view text);
    IoResult writeChar(char c) { return writeText(std::string_view(&c, 1)); }
    /// Writes CR LF.
    IoResult writeNewline() { return writeText("\r\n"); }
    /// Writes out what the buffer holds: IoOk, or IoWriteFailed or IoShortWrite with the host's
    /// error (0 when it told none). After a failure the buffer keeps its bytes.
    IoResult flushOutput();

  private:
    IoResult writeOut(std::span<const std::uint8_t> bytes);

    FileSystem& platform_;
    FileHandle* file_ = nullptr;
    std::array<std::uint8_t, kStreamBufferSize> buffer_{};
    std::uint16_t position_ = 0;
};

}  // namespace olvx
