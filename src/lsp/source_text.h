// A source file's text split into lines, and the conversion between byte
// offsets and the UTF-16 columns of the protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SourceText {
    std::string bytes;
    std::vector<std::string_view> lines;  // without their line ends (LF, CR LF, CR)
};

// Larger files are not read: the server answers from the tags file alone.
constexpr size_t largest_source_file = 64 * 1024 * 1024;

// Splits text into lines.  The result owns the text.
SourceText split_source_text(std::string text);

// A file's identity and age: a tags file rewritten by the tool (through a
// rename) or changed in place differs in at least one of these.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(const std::string& path);

// Reads a file whole; nothing for a file that cannot be read, is no regular
// file, or is larger than largest_source_file.  With stamp, the stamp of
// the file as it was opened goes there (one that does not exist when it
// could not be), which spares a caller a second lookup of the path.
std::optional<std::string> read_small_file(const std::string& path, size_t limit = largest_source_file,
                                           FileStamp* stamp = nullptr);

// The first occurrence of part in text at or after from (an empty part is
// found at from); npos when there is none.  By the C library's search, which skips through a long text faster than a search
// for the first byte followed by a compare at each of its occurrences.
size_t find_bytes(std::string_view text, std::string_view part, size_t from = 0);

// The UTF-16 column of a byte offset in a line, and back.  A line that is
// valid UTF-8 counts its characters (two units for one beyond U+FFFF);
// any other line, text in a DOS code page, counts one unit per byte.
size_t utf16_column(std::string_view line, size_t byte_offset);
size_t byte_offset_of_column(std::string_view line, size_t column);

// The length of the UTF-8 sequence that starts at text[i], or 0 when the
// bytes there are no valid sequence.
size_t utf8_sequence_length(std::string_view text, size_t i);

bool is_valid_utf8(std::string_view text);

// Text made UTF-8 character by character: valid UTF-8 sequences as they
// are, every other byte taken as Latin-1.
std::string chars_as_utf8(std::string_view text);

// A line's text for the client: valid UTF-8 as it is, any other bytes taken
// as Latin-1, since JSON text must be UTF-8.
std::string line_as_utf8(std::string_view line);
