// Content-Length framing of the protocol's messages.
#include "transport.h"

#include <algorithm>

namespace olvx::lsp {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A '\r' is stripped only at the back: lines are cut at '\n', so that is where the one of a CR LF
// pair is left.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/// The Content-Length of a header block, or false with the reason.
bool contentLength(std::string_view header, std::size_t& length, std::string& error) {
    bool found = false;
    while (!header.empty()) {
        std::size_t end = header.find('\n');
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = trim(header.substr(0, end));
        // The last line has no '\n', so end + 1 would be one past the block: with 10 bytes left,
        // end is 10 and the cut must stay at 10.
        header.remove_prefix(std::min(end + 1, header.size()));
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            error = "Malformed header line.";
            return false;
        }
        // Other fields are passed over, but only after the colon check, so a malformed line
        // anywhere before a failure refuses the block.
        if (!equalsNoCase(trim(line.substr(0, colon)), "Content-Length")) continue;
        const std::string_view value = trim(line.substr(colon + 1));
        // The digit test rejects signs as well, and twelve digits at most keep the value far below
        // what would make stoull throw; the real size limit is applied in next().
        if (value.empty() || value.size() > 12 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            error = "Content-Length is not a number.";
            return false;
        }
        // A repeated field overwrites the earlier value, so the last one counts.
        length = std::stoull(std::string(value));
        found = true;
    }
    if (!found) error = "Header without Content-Length.";
    return found;
}

}  // namespace

// Bytes owed to a refused body are taken off the front before anything is stored: with skip_ at 4,
// "xxxxCont" adds only "Cont" to the buffer.
void FrameReader::feed(std::string_view bytes) {
    if (skip_ > 0) {
        const std::size_t dropped = std::min(skip_, bytes.size());
        skip_ -= dropped;
        bytes.remove_prefix(dropped);
    }
    buffer_.append(bytes);
}

// A header stays in the buffer until its whole body is there, so it is parsed again on each call
// that ends in NeedMore. Callers repeat the call until NeedMore, since one feed can complete
// several messages.
FrameReader::Status FrameReader::next(std::string& body, std::string& error) {
    // While skip_ is above zero the buffer is empty: the refusal below used up all of it, and
    // feed() stores nothing until the debt is paid.
    if (skip_ > 0) return Status::NeedMore;
    const std::size_t headerEnd = buffer_.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        if (buffer_.size() > kMaxHeaderBytes) {
            buffer_.clear();
            error = "Header block too long.";
            return Status::Error;
        }
        return Status::NeedMore;
    }
    // Here the end of the block is known, so only the block goes and the bytes after it are kept.
    if (headerEnd > kMaxHeaderBytes) {
        buffer_.erase(0, headerEnd + 4);
        error = "Header block too long.";
        return Status::Error;
    }
    std::size_t length = 0;
    // Without a usable length the extent of the body is unknown, so whatever follows the empty
    // line is read as the next header.
    if (!contentLength(std::string_view(buffer_).substr(0, headerEnd), length, error)) {
        buffer_.erase(0, headerEnd + 4);
        return Status::Error;
    }
    if (length > kMaxContentLength) {
        buffer_.erase(0, headerEnd + 4);
        // The part of the body already held is erased now and the rest is left to feed(), so a
        // refused body is never collected: of 300 million bytes with 1000 held, skip_ becomes
        // 299,999,000.
        const std::size_t dropped = std::min(length, buffer_.size());
        buffer_.erase(0, dropped);
        skip_ = length - dropped;
        error = "Message too large.";
        return Status::Error;
    }
    if (buffer_.size() - (headerEnd + 4) < length) return Status::NeedMore;
    body.assign(buffer_, headerEnd + 4, length);
    buffer_.erase(0, headerEnd + 4 + length);
    return Status::Message;
}

std::string frameMessage(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace olvx::lsp
