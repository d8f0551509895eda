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
#include <iterator>
#include <mutex>

namespace {

TextFile* open_files = nullptr;
std::mutex open_files_lock;

// Buffers of closed streams, kept by each thread for its next open, so that
// scanning many files allocates nothing per file.  Plain data, so that a
// thread needs no destructor registered (which may fail for want of memory
// and end the process); text_pool_spare_buffers hands them on.
struct SpareBuffers {
    char* buffer[4];
    int count;
};

constinit thread_local SpareBuffers spare{};

// Buffers of threads that have ended, for the threads started after them:
// the worker threads of each file spec take those of the last one's, so
// that a scan of many file specs maps no fresh buffers for each.  A global
// because every open, on any thread, may take from it.
struct BufferPool {
    char* buffer[32];
    int count;
};

constinit BufferPool pool{};
std::mutex pool_lock;

char* take_buffer()
{
    if (spare.count > 0) return spare.buffer[--spare.count];
    {
        std::lock_guard<std::mutex> hold(pool_lock);
        if (pool.count > 0) return pool.buffer[--pool.count];
    }
    return static_cast<char*>(malloc(text_buffer_size + text_read_padding));
}

void give_back_buffer(char* buffer)
{
    if (!buffer) return;
    if (spare.count < static_cast<int>(std::size(spare.buffer))) spare.buffer[spare.count++] = buffer;
    else free(buffer);
}

void register_open(TextFile& file)
{
    std::lock_guard<std::mutex> hold(open_files_lock);
    file.prev_open = nullptr;
    file.next_open = open_files;
    if (open_files) open_files->prev_open = &file;
    open_files = &file;
}

void unregister_open(TextFile& file)
{
    std::lock_guard<std::mutex> hold(open_files_lock);
    if (file.prev_open) file.prev_open->next_open = file.next_open;
    else if (open_files == &file) open_files = file.next_open;
    if (file.next_open) file.next_open->prev_open = file.prev_open;
    file.next_open = file.prev_open = nullptr;
}

DescriptorAccess descriptor_access(OpenMode mode)
{
    switch (mode) {
    case OpenMode::read: return DescriptorAccess::read;
    case OpenMode::update: return DescriptorAccess::read_write;
    case OpenMode::create_update: return DescriptorAccess::create_read_write;
    case OpenMode::create_write: return DescriptorAccess::create_write;
    case OpenMode::read_regular: return DescriptorAccess::read_not_waiting;
    }
    return DescriptorAccess::read;
}

void clear_read_state(TextFile& file)
{
    file.read_pos = file.read_end = 0;
    file.at_text_end = false;
    file.saw_ctrl_z = false;
    file.read_error = 0;
}

// After a seek, bytes are handed to the disk from the new place on.
void move_write_back(TextFile& file)
{
    if (file.write_back_from >= 0) file.write_back_from = file.raw_offset;
}

// Writes the whole buffer to the descriptor; a failure is remembered so that
// every later write and the close report it too.
bool write_out(TextFile& file)
{
    if (file.write_error) {
        errno = file.write_error;
        return false;
    }
    if (file.truncate_on_write && file.write_len > 0) {
        if (!descriptor_truncate(file.fd, file.raw_offset)) {
            file.write_error = errno;
            return false;
        }
        file.truncate_on_write = false;
    }
    size_t done = 0;
    while (done < file.write_len) {
        ptrdiff_t n = descriptor_write(file.fd, file.write_buf + done, file.write_len - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            file.write_error = errno;
            return false;
        }
        if (n == 0) {
            file.write_error = EIO;
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
        file.raw_offset += n;
    }
    file.write_len = 0;
    if (file.write_back_from >= 0 && file.raw_offset - file.write_back_from >= text_write_back_step) {
        start_writing_to_disk(file.fd, file.write_back_from, file.raw_offset - file.write_back_from);
        file.write_back_from = file.raw_offset;
    }
    return true;
}

// Turns a reading stream into a writing one at its logical position.
bool start_writing(TextFile& file)
{
    if (file.writing) return true;
    int64_t logical = file.raw_offset - static_cast<int64_t>(file.read_end - file.read_pos);
    if (!descriptor_seek(file.fd, logical)) {
        file.write_error = errno;
        return false;
    }
    file.raw_offset = logical;
    move_write_back(file);
    clear_read_state(file);
    file.writing = true;
    return true;
}

// Keeps the identity of a regular file, found by the same look; false for
// anything else.
bool keep_identity_of_regular_file(TextFile& file)
{
    file.identity_known = descriptor_file_identity(file.fd, file.identity);
    return file.identity_known;
}

// Copies the n bytes at from to to, every CR left out, and returns how many
// were copied.  Sixteen bytes are loaded and stored at a time: a store
// takes the bytes up to the next CR, and the next load begins after it,
// so that "ab\r\ncd" costs two steps, one storing "ab" (and bytes that the
// next store overwrites), one storing "\ncd".  A store never ends past the
// load it came from, so it stays within the n bytes of out.
size_t copy_without_carriage_returns(const char* from, size_t n, char* to)
{
    size_t in = 0;
    size_t out = 0;
#if defined(__SSE2__)
    while (n - in >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + out), chunk);
        unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(bytes_equal(chunk, '\r')));
        if (!crs) {
            in += 16;
            out += 16;
            continue;
        }
        unsigned before = static_cast<unsigned>(__builtin_ctz(crs));
        in += before + 1;
        out += before;
    }
