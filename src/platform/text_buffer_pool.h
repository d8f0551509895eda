// The buffers of text streams, kept for reuse: each thread keeps those of
// the streams it closed for its next opens, and a thread about to end hands
// them to a pool that the threads started after it take from.
#pragma once

#include <cstddef>

// The bytes a stream reads or writes at a time.
constexpr size_t text_buffer_size = 64 * 1024;
// Bytes after the buffered text of a reading stream that may be loaded and
// hold zeros: readers that load many bytes at once may look past the text.
constexpr size_t text_read_padding = 128;

// A buffer of text_buffer_size + text_read_padding bytes: one this thread
// kept, else one from the pool, else a fresh one; nullptr when memory is
// short.
char* take_text_buffer();

// Keeps buffer for this thread's next take (or frees it when the thread
// keeps enough); nullptr is ignored.
void give_back_text_buffer(char* buffer);

// Hands the buffers this thread keeps to the threads started after it; for
// a thread about to end.
void text_pool_spare_buffers();

// Frees the buffers of the threads that have ended, once no more are to
// start: a process under a memory limit has their room back.
void text_free_pooled_buffers();
