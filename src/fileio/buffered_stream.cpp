// The buffered stream: whole 4096-byte blocks in and out of the text macro file.
#include "fileio/buffered_stream.h"

#include <cerrno>
#include <cstring>

namespace olvx {

void BufferedStream::beginReading(FileHandle& file) {
    file_ = &file;
    position_ = 0;
    count_ = 0;
    endOfFile_ = false;
}

int BufferedStream::refill() {
    if (endOfFile_ || file_ == nullptr) {
        ioStatus_ = IoEndOfFile;
        return IoEndOfFile;
    }
    std::size_t done = 0;
    readError_ = readFileBlock(platform_, *file_, buffer_, done);
    if (readError_ != 0) {
        ioStatus_ = IoReadFailed;
        return IoReadFailed;
    }
    if (done < buffer_.size()) endOfFile_ = true;
    if (done == 0) {
        count_ = 0;
        position_ = 0;
        ioStatus_ = IoEndOfFile;
        return IoEndOfFile;
    }
    count_ = static_cast<std::uint16_t>(done);
    position_ = 1;
    ioStatus_ = IoOk;
    return buffer_[0];
}

void BufferedStream::beginWriting(FileHandle& file) {
    file_ = &file;
    position_ = 0;
    count_ = 0;
    endOfFile_ = false;
}

int BufferedStream::writeText(std::string_view text) {
    if (position_ + text.size() >= buffer_.size()) {
        int status = flushOutput();
        if (status != 0) return status;
        if (text.size() >= buffer_.size()) {
            // Longer than the buffer can ever hold: straight to the file.
            std::size_t done = 0;
            auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            writeError_ = file_ == nullptr ? EBADF : writeFileBlock(platform_, *file_, bytes, done);
            if (writeError_ != 0) {
                ioStatus_ = IoWriteFailed;
                return IoWriteFailed;
            }
            ioStatus_ = done < bytes.size() ? IoShortWrite : IoOk;
            return ioStatus_;
        }
    }
    std::memcpy(buffer_.data() + position_, text.data(), text.size());
    position_ = static_cast<std::uint16_t>(position_ + text.size());
    ioStatus_ = IoOk;
    return 0;
}

int BufferedStream::flushOutput() {
    if (position_ == 0) {
        ioStatus_ = IoOk;
        return 0;
    }
    std::size_t done = 0;
    writeError_ = file_ == nullptr ? EBADF
                                   : writeFileBlock(platform_, *file_,
                                                    std::span(buffer_.data(), position_), done);
    if (writeError_ != 0) {
        ioStatus_ = IoWriteFailed;
        return IoWriteFailed;
    }
    if (done < position_) {
        ioStatus_ = IoShortWrite;
        return IoShortWrite;
    }
    position_ = 0;
    ioStatus_ = IoOk;
    return 0;
}

}  // namespace olvx
