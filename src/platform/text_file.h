// Buffered text-mode file streams: LF is stored as CR LF, CR is dropped on
// reading and a Ctrl-Z byte ends the text.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/byte_search.h"
#include "platform/file_identity.h"
#include "platform/open_files.h"
#include "platform/text_buffer_pool.h"

enum class OpenMode {
    read,         // existing file, reading only
    update,       // existing regular file, reading and writing, not truncated
    create_update,  // regular file created empty (or truncated), reading and writing
    create_write,   // created empty (or truncated), writing only
    create_new,     // created afresh, writing only; fails when the name is
                    // taken, and never follows a link
    read_regular,   // existing regular file, reading only; anything else
                    // (a pipe, a device, a directory) is refused without waiting
};

namespace text_file_detail {

// The state of a stream, which only the stream's own functions touch.
struct StreamState {
    int fd = -1;
    char* read_buf = nullptr;   // raw bytes read ahead from the file
    size_t read_pos = 0;
    size_t read_end = 0;
    char* write_buf = nullptr;  // converted bytes waiting to be written
    size_t write_len = 0;
    int64_t raw_offset = 0;     // file offset of read_buf[read_end] or of the write position
    bool at_text_end = false;   // end of file, read error or Ctrl-Z met
    bool saw_ctrl_z = false;
    bool line_has_nul = false;  // the last line read holds a NUL byte
    int64_t text_end_offset = -1;  // where the text ended, once known
    int read_error = 0;         // errno of a failed read, 0 if none
    int write_error = 0;        // errno of a failed write, sticky
    bool writing = false;       // the stream was last used for writing
    bool truncate_on_write = false;  // cut the file at raw_offset before the first write
    int64_t write_back_from = -1;   // written bytes from here on not yet handed to the disk; -1: not asked for
    FileIdentity identity;          // known when opened for regular files only
    bool identity_known = false;
    OpenFileLinks open_links;       // in the registry of open files while open
};

StreamState& state_of(TextFile& file);
const StreamState& state_of(const TextFile& file);

}  // namespace text_file_detail

// A text stream, opened, read, written and closed by the text_ functions
// below; what other code may know of it, it asks through these members.
// Neither copied nor moved: the registry of open files holds its address.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool is_open() const { return state_.fd >= 0; }
    // errno of a failed read, 0 if none.
    int read_error() const { return state_.read_error; }
    // The text was ended by a Ctrl-Z byte.
    bool ended_at_ctrl_z() const { return state_.saw_ctrl_z; }
    // The file offset where the text ended, or -1 while that is not known.
    int64_t text_end_offset() const { return state_.text_end_offset; }
    // The last line read holds a NUL byte.
    bool line_has_nul() const { return state_.line_has_nul; }
    // The file offset up to which bytes were read into the stream or
    // written out of it (bytes still buffered for writing not counted).
    int64_t file_offset() const { return state_.raw_offset; }
    // Bytes buffered for writing and not yet written out.
    size_t pending_output() const { return state_.write_len; }
    // Where the next hand-off of written bytes to the disk starts, or -1
    // when the stream was not asked for them (text_write_back_early).
    int64_t write_back_from() const { return state_.write_back_from; }

private:
    friend text_file_detail::StreamState& text_file_detail::state_of(TextFile&);
    friend const text_file_detail::StreamState& text_file_detail::state_of(const TextFile&);
    text_file_detail::StreamState state_;
};

inline text_file_detail::StreamState& text_file_detail::state_of(TextFile& file)
{
    return file.state_;
}

inline const text_file_detail::StreamState& text_file_detail::state_of(const TextFile& file)
{
    return file.state_;
}

// The errno of an OpenMode::read_regular, update or create_update that
// found something other than a regular file (a FIFO, a device), which it
// does not wait for.
constexpr int not_a_regular_file = EINVAL;

// Opens name; returns false and leaves errno set when the open fails.
// Streams may be opened and closed on several threads at once, each stream
// used by one thread.
bool text_open(TextFile& file, const char* name, OpenMode mode);

// The identity of an open stream's regular file; false when it cannot be
// had or the stream is on anything else (a device, a pipe).
bool text_identity(const TextFile& file, FileIdentity& id);

// The reading loop, which readers that search the bytes of a line in their
// own way share (text_read_line_searching).
namespace text_file_detail {

// Reads the next block of the file into the read buffer, with
// text_read_padding zero bytes after it; false at the end of the text or
// after a read error.
bool fill(StreamState& file);
// Ends the text at the Ctrl-Z the read position stands on.
void end_text_at_ctrl_z(StreamState& file);

// Moves text from the read buffer into out (through append) up to a line
// feed or until room characters have been taken; find_special finds the
// next line feed, CR, Ctrl-Z or NUL.  Returns true when the
// line is complete (line feed taken, or the text has ended).
template <typename Append, typename FindSpecial>
bool take_text(StreamState& file, size_t room, Append append, FindSpecial find_special, size_t& taken)
{
    taken = 0;
    // Once a NUL has ended the line's text, the bytes after it up to the
    // line's end are taken without a stop at each further NUL (a file of
    // NULs, or of UTF-16 text, would otherwise stop the search at every
    // byte or two).  What find_special notes of the bytes it passes is
    // then noted only up to that first NUL, where the text ends.
    bool text_ended = false;
    while (taken < room) {
        if (file.read_pos == file.read_end && !fill(file)) return true;
        const char* start = file.read_buf + file.read_pos;
        size_t want = std::min(file.read_end - file.read_pos, room - taken);
        const char* special = text_ended ? find_line_special_after_nul(start, want) : find_special(start, want);
        if (!special) {
            append(start, want);
            taken += want;
            file.read_pos += want;
            continue;
        }
        size_t before = static_cast<size_t>(special - start);
        file.read_pos += before + 1;
        switch (*special) {
        case '\n':
            append(start, before + 1);
            taken += before + 1;
            return true;
        case '\0':
            append(start, before + 1);
            taken += before + 1;
            file.line_has_nul = true;
            text_ended = true;
            break;
        case '\r':  // dropped, and every CR right after it
            append(start, before);
            taken += before;
            while (file.read_pos < file.read_end && file.read_buf[file.read_pos] == '\r') file.read_pos += 1;
            // The common CR LF line end is taken in one step.
            if (file.read_pos < file.read_end && file.read_buf[file.read_pos] == '\n' && taken < room) {
                append(file.read_buf + file.read_pos, 1);
                taken += 1;
                file.read_pos += 1;
                return true;
            }
            break;
        default:  // Ctrl-Z ends the text
            append(start, before);
            taken += before;
            file.read_pos -= 1;
            end_text_at_ctrl_z(file);
            return true;
        }
    }
    return false;
}

}  // namespace text_file_detail

