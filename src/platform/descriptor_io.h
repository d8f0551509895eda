// Files open by descriptor, through the system's own calls: the one place
// where the text streams and the file services reach the system's file
// input and output.  Every descriptor carries bytes unchanged (no line-end
// or Ctrl-Z rules of the system's own: the streams apply the tool's).
#pragma once

#include <cstddef>
#include <cstdint>

// "Not waiting": a FIFO or a device in the file's place does not hold the
// open (the caller then finds it is no regular file).
enum class DescriptorAccess {
    read,                            // an existing file
    read_not_waiting,                // an existing file
    read_write_not_waiting,          // an existing file, not truncated
    create_read_write_not_waiting,   // created empty, or an existing one truncated
    create_write,                    // created empty, or an existing one truncated; writing only
    create_new,                      // created, writing only; fails when the name exists (a link too)
};

// Opens name (UTF-8); -1 with errno set when the system refuses.  The
// descriptor is not handed to programs the tool starts.
int descriptor_open(const char* name, DescriptorAccess access);

// Bytes read into buf, 0 at the end of the file, -1 with errno (EINTR
// included: the caller decides whether to try again).
ptrdiff_t descriptor_read(int fd, void* buf, size_t len);

// Bytes written from buf, or -1 with errno as for a read.
ptrdiff_t descriptor_write(int fd, const void* buf, size_t len);

// Moves the file position to offset from the start; false with errno.
bool descriptor_seek(int fd, int64_t offset);

// Cuts (or extends) the file to length bytes; false with errno.
bool descriptor_truncate(int fd, int64_t length);

// The file's size in bytes, or -1 when it cannot be had.
int64_t descriptor_size(int fd);

// True when the descriptor is open on a regular file.
bool descriptor_is_regular_file(int fd);

// Closes the descriptor; false with errno when the close reports an
// error (a delayed write that failed).
bool descriptor_close(int fd);
