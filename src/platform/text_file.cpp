// Buffered text-mode file streams over the system's file descriptors.
#include "platform/text_file.h"

#include "platform/byte_search.h"
#include "platform/descriptor_io.h"
#include "platform/file_ops.h"
#include "platform/file_sync.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using text_file_detail::state_of;
using text_file_detail::StreamState;

namespace {

// Carries text between callers and a descriptor through a read buffer and a write buffer, both
// held in the stream's StreamState. raw_offset follows the descriptor, so the reader's own place
// is raw_offset less the bytes still unread. A stream open for update changes direction in
// start_writing and fill, which settle the other side's buffer first. Reading ends at a Ctrl-Z or
// the end of the file, and text_write turns LF into CR LF. A failed write is remembered until the
// close, since a later call may be the first to report it.
DescriptorAccess descriptor_access(OpenMode mode)
{
    switch (mode) {
    case OpenMode::read: return DescriptorAccess::read;
    case OpenMode::update: return DescriptorAccess::read_write_not_waiting;
    case OpenMode::create_update: return DescriptorAccess::create_read_write_not_waiting;
    case OpenMode::create_write: return DescriptorAccess::create_write;
    case OpenMode::create_new: return DescriptorAccess::create_new;
    case OpenMode::read_regular: return DescriptorAccess::read_not_waiting;
    }
    return DescriptorAccess::read;
}

// Modes that refuse anything but a regular file (a FIFO, a device, a
// directory), opened without waiting for a FIFO's other end.
bool regular_only(OpenMode mode)
{
    return mode == OpenMode::read_regular || mode == OpenMode::update || mode == OpenMode::create_update;
}

void clear_read_state(StreamState& s)
{
    // text_end_offset is left alone: a rewind resets it itself, while a change to writing or a
    // seek for append keeps it.
    s.read_pos = s.read_end = 0;
    s.at_text_end = false;
    s.saw_ctrl_z = false;
    s.read_error = 0;
}

// After a seek, bytes are handed to the disk from the new place on.
void move_write_back(StreamState& s)
{
    // A negative write_back_from means that early writing to the disk is off, and a seek must not
    // turn it on.
    if (s.write_back_from >= 0) s.write_back_from = s.raw_offset;
}

// Writes the whole buffer to the descriptor; a failure is remembered so that
// every later write and the close report it too.
bool write_out(StreamState& s)
{
    if (s.write_error) {
        errno = s.write_error;
        return false;
    }
    // The cut waits for the first bytes to be written, so a seek for append that no write follows
    // leaves the rest of the file in place.
    if (s.truncate_on_write && s.write_len > 0) {
        if (!descriptor_truncate(s.fd, s.raw_offset)) {
            s.write_error = errno;
            return false;
        }
        s.truncate_on_write = false;
    }
    size_t done = 0;
    while (done < s.write_len) {
        ptrdiff_t n = descriptor_write(s.fd, s.write_buf + done, s.write_len - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            s.write_error = errno;
            return false;
        }
        // A write that takes nothing and reports no error would repeat this loop forever, so it
        // becomes EIO.
        if (n == 0) {
            s.write_error = EIO;
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
        s.raw_offset += n;
    }
    s.write_len = 0;
    // raw_offset counts only what the descriptor has taken, so the range handed over holds no
    // bytes still in the buffer.
    if (s.write_back_from >= 0 && s.raw_offset - s.write_back_from >= text_write_back_step) {
        start_writing_to_disk(s.fd, s.write_back_from, s.raw_offset - s.write_back_from);
        s.write_back_from = s.raw_offset;
    }
    return true;
}

// Turns a reading stream into a writing one at its logical position.
bool start_writing(StreamState& s)
{
    if (s.writing) return true;
    // The descriptor stands ahead of the reader by the unread bytes: raw_offset 1000 with 300
    // unread puts the first write at 700.
    int64_t logical = s.raw_offset - static_cast<int64_t>(s.read_end - s.read_pos);
    if (!descriptor_seek(s.fd, logical)) {
        s.write_error = errno;
        return false;
    }
    s.raw_offset = logical;
    move_write_back(s);
    clear_read_state(s);
    s.writing = true;
    return true;
}

// Keeps the identity of a regular file, found by the same look; false for
// anything else.
bool keep_identity_of_regular_file(StreamState& s)
{
    s.identity_known = descriptor_file_identity(s.fd, s.identity);
    return s.identity_known;
}

}  // namespace

namespace text_file_detail {

// Replaces the buffer with the next bytes, so callers come here only when the old ones are used
// up. True means at least one byte is there. After an end or an error it returns false without
// reading again, until the read state is cleared.
bool fill(StreamState& s)
{
    if (s.at_text_end) return false;
    if (s.writing) {
        // Pending text must reach the file before the read, which goes on from where the
        // descriptor then stands.
        if (!write_out(s)) {
            s.at_text_end = true;
            s.read_error = errno;
            return false;
        }
        s.writing = false;
    }
    for (;;) {
        ptrdiff_t n = descriptor_read(s.fd, s.read_buf, text_buffer_size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            s.read_error = errno;
            s.at_text_end = true;
            return false;
        }
        if (n == 0) {
            s.at_text_end = true;
            s.text_end_offset = s.raw_offset;
            return false;
        }
        s.read_pos = 0;
        s.read_end = static_cast<size_t>(n);
        s.raw_offset += n;
        // Readers that load many bytes at once may look past the text.
        memset(s.read_buf + n, 0, text_read_padding);
        return true;
    }
}

void end_text_at_ctrl_z(StreamState& s)
{
    s.at_text_end = true;
    s.saw_ctrl_z = true;
    // read_pos must stand on the Ctrl-Z, so that this gives the offset of that byte: raw_offset
    // 500 with 200 bytes unread, the Ctrl-Z first among them, gives 300.
    s.text_end_offset = s.raw_offset - static_cast<int64_t>(s.read_end - s.read_pos);
}

}  // namespace text_file_detail

bool text_open(TextFile& stream, const char* name, OpenMode mode)
{
    StreamState& s = state_of(stream);
    s = StreamState{};
    bool reads = mode != OpenMode::create_write && mode != OpenMode::create_new;
    bool writes = mode != OpenMode::read && mode != OpenMode::read_regular;
    if (reads) s.read_buf = take_text_buffer();
    if (writes) s.write_buf = take_text_buffer();
    // Either buffer may be the one that failed; giving back a null one does nothing.
    if ((reads && !s.read_buf) || (writes && !s.write_buf)) {
        give_back_text_buffer(s.read_buf);
        give_back_text_buffer(s.write_buf);
        s = StreamState{};
        errno = ENOMEM;
        return false;
    }
    s.fd = descriptor_open(name, descriptor_access(mode));
    if (s.fd >= 0 && regular_only(mode) && !keep_identity_of_regular_file(s)) {
        descriptor_close(s.fd);
        s.fd = -1;
        errno = not_a_regular_file;
    }
    if (s.fd < 0) {
        // Giving the buffers back may call free, so the reason for the failed open is saved across
        // it.
        int saved = errno;
        give_back_text_buffer(s.read_buf);
        give_back_text_buffer(s.write_buf);
        s = StreamState{};
        errno = saved;
        return false;
    }
    // A stream that only writes starts out as writing, so its first write does not seek.
    s.writing = !reads;
    add_open_file(s.open_links, stream);
    return true;
}

bool text_identity(const TextFile& stream, FileIdentity& id)
{
    const StreamState& s = state_of(stream);
    // A stream whose identity was not kept at the open asks the descriptor now.
    if (!s.identity_known) return s.fd >= 0 && descriptor_file_identity(s.fd, id);
    id = s.identity;
    return true;
}

size_t text_read_line(TextFile& stream, char* buf, size_t max_chars)
{
    return text_read_line_searching(stream, buf, max_chars, find_line_special);
}

const char* text_buffered(const TextFile& stream, size_t& len)
{
    const StreamState& s = state_of(stream);
    // Nothing is offered once the text has ended, though the Ctrl-Z and the bytes after it may
    // still lie unread in the buffer.
    len = s.at_text_end || s.writing ? 0 : s.read_end - s.read_pos;
    return s.read_buf + s.read_pos;
}

void text_consume(TextFile& stream, size_t n)
{
    StreamState& s = state_of(stream);
    // n must not exceed the length text_buffered gave: the next fill comes only when read_pos
    // equals read_end.
    s.read_pos += n;
}

bool text_read_whole_line(TextFile& stream, std::string& line)
{
    StreamState& s = state_of(stream);
    line.clear();
    for (;;) {
        size_t taken = 0;
        bool complete = text_file_detail::take_text(
            s, text_buffer_size, [&](const char* text, size_t n) { line.append(text, n); }, find_line_special,
            taken);
        if (complete) break;
    }
    // Nothing appended means that the text has ended.
    return !line.empty();
}

size_t text_read_text(TextFile& stream, char* out, size_t room)
{
    StreamState& s = state_of(stream);
    size_t stored = 0;
    // A stretch of nothing but CRs stores nothing and the loop goes on, so a result of 0 with room
    // given means the end or a read error.
    while (stored < room) {
        if (s.read_pos == s.read_end && !text_file_detail::fill(s)) break;
        const char* start = s.read_buf + s.read_pos;
        size_t want = std::min(s.read_end - s.read_pos, room - stored);
        const char* ctrl_z = static_cast<const char*>(memchr(start, 0x1A, want));
        size_t span = ctrl_z ? static_cast<size_t>(ctrl_z - start) : want;
        // The text before the Ctrl-Z (or all of it) with every CR left out.
        stored += copy_without_carriage_returns(start, span, out + stored);
        s.read_pos += span;
        if (ctrl_z) {
            text_file_detail::end_text_at_ctrl_z(s);
            break;
        }
    }
    return stored;
}

// Counts one buffer's worth and adds it to count, so the caller repeats the call with the same
// count until it returns false. The call that meets a Ctrl-Z returns false too, but has already
// counted the text before it.
bool text_count_lines(TextFile& stream, TextLineCount& count)
{
    StreamState& s = state_of(stream);
    if (s.read_pos == s.read_end && !text_file_detail::fill(s)) return false;
    const char* start = s.read_buf + s.read_pos;
    size_t len = s.read_end - s.read_pos;
    const char* ctrl_z = static_cast<const char*>(memchr(start, 0x1A, len));
    const char* end = ctrl_z ? ctrl_z : start + len;
    count.ended += static_cast<int64_t>(count_byte(start, static_cast<size_t>(end - start), '\n'));
    // What follows the last line feed, if anything but CRs, is an open line.
    const char* after_last = end;
    while (after_last > start && after_last[-1] != '\n') --after_last;
    bool text_after = false;
    for (const char* p = after_last; p < end && !text_after; ++p) text_after = *p != '\r';
    // A buffer without a line feed continues the line before it: after "a\nb", a buffer of just
    // "\r" leaves the line open, and one of "\r\n" ends it.
    count.last_open = text_after || (after_last == start && count.last_open);
    s.read_pos += static_cast<size_t>(end - start);
    if (!ctrl_z) return true;
    text_file_detail::end_text_at_ctrl_z(s);
    return false;
}

int64_t text_file_size(const TextFile& stream)
{
    const StreamState& s = state_of(stream);
    return s.fd < 0 ? -1 : descriptor_size(s.fd);
}

bool text_write(TextFile& stream, const char* text, size_t len)
{
    StreamState& s = state_of(stream);
    if (!start_writing(s)) return false;
    while (len > 0) {
        // Room for the longest expansion of one character: CR LF.
        if (text_buffer_size - s.write_len < 2 && !write_out(s)) return false;
        // One byte is held back for the LF that becomes two: with 10 bytes free, at most 9 are
        // looked at, and an LF as the ninth makes 8 plain bytes and CR LF, exactly 10.
        size_t room = text_buffer_size - s.write_len - 1;
        size_t chunk = std::min(len, room);
        const char* lf = static_cast<const char*>(memchr(text, '\n', chunk));
        size_t plain = lf ? static_cast<size_t>(lf - text) : chunk;
        memcpy(s.write_buf + s.write_len, text, plain);
        s.write_len += plain;
        text += plain;
        len -= plain;
        if (lf) {
            s.write_buf[s.write_len++] = '\r';
            s.write_buf[s.write_len++] = '\n';
            text += 1;
            len -= 1;
        }
    }
    // Text may fit the buffer without any call to write_out, so an earlier failure is reported
    // here.
    if (s.write_error) {
        errno = s.write_error;
        return false;
    }
    return true;
}

// Appends what text_write would put in the file: "a\nb" becomes "a\r\nb". A CR already before an
// LF stays, so "a\r\n" becomes "a\r\r\n".
void text_append_as_written(std::string& out, const char* text, size_t len)
{
    for (const char* end = text + len; text < end;) {
        const char* lf = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
        if (!lf) {
            out.append(text, static_cast<size_t>(end - text));
            return;
        }
        out.append(text, static_cast<size_t>(lf - text)).append("\r\n", 2);
        text = lf + 1;
    }
}

bool text_write_as_is(TextFile& stream, const char* text, size_t len)
{
    StreamState& s = state_of(stream);
    if (!start_writing(s)) return false;
    while (len > 0) {
        // Nothing expands here, so the buffer may be filled to its last byte.
        if (s.write_len == text_buffer_size && !write_out(s)) return false;
        size_t chunk = std::min(len, text_buffer_size - s.write_len);
        memcpy(s.write_buf + s.write_len, text, chunk);
        s.write_len += chunk;
        text += chunk;
        len -= chunk;
    }
    if (s.write_error) {
        errno = s.write_error;
        return false;
    }
    return true;
}

bool text_write_line(TextFile& stream, const char* text, size_t len)
{
    StreamState& s = state_of(stream);
    if (!start_writing(s)) return false;
    for (;;) {
        size_t chunk = std::min(len, text_buffer_size - s.write_len);
        memcpy(s.write_buf + s.write_len, text, chunk);
        s.write_len += chunk;
        text += chunk;
        len -= chunk;
        // The loop ends only with all text copied and two bytes free for the line end; with one
        // byte free the buffer is written out first. Line feeds inside the text are copied
        // unchanged.
        if (len == 0 && text_buffer_size - s.write_len >= 2) break;
        if (!write_out(s)) return false;
    }
    s.write_buf[s.write_len++] = '\r';
    s.write_buf[s.write_len++] = '\n';
    if (s.write_error) {
        errno = s.write_error;
        return false;
    }
    return true;
}

bool text_flush(TextFile& stream)
{
    StreamState& s = state_of(stream);
    if (!s.writing) return s.write_error == 0;
    return write_out(s);
}

void text_write_back_early(TextFile& stream)
{
    StreamState& s = state_of(stream);
    // Text still in the buffer lies after raw_offset, so it belongs to the first range handed
    // over.
    s.write_back_from = s.raw_offset;
}

bool text_rewind(TextFile& stream)
{
    StreamState& s = state_of(stream);
    // Buffered text belongs at the old place and must go out before the descriptor moves.
    if (s.writing && !write_out(s)) return false;
    if (!descriptor_seek(s.fd, 0)) return false;
    s.writing = false;
    // A cut still waiting for its first write is dropped; otherwise a write after the rewind would
    // cut the file at the wrong place.
    s.truncate_on_write = false;
    s.raw_offset = 0;
    move_write_back(s);
    s.text_end_offset = -1;
    clear_read_state(s);
    return true;
}

bool text_seek_for_append(TextFile& stream, int64_t offset, bool cut_after)
{
    StreamState& s = state_of(stream);
    if (s.writing && !write_out(s)) return false;
    if (!descriptor_seek(s.fd, offset)) return false;
    clear_read_state(s);
    s.raw_offset = offset;
    move_write_back(s);
    // The descriptor is already in place, so the next write goes on from offset without
    // start_writing seeking again.
    s.writing = true;
    s.truncate_on_write = cut_after;
    return true;
}

bool text_close(TextFile& stream)
{
    StreamState& s = state_of(stream);
    if (s.fd < 0) return true;
    bool ok = !s.writing || write_out(s);
    // The error of a failed write outlasts the close; the close's own error counts only when the
    // writing went well.
    int saved = errno;
    if (!descriptor_close(s.fd) && ok) {
        ok = false;
        saved = errno;
    }
    // The links are part of the state, so the stream leaves the list of open files before the
    // state is reset.
    remove_open_file(s.open_links);
    give_back_text_buffer(s.read_buf);
    give_back_text_buffer(s.write_buf);
    s = StreamState{};
    errno = saved;
    return ok;
}

// Each close takes its stream off the list, which is what ends the loop; the results of the closes
// are not passed on.
void text_close_all()
{
    while (TextFile* file = any_open_file()) text_close(*file);
}