// One line read, as text_read_line below, whose line feeds, CRs, Ctrl-Zs
// and NULs are found by find_special(start, len): the first of them among
// len bytes at start, or nullptr; it may take note of other bytes it
// passes on the way (every byte before the one it returns, or all len
// when it returns nullptr, belongs to the line).
template <typename FindSpecial>
size_t text_read_line_searching(TextFile& file, char* buf, size_t max_chars, FindSpecial find_special)
{
    text_file_detail::StreamState& state = text_file_detail::state_of(file);
    size_t len = 0;
    size_t taken = 0;
    state.line_has_nul = false;
    text_file_detail::take_text(
        state, max_chars,
        [&](const char* text, size_t n) {
            memcpy(buf + len, text, n);
            len += n;
        },
        find_special, taken);
    buf[len] = '\0';
    return len;
}

// One line read: at most max_chars characters into buf (which must hold
// max_chars + 1 bytes), stopping after a line feed, which is kept; buf is
// NUL-terminated.  Returns the number of characters stored, 0 at the end of
// the text or after a read error.
size_t text_read_line(TextFile& file, char* buf, size_t max_chars);

// The raw bytes read ahead and not yet taken (len of them, followed by
// text_read_padding zero bytes); len is 0 once the text has ended.  The
// n bytes taken by text_consume are passed over by the next read.
const char* text_buffered(const TextFile& file, size_t& len);
void text_consume(TextFile& file, size_t n);

// Reads one whole line, whatever its length, line feed included, into line.
// Returns false at the end of the text or after a read error.
bool text_read_whole_line(TextFile& file, std::string& line);

// Reads the rest of the text, CR bytes dropped and ending at a Ctrl-Z, into
// out: at most room characters.  Returns the number stored, 0 at the end of
// the text or after a read error.
size_t text_read_text(TextFile& file, char* out, size_t room);

// The lines of a text counted as text_read_line would read them: every line
// feed ends one, and text after the last line feed (CRs dropped) is one
// more that is still open.
struct TextLineCount {
    int64_t ended = 0;
    bool last_open = false;
};

// Counts the lines of the next block of the text read into count.  Returns
// false once the text has ended (end of file, Ctrl-Z or read error, which
// read_error then holds), with the stream then placed as after reading the
// text line by line.
bool text_count_lines(TextFile& file, TextLineCount& count);

// The size in bytes of the open file, or -1 when it cannot be had.
int64_t text_file_size(const TextFile& file);

// Writes len bytes, turning each LF into CR LF.  Returns false when the
// stream could not write out its buffer; errno then holds the reason.
bool text_write(TextFile& file, const char* text, size_t len);

// Writes a line of len bytes that holds no line feed, then CR LF.  Returns
// false as text_write does.
bool text_write_line(TextFile& file, const char* text, size_t len);

// Appends len bytes to out as text_write would write them: each LF as CR
// LF.  Text made so on one thread is written on another by
// text_write_as_is, which then only copies it.
void text_append_as_written(std::string& out, const char* text, size_t len);

// Writes len bytes as they are.  Returns false as text_write does.
bool text_write_as_is(TextFile& file, const char* text, size_t len);

// Writes out buffered output.  Returns false with errno set on failure.
bool text_flush(TextFile& file);

// For a file that is to be synced once written: from now on, every
// text_write_back_step bytes written out are handed to the disk at once,
// so that the sync finds most of the file written already.
constexpr int64_t text_write_back_step = 512 * 1024;
void text_write_back_early(TextFile& file);

// Positions at the start of the file, for reading; clears end and error state.
bool text_rewind(TextFile& file);

// Positions for writing at offset, where the text of a file ends.  With
// cut_after, everything after offset (what followed a Ctrl-Z) is cut off at
// the first write, so that a file that stays unwritten keeps every byte.
bool text_seek_for_append(TextFile& file, int64_t offset, bool cut_after = true);

// Writes out buffered output and closes.  Returns false with errno set when
// the buffered output could not be written or the close failed.
bool text_close(TextFile& file);

// Closes every open stream, writing out buffered output first; failures are
// ignored.  Used on the abort path.
void text_close_all();

// RAII owner that closes the stream when it goes out of scope.
struct TextFileCloser {
    TextFile& file;
    ~TextFileCloser() { if (file.is_open()) text_close(file); }
};