#endif
    for (; in < n; ++in) {
        to[out] = from[in];
        out += from[in] != '\r';
    }
    return out;
}

}  // namespace

namespace text_file_detail {

bool fill(TextFile& file)
{
    if (file.at_text_end) return false;
    if (file.writing) {
        if (!write_out(file)) {
            file.at_text_end = true;
            file.read_error = errno;
            return false;
        }
        file.writing = false;
    }
    for (;;) {
        ptrdiff_t n = descriptor_read(file.fd, file.read_buf, text_buffer_size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.read_error = errno;
            file.at_text_end = true;
            return false;
        }
        if (n == 0) {
            file.at_text_end = true;
            file.text_end_offset = file.raw_offset;
            return false;
        }
        file.read_pos = 0;
        file.read_end = static_cast<size_t>(n);
        file.raw_offset += n;
        // Readers that load many bytes at once may look past the text.
        memset(file.read_buf + n, 0, text_read_padding);
        return true;
    }
}

void end_text_at_ctrl_z(TextFile& file)
{
    file.at_text_end = true;
    file.saw_ctrl_z = true;
    file.text_end_offset =
        file.raw_offset - static_cast<int64_t>(file.read_end - file.read_pos);
}

}  // namespace text_file_detail

bool text_open(TextFile& file, const char* name, OpenMode mode)
{
    file = TextFile{};
    bool reads = mode != OpenMode::create_write;
    bool writes = mode != OpenMode::read && mode != OpenMode::read_regular;
    if (reads) file.read_buf = take_buffer();
    if (writes) file.write_buf = take_buffer();
    if ((reads && !file.read_buf) || (writes && !file.write_buf)) {
        give_back_buffer(file.read_buf);
        give_back_buffer(file.write_buf);
        file = TextFile{};
        errno = ENOMEM;
        return false;
    }
    file.fd = descriptor_open(name, descriptor_access(mode));
    if (file.fd >= 0 && mode == OpenMode::read_regular && !keep_identity_of_regular_file(file)) {
        descriptor_close(file.fd);
        file.fd = -1;
        errno = EINVAL;
    }
    if (file.fd < 0) {
        int saved = errno;
        give_back_buffer(file.read_buf);
        give_back_buffer(file.write_buf);
        file = TextFile{};
        errno = saved;
        return false;
    }
    file.writing = !reads;
    register_open(file);
    return true;
}

bool text_identity(const TextFile& file, FileIdentity& id)
{
    if (!file.identity_known) return file.fd >= 0 && descriptor_file_identity(file.fd, id);
    id = file.identity;
    return true;
}

size_t text_read_line(TextFile& file, char* buf, size_t max_chars)
{
    return text_read_line_searching(file, buf, max_chars, find_line_special);
}

const char* text_buffered(const TextFile& file, size_t& len)
{
    len = file.at_text_end || file.writing ? 0 : file.read_end - file.read_pos;
    return file.read_buf + file.read_pos;
}

void text_consume(TextFile& file, size_t n)
{
    file.read_pos += n;
}

bool text_read_whole_line(TextFile& file, std::string& line)
{
    line.clear();
    for (;;) {
        size_t taken = 0;
        bool complete = text_file_detail::take_text(
            file, text_buffer_size, [&](const char* text, size_t n) { line.append(text, n); }, find_line_special,
            taken);
        if (complete) break;
    }
    return !line.empty();
}

size_t text_read_text(TextFile& file, char* out, size_t room)
{
    size_t stored = 0;
    while (stored < room) {
        if (file.read_pos == file.read_end && !text_file_detail::fill(file)) break;
        const char* start = file.read_buf + file.read_pos;
        size_t want = std::min(file.read_end - file.read_pos, room - stored);
        const char* ctrl_z = static_cast<const char*>(memchr(start, 0x1A, want));
        size_t span = ctrl_z ? static_cast<size_t>(ctrl_z - start) : want;
        // The text before the Ctrl-Z (or all of it) with every CR left out.
        stored += copy_without_carriage_returns(start, span, out + stored);
        file.read_pos += span;
        if (ctrl_z) {
            text_file_detail::end_text_at_ctrl_z(file);
            break;
        }
    }
    return stored;
}

