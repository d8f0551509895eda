// The buffers of closed streams, kept by each thread and pooled across
// threads, so that scanning many files allocates nothing per file.
#include "platform/text_buffer_pool.h"

#include <cstdlib>
#include <iterator>
#include <mutex>

namespace {

// Buffers of closed streams, kept by each thread for its next open.  Plain
// data, so that a thread needs no destructor registered (which may fail for
// want of memory and end the process); text_pool_spare_buffers hands them on.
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

}  // namespace

char* take_text_buffer()
{
    if (spare.count > 0) return spare.buffer[--spare.count];
    {
        std::lock_guard<std::mutex> hold(pool_lock);
        if (pool.count > 0) return pool.buffer[--pool.count];
    }
    return static_cast<char*>(malloc(text_buffer_size + text_read_padding));
}

void give_back_text_buffer(char* buffer)
{
    if (!buffer) return;
    if (spare.count < static_cast<int>(std::size(spare.buffer))) spare.buffer[spare.count++] = buffer;
    else free(buffer);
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
