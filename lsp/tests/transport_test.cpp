// Framing: whole, split and broken messages on the wire.
#include "transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvx::lsp {
namespace {

/// Everything the reader makes of `chunks`, fed one after another: bodies as they are, errors
/// as "!" and the reason.
std::vector<std::string> readAll(const std::vector<std::string>& chunks) {
    // One reader serves all the chunks, so a header or body cut off at the end of one chunk is
    // completed by the next.
    FrameReader reader;
    std::vector<std::string> out;
    for (const std::string& chunk : chunks) {
        reader.feed(chunk);
        std::string body;
        std::string error;
        // A chunk may finish several messages or none, so the reader is drained until it asks for
        // more; an error is recorded like a message and does not end the loop.
        for (;;) {
            const auto status = reader.next(body, error);
            if (status == FrameReader::Status::NeedMore) break;
            out.push_back(status == FrameReader::Status::Message ? body : "!" + error);
        }
    }
    return out;
}

TEST(FrameReader, CutsMessagesHoweverTheBytesArrive) {
    const std::string two = frameMessage("{\"a\":1}") + frameMessage("[]");
    EXPECT_EQ(readAll({two}), (std::vector<std::string>{"{\"a\":1}", "[]"}));
    std::vector<std::string> bytes;
    // Each byte becomes a chunk of its own, so even the four bytes that end a header arrive in
    // separate feeds.
    for (char c : two) bytes.emplace_back(1, c);
    EXPECT_EQ(readAll(bytes), (std::vector<std::string>{"{\"a\":1}", "[]"}));
    // The field name is matched in any case, both spaces before the 2 are trimmed, and the second
    // field is passed over.
    EXPECT_EQ(readAll({"content-length:  2\r\nContent-Type: application/vscode-jsonrpc; "
                       "charset=utf-8\r\n\r\n{}"}),
              std::vector<std::string>{"{}"});
}

TEST(FrameReader, ReportsBrokenHeadersAndReadsOnAfterThem) {
    const std::string good = frameMessage("{}");
    struct Case {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"X-Other: 1\r\n\r\n", "!Header without Content-Length."},
        {"Content-Length: ten\r\n\r\n", "!Content-Length is not a number."},
        {"Content-Length: -1\r\n\r\n", "!Content-Length is not a number."},
        {"garbage\r\n\r\n", "!Malformed header line."},
    };
    // The good frame behind each broken header must still come out, which shows that only the
    // header block was dropped.
    for (const Case& c : cases) {
        EXPECT_EQ(readAll({c.bytes + good}), (std::vector<std::string>{c.error, "{}"})) << c.bytes;
    }
}

TEST(FrameReader, DropsTheBodyOfATooLargeMessageAsItArrives) {
    const std::size_t length = FrameReader::kMaxContentLength + 10;
    const std::string header = "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    // The header arrives alone, so the whole length is still owed; the second chunk leaves 4 bytes
    // of it, "xxxx" settles them, and the frame in the same chunk is kept.
    EXPECT_EQ(readAll({header, std::string(length - 4, 'x'), "xxxx" + frameMessage("{}")}),
              (std::vector<std::string>{"!Message too large.", "{}"}));
}

TEST(FrameReader, GivesUpOnAHeaderThatNeverEnds) {
    // One byte over the limit without an empty line empties the buffer, so the next frame starts
    // clean.
    EXPECT_EQ(readAll({std::string(FrameReader::kMaxHeaderBytes + 1, 'h'), frameMessage("{}")}),
              (std::vector<std::string>{"!Header block too long.", "{}"}));
}

}  // namespace
}  // namespace olvx::lsp
