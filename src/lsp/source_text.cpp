// Reading source files into lines, and their columns in UTF-16 units.
#include "lsp/source_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/descriptor_io.h"
#include "platform/file_status.h"
#include "platform/memory_search.h"

#include "lsp/line_ends.h"

// Reads a file whole along with a stamp of its state, cuts text into lines, and converts between
// byte offsets and UTF-16 columns. The character work rests on one function that measures the
// sequence at an offset and answers 0 where it finds none. The column functions check the entire
// line first, which settles whether it counts by characters or by bytes and keeps a 0 from
// stalling their loops. The two conversions to UTF-8 turn other bytes into Latin-1 characters, one
// deciding for the whole line, the other at each offset.
size_t utf8_sequence_length(std::string_view text, size_t i)
{
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Tested before the loop below, which would otherwise read past the end of a text that stops
    // inside a sequence.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    if (length == 2 && lead < 0xC2) return 0;  // overlong
    return length;
}

bool is_valid_utf8(std::string_view text)
{
    constexpr uint64_t high_bits = 0x8080808080808080;
    for (size_t i = 0; i < text.size();) {
        // Eight bytes at a time while none has its high bit set: a source
        // is mostly ASCII.  Example: "int f(x)" is 0x2978286620746e69 read
        // as a little-endian word, and that and high_bits is 0.
        uint64_t word;
        if (i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & high_bits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        // Steps over one sequence only, then tries a whole word again from there; the last seven
        // bytes or fewer also come this way.
        size_t length = utf8_sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

namespace {

// Expects a byte from 0x80 up, whose value is its code point and fits two bytes: 0xE9 becomes 0xC3
// 0xA9.
void append_latin1(std::string& out, unsigned char byte)
{
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

// A file descriptor closed when it goes out of scope.
struct FileHandle {
    int fd;
    explicit FileHandle(int fd_in) : fd(fd_in) {}
    ~FileHandle()
    {
        if (fd >= 0) descriptor_close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
};

FileStamp stamp_of_status(const FileStatus& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.identity.device;
    stamp.inode = info.identity.inode;
    stamp.size = info.size;
    stamp.modified_ns = info.modified_ns;
    return stamp;
}

}  // namespace

SourceText split_source_text(std::string text)
{
    SourceText source;
    // The lines are views into source.bytes, so the text must be in its place before it is split.
    source.bytes = std::move(text);
    source.lines = split_lines(source.bytes);
    return source;
}

FileStamp stamp_of(const std::string& path)
{
    FileStatus info;
    if (!file_status(path.c_str(), info)) return FileStamp{};
    return stamp_of_status(info);
}

std::optional<std::string> read_small_file(const std::string& path, size_t limit, FileStamp* stamp)
{
    if (stamp) *stamp = FileStamp{};
    FileHandle file(descriptor_open(path.c_str(), DescriptorAccess::read_not_waiting));
    if (file.fd < 0) return std::nullopt;
    FileStatus info;
    // Asks the descriptor, not the path, so that the stamp belongs to the file being read even if
    // another is renamed over the path meanwhile.
    if (!descriptor_status(file.fd, info)) return std::nullopt;
    if (stamp) *stamp = stamp_of_status(info);
    if (!info.regular || info.size < 0 || static_cast<uint64_t>(info.size) > limit) return std::nullopt;
    std::string bytes;
    bytes.resize(static_cast<size_t>(info.size));
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file may have grown since it was looked at.  A small read tells the
            // end of the file, the usual case, before the text grows.
            char probe[512];
            ptrdiff_t n = descriptor_read(file.fd, probe, std::min(sizeof probe, limit - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            bytes.append(probe, static_cast<size_t>(n));
            done = bytes.size();
            if (done >= limit) break;
            // With 100 bytes expected and 700 there, the probe brings done to 612, this makes room
            // up to 66148, and the next reads find 88 bytes and then the end.
            bytes.resize(std::min(limit, done + 65536));
            continue;
        }
        ptrdiff_t n = descriptor_read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // Drops the zeros of room that no read filled, also when the file turned out shorter than its
    // status said.
    bytes.resize(done);
    return bytes;
}

size_t find_bytes(std::string_view text, std::string_view part, size_t from)
{
    if (from > text.size()) return std::string_view::npos;
    if (part.empty()) return from;  // the search must not see an empty view's null pointer
    const char* found = search_bytes(text.data() + from, text.size() - from, part.data(), part.size());
    return found ? static_cast<size_t>(found - text.data()) : std::string_view::npos;
}

// An offset inside a character counts all of it: where a four-byte character follows "a", offsets
// 2 to 5 all give column 3.
size_t utf16_column(std::string_view line, size_t byte_offset)
{
    if (byte_offset > line.size()) byte_offset = line.size();
    if (!is_valid_utf8(line)) return byte_offset;
    size_t column = 0;
    for (size_t i = 0; i < byte_offset;) {
        size_t length = utf8_sequence_length(line, i);
        column += length == 4 ? 2 : 1;
        i += length;
    }
    return column;
}

// A column between the two units of a pair gives the offset after that character, and one past the
// end gives the line's size.
size_t byte_offset_of_column(std::string_view line, size_t column)
{
    if (!is_valid_utf8(line)) return std::min(column, line.size());
    size_t units = 0;
    size_t i = 0;
    while (i < line.size() && units < column) {
        size_t length = utf8_sequence_length(line, i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return i;
}

// One bad byte makes every byte from 0x80 up a character of its own, even in good sequences, which
// matches the one unit per byte that utf16_column counts for such a line.
std::string line_as_utf8(std::string_view line)
{
    if (is_valid_utf8(line)) return std::string(line);
    std::string out;
    for (char c : line) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) out += c;
        else append_latin1(out, byte);
    }
    return out;
}

std::string chars_as_utf8(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            append_latin1(out, static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}
