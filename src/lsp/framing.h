// The base protocol's framing: messages as a header block with a
// Content-Length, a blank line, and that many bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Larger messages are skipped unread.
constexpr size_t largest_message = 64 * 1024 * 1024;
// A header line longer than this is no header: the reader looks for the
// start of the next message instead.
constexpr size_t longest_header_line = 8192;

enum class FrameKind {
    message,    // body holds the bytes of one message
    bad_header, // a header block without a valid Content-Length
    too_large,  // a message longer than largest_message, skipped
};

struct Frame {
    FrameKind kind;
    std::string body;
};

// Takes the bytes of the input as they come, in pieces of any size, and
// hands out the frames found in them.  Its memory stays bounded: a body
// that is too large is counted off as it arrives, never stored, and so is
// a header line that is too long.
//
// A header block ends at an empty line.  Every header line is NAME: VALUE
// and ends in CR LF (a bare LF is taken too).  Content-Length must be
// decimal digits only; other headers are passed over.  After a block
// without a valid length, the next "Content-Length:" wherever it stands
// starts the next message.
class MessageReader {
public:
    void feed(std::string_view bytes);
    // The next complete frame, or nothing until more bytes come.
    std::optional<Frame> next();
    // Bytes held for a message not yet complete.
    size_t pending() const { return buffer_.size() - start_; }

private:
    enum class State { headers, resync, body, skip_body };
    std::optional<Frame> read_header_line();
    bool resync();
    void compact();

    std::string buffer_;
    size_t start_ = 0;
    State state_ = State::headers;
    std::optional<size_t> length_;
    bool header_bad_ = false;
    bool saw_header_ = false;       // a header line since the last block
    bool discarding_line_ = false;  // inside a header line that is too long
    size_t body_left_ = 0;
};

// The bytes of one message as written to the client.
std::string frame_message(std::string_view body);
