// Large blocks mapped on their own and backed by large pages where the
// system offers them.
#include "platform/large_block.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {

// Under the address sanitizer every block comes from malloc, so that a read
// or write past its end is still caught.  GCC says so with a macro, Clang
// (the fuzz targets' compiler) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool blocks_may_be_mapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool blocks_may_be_mapped = false;
#else
constexpr bool blocks_may_be_mapped = true;
#endif
#else
constexpr bool blocks_may_be_mapped = true;
#endif

size_t round_up_to_unit(size_t size)
{
    return (size + large_block_unit - 1) / large_block_unit * large_block_unit;
}

// Maps length bytes (a whole number of units) starting on a unit boundary:
// one unit more is mapped and the unaligned ends are given back.  Null when
// the system refuses, for want of address space among others.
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

bool large_block_allocate(LargeBlock& block, size_t size)
{
    block = LargeBlock{};
    if (blocks_may_be_mapped && size >= large_block_mapping_from) {
        size_t length = round_up_to_unit(size);
        if (length >= size) {
            if (void* bytes = map_aligned(length)) {
#if defined(MADV_HUGEPAGE)
                // Only advice: without large pages the block is used as it is.
                madvise(bytes, length, MADV_HUGEPAGE);
#endif
                block = LargeBlock{bytes, size, length};
                return true;
            }
        }
    }
    // A mapping refused, perhaps under an address-space limit that a block
    // of the exact size still fits.
    void* bytes = malloc(size);
    if (!bytes) return false;
    block = LargeBlock{bytes, size, 0};
    return true;
}

void large_block_free(LargeBlock& block)
{
    if (!block.bytes) return;
    if (block.mapped) munmap(block.bytes, block.mapped);
    else free(block.bytes);
    block = LargeBlock{};
}
