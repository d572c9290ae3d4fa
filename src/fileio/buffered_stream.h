// The one 4096-byte buffered stream through which the text macro file is read
// byte by byte or written piece by piece.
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
    /// The stream leaves the result of every refill and flush in `ioStatus`.
    BufferedStream(FileSystem& platform, IoStatus& ioStatus)
        : platform_(platform), ioStatus_(ioStatus) {}

    /// Ties the stream to an open file for reading; the first readByte refills.
    void beginReading(FileHandle& file);
    /// The next byte as 0 to 255, or IoEndOfFile, or IoReadFailed (a later call reads again).
    int readByte() {
        if (position_ < count_) return buffer_[position_++];
        return refill();
    }

    /// Ties the stream to an open file for writing, with an empty buffer.
    void beginWriting(FileHandle& file);
    /// Collects the text, flushing first when it would fill the buffer. Returns 0 or the
    /// failure code of that flush, in which case the text is not stored.
    int writeText(std::string_view text);
    int writeChar(char c) { return writeText(std::string_view(&c, 1)); }
    /// Writes CR LF on every host: the text macro file has CR LF line ends.
    int writeNewline() { return writeText("\r\n"); }
    /// Writes out what the buffer holds: 0, IoWriteFailed or IoShortWrite. After a failure the
    /// buffer keeps its bytes.
    int flushOutput();

    /// The host error of the last failed refill, or of the last failed flush (0 when the host
    /// told none): the reason shown with IoReadFailed, IoWriteFailed and IoShortWrite.
    int readError() const { return readError_; }
    int writeError() const { return writeError_; }

  private:
    int refill();

    FileSystem& platform_;
    IoStatus& ioStatus_;
    FileHandle* file_ = nullptr;
    std::array<std::uint8_t, kStreamBufferSize> buffer_{};
    std::uint16_t position_ = 0;
    std::uint16_t count_ = 0;
    bool endOfFile_ = false;
    int readError_ = 0;
    int writeError_ = 0;
};

}  // namespace olvx
