// Blocks mapped by mmap, aligned to a unit so that the system may back them
// with large pages, and advised to be.
#include "platform/block_mapping.h"

#include <cstdint>
#include <sys/mman.h>

#include "platform/large_block.h"

namespace {

// Maps length bytes starting on a unit boundary: one unit more is mapped
// and the unaligned ends are given back.
void* map_aligned(size_t length)
{
    size_t reserved = length + large_block_unit;
    if (reserved < length) return nullptr;
    void* start = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(start);
    uintptr_t aligned = (first + large_block_unit - 1) / large_block_unit * large_block_unit;
    size_t head = aligned - first;
    size_t tail = reserved - head - length;
    if (head > 0) munmap(start, head);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* map_block(size_t length)
{
    void* bytes = map_aligned(length);
#if defined(MADV_HUGEPAGE)
    // Only advice: without large pages the block is used as it is.
    if (bytes) madvise(bytes, length, MADV_HUGEPAGE);
#endif
    return bytes;
}

void unmap_block(void* bytes, size_t length)
{
    munmap(bytes, length);
}
