// The buffered stream: whole 4096-byte blocks out to the text macro file.
#include "fileio/buffered_stream.h"

#include <cerrno>
#include <cstring>

namespace olvx {

// Keeps only a pointer, so the handle must outlive the writing. Bytes still held for an earlier
// file are dropped, not flushed.
void BufferedStream::beginWriting(FileHandle& file) {
    file_ = &file;
    position_ = 0;
}

IoResult BufferedStream::writeOut(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    const int error = file_ == nullptr ? EBADF : writeFileBlock(platform_, *file_, bytes, done);
    if (error != 0) return {IoWriteFailed, error};
    // No host error comes with a short write, hence the 0.
    if (done < bytes.size()) return {IoShortWrite, 0};
    return {};
}

IoResult BufferedStream::writeText(std::string_view text) {
    // A sum of exactly 4096 flushes too: 4000 held bytes and 96 new ones write the 4000 first. The
    // buffer therefore never holds more than 4095 bytes.
    if (position_ + text.size() >= buffer_.size()) {
        IoResult flushed = flushOutput();
        if (flushed.failed()) return flushed;
        if (text.size() >= buffer_.size()) {
            // Longer than the buffer can ever hold: straight to the file.
            return writeOut(
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        }
    }
    std::memcpy(buffer_.data() + position_, text.data(), text.size());
    position_ = static_cast<std::uint16_t>(position_ + text.size());
    return {};
}

IoResult BufferedStream::flushOutput() {
    if (position_ == 0) return {};
    IoResult result = writeOut(std::span(buffer_.data(), position_));
    // Reset only on success, so a failed flush leaves the position as it was.
    if (!result.failed()) position_ = 0;
    return result;
}

}  // namespace olvx
