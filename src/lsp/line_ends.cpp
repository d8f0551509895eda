// Cutting texts into lines at LF, CR LF and a CR alone.
#include "lsp/line_ends.h"

#include <cstring>

namespace {

bool is_line_end(char c)
{
    return c == '\n' || c == '\r';
}

// The start of the line after the line end at offset end.
size_t after_line_end(std::string_view text, size_t end)
{
    if (end >= text.size()) return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
    return end + 1;
}

}  // namespace

size_t find_line_end(std::string_view text, size_t from)
{
    if (from >= text.size()) return text.size();
    // Two searches by memchr, each of which skips through a long line many
    // bytes at a time: the first LF, then a CR before it.  Example:
    // "ab\r\ncd" from 0: LF at 3, CR at 2 before it, so the end is 2.
    const char* base = text.data();
    const void* lf = std::memchr(base + from, '\n', text.size() - from);
    size_t limit = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : text.size();
    const void* cr = std::memchr(base + from, '\r', limit - from);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : limit;
}

LineBounds line_holding(std::string_view text, size_t at)
{
    size_t start = at;
    while (start > 0 && !is_line_end(text[start - 1])) --start;
    size_t end = find_line_end(text, at);
    return {start, end, after_line_end(text, end)};
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = find_line_end(text, start);
        lines.push_back(text.substr(start, end - start));
        start = after_line_end(text, end);
    }
    return lines;
}

// Counted in blocks of 255 bytes into one byte: each byte is at most one
// line end (an LF, or a CR that no LF follows), so a block's sum fits, and
// the compiler sums a block with vector instructions, 16 or 32 bytes at a
// time, where a count in a size_t would widen every lane to 64 bits.
// Example: "a\r\nb\rc" before 6 counts the LF at 2 and the CR at 4: 2.
size_t line_ends_before(std::string_view text, size_t offset)
{
    constexpr size_t block = 255;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // A CR at offset - 1 ends a line alone, since a line starts at offset:
    // looking one byte past it is never needed.
    auto ends_line = [&](size_t i) {
        return (bytes[i] == '\n') | (bytes[i] == '\r' && (i + 1 >= offset || bytes[i + 1] != '\n'));
    };
    size_t count = 0;
    size_t i = 0;
    for (; i + block <= offset; i += block) {
        unsigned char in_block = 0;
        for (size_t k = 0; k < block; ++k) in_block = static_cast<unsigned char>(in_block + ends_line(i + k));
        count += in_block;
    }
    for (; i < offset; ++i) count += ends_line(i);
    return count;
}
