// The Content-Length reader and writer of the base protocol.
#include "lsp/framing.h"

#include <algorithm>

#include "tagsfile/tags_reader.h"

namespace {

constexpr std::string_view length_header = "content-length:";

bool starts_with_header(std::string_view line, std::string_view header)
{
    return starts_with_nocase(line, header);
}

// The value of a Content-Length line: decimal digits between optional
// blanks; nothing for any other value, one too large included.
std::optional<size_t> parse_length(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty() || value.size() > 18) return std::nullopt;
    size_t length = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    return length;
}

}  // namespace

void MessageReader::feed(std::string_view bytes)
{
    compact();
    buffer_.append(bytes);
}

void MessageReader::compact()
{
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

std::optional<Frame> MessageReader::next()
{
    for (;;) {
        if (state_ == State::skip_body) {
            size_t take = std::min(body_left_, buffer_.size() - start_);
            start_ += take;
            body_left_ -= take;
            if (body_left_ > 0) return std::nullopt;
            state_ = State::headers;
            return Frame{FrameKind::too_large, {}};
        }
        if (state_ == State::body) {
            if (buffer_.size() - start_ < body_left_) return std::nullopt;
            Frame frame{FrameKind::message, buffer_.substr(start_, body_left_)};
            start_ += body_left_;
            body_left_ = 0;
            state_ = State::headers;
            return frame;
        }
        if (state_ == State::resync && !resync()) return std::nullopt;
        size_t line_end = buffer_.find('\n', start_);
        if (line_end == std::string::npos) {
            if (buffer_.size() - start_ > longest_header_line) {
                // Too long for a header line: drop what came, and the rest
                // of the line when it comes.
                start_ = buffer_.size();
                discarding_line_ = true;
                if (state_ == State::headers) header_bad_ = true;
                compact();
            }
            return std::nullopt;
        }
        std::optional<Frame> frame = read_header_line();
        if (frame) return frame;
    }
}

// Handles the complete line at start_; returns a frame when the line ends
// a header block that is bad.
std::optional<Frame> MessageReader::read_header_line()
{
    size_t line_end = buffer_.find('\n', start_);
    std::string_view line(buffer_.data() + start_, line_end - start_);
    start_ = line_end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (discarding_line_) {
        discarding_line_ = false;
        return std::nullopt;
    }
    if (!line.empty()) {
        saw_header_ = true;
        if (starts_with_header(line, length_header)) {
            std::optional<size_t> length = parse_length(line.substr(length_header.size()));
            if (!length || length_) header_bad_ = true;
            length_ = length;
        } else if (line.find(':') == std::string_view::npos) {
            header_bad_ = true;
        }
        return std::nullopt;
    }
    // The blank line that ends a header block; one without any header
    // (a stray line end between messages) is passed over.
    if (!saw_header_ && !header_bad_) return std::nullopt;
    saw_header_ = false;
    bool bad = header_bad_ || !length_;
    size_t length = length_.value_or(0);
    length_.reset();
    header_bad_ = false;
    if (bad) {
        state_ = State::resync;
        return Frame{FrameKind::bad_header, {}};
    }
    body_left_ = length;
    state_ = length > largest_message ? State::skip_body : State::body;
    return std::nullopt;
}

// Looks for the next "Content-Length:" anywhere in what came, since the
// body of a bad message may run into the next header; keeps a tail that
// may be the beginning of one.  True once found.
bool MessageReader::resync()
{
    std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
    for (size_t at = rest.find_first_of("cC"); at != std::string_view::npos; at = rest.find_first_of("cC", at + 1)) {
        if (starts_with_header(rest.substr(at), length_header)) {
            start_ += at;
            state_ = State::headers;
            discarding_line_ = false;
            return true;
        }
    }
    size_t keep = std::min(rest.size(), length_header.size() - 1);
    start_ = buffer_.size() - keep;
    return false;
}

std::string frame_message(std::string_view body)
{
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}