bool text_count_lines(TextFile& file, TextLineCount& count)
{
    if (file.read_pos == file.read_end && !text_file_detail::fill(file)) return false;
    const char* start = file.read_buf + file.read_pos;
    size_t len = file.read_end - file.read_pos;
    const char* ctrl_z = static_cast<const char*>(memchr(start, 0x1A, len));
    const char* end = ctrl_z ? ctrl_z : start + len;
    count.ended += static_cast<int64_t>(count_byte(start, static_cast<size_t>(end - start), '\n'));
    // What follows the last line feed, if anything but CRs, is an open line.
    const char* after_last = end;
    while (after_last > start && after_last[-1] != '\n') --after_last;
    bool text_after = false;
    for (const char* p = after_last; p < end && !text_after; ++p) text_after = *p != '\r';
    count.last_open = text_after || (after_last == start && count.last_open);
    file.read_pos += static_cast<size_t>(end - start);
    if (!ctrl_z) return true;
    text_file_detail::end_text_at_ctrl_z(file);
    return false;
}

int64_t text_file_size(const TextFile& file)
{
    return file.fd < 0 ? -1 : descriptor_size(file.fd);
}

bool text_write(TextFile& file, const char* text, size_t len)
{
    if (!start_writing(file)) return false;
    while (len > 0) {
        // Room for the longest expansion of one character: CR LF.
        if (text_buffer_size - file.write_len < 2 && !write_out(file)) return false;
        size_t room = text_buffer_size - file.write_len - 1;
        size_t chunk = std::min(len, room);
        const char* lf = static_cast<const char*>(memchr(text, '\n', chunk));
        size_t plain = lf ? static_cast<size_t>(lf - text) : chunk;
        memcpy(file.write_buf + file.write_len, text, plain);
        file.write_len += plain;
        text += plain;
        len -= plain;
        if (lf) {
            file.write_buf[file.write_len++] = '\r';
            file.write_buf[file.write_len++] = '\n';
            text += 1;
            len -= 1;
        }
    }
    if (file.write_error) {
        errno = file.write_error;
        return false;
    }
    return true;
}

bool text_write_line(TextFile& file, const char* text, size_t len)
{
    if (!start_writing(file)) return false;
    for (;;) {
        size_t chunk = std::min(len, text_buffer_size - file.write_len);
        memcpy(file.write_buf + file.write_len, text, chunk);
        file.write_len += chunk;
        text += chunk;
        len -= chunk;
        if (len == 0 && text_buffer_size - file.write_len >= 2) break;
        if (!write_out(file)) return false;
    }
    file.write_buf[file.write_len++] = '\r';
    file.write_buf[file.write_len++] = '\n';
    if (file.write_error) {
        errno = file.write_error;
        return false;
    }
    return true;
}

bool text_flush(TextFile& file)
{
    if (!file.writing) return file.write_error == 0;
    return write_out(file);
}

void text_write_back_early(TextFile& file)
{
    file.write_back_from = file.raw_offset;
}

bool text_rewind(TextFile& file)
{
    if (file.writing && !write_out(file)) return false;
    if (!descriptor_seek(file.fd, 0)) return false;
    file.writing = false;
    file.truncate_on_write = false;
    file.raw_offset = 0;
    move_write_back(file);
    file.text_end_offset = -1;
    clear_read_state(file);
    return true;
}

bool text_seek_for_append(TextFile& file, int64_t offset, bool cut_after)
{
    if (file.writing && !write_out(file)) return false;
    if (!descriptor_seek(file.fd, offset)) return false;
    clear_read_state(file);
    file.raw_offset = offset;
    move_write_back(file);
    file.writing = true;
    file.truncate_on_write = cut_after;
    return true;
}

bool text_close(TextFile& file)
{
    if (file.fd < 0) return true;
    bool ok = !file.writing || write_out(file);
    int saved = errno;
    if (!descriptor_close(file.fd) && ok) {
        ok = false;
        saved = errno;
    }
    unregister_open(file);
    give_back_buffer(file.read_buf);
    give_back_buffer(file.write_buf);
    file = TextFile{};
    errno = saved;
    return ok;
}

void text_pool_spare_buffers()
{
    std::lock_guard<std::mutex> hold(pool_lock);
    while (spare.count > 0) {
        char* buffer = spare.buffer[--spare.count];
        if (pool.count < static_cast<int>(std::size(pool.buffer))) pool.buffer[pool.count++] = buffer;
        else free(buffer);
    }
}

void text_free_pooled_buffers()
{
    std::lock_guard<std::mutex> hold(pool_lock);
    while (pool.count > 0) free(pool.buffer[--pool.count]);
}

void text_close_all()
{
    for (;;) {
        TextFile* file;
        {
            std::lock_guard<std::mutex> hold(open_files_lock);
            file = open_files;
        }
        if (!file) break;
        text_close(*file);
    }
}
