// Cutting texts into lines at LF, CR LF and a CR alone.
#include "lsp/line_ends.h"

#include <cstdint>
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

// Eight bytes at a time: a byte of the word equal to LF or CR becomes 0
// when the word is XORed with eight LFs or eight CRs, and x - 0x01 in
// every byte with ~x keeps the high bit of each byte that was 0.  (A byte
// just above a 0 may be flagged too, but only after a true one, which the
// byte-by-byte look that follows finds first.)  Example: for "ab\ncdefg"
// XORed with LFs, byte 2 is 0x00; 0x00 - 0x01 borrows to 0xFF, and with
// ~0x00 = 0xFF and 0x80 leaves 0x80, so the word holds a line end.
size_t find_line_end(std::string_view text, size_t from)
{
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t high_bits = 0x8080808080808080;
    const char* bytes = text.data();
    size_t i = from;
    for (uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, bytes + i, sizeof word);
        uint64_t lf = word ^ (ones * '\n');
        uint64_t cr = word ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & high_bits) break;
    }
    for (; i < text.size(); ++i)
        if (is_line_end(bytes[i])) return i;
    return text.size();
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
// time, where a count in a size_t would widen every lane to 64 bits.  A
// block looks one byte past itself, so blocks stop a byte before offset;
// a CR right before offset ends a line alone, since a line starts there.
// Example: "a\r\nb\rc" before 6 counts the LF at 2 and the CR at 4: 2.
size_t line_ends_before(std::string_view text, size_t offset)
{
    constexpr size_t block = 255;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t count = 0;
    size_t i = 0;
    for (; i + block < offset; i += block) {
        unsigned char in_block = 0;
        for (size_t k = i; k < i + block; ++k) {
            unsigned char c = bytes[k];
            in_block = static_cast<unsigned char>(in_block + ((c == '\n') | ((c == '\r') & (bytes[k + 1] != '\n'))));
        }
        count += in_block;
    }
    for (; i < offset; ++i)
        count += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= offset || bytes[i + 1] != '\n'));
    return count;
}
