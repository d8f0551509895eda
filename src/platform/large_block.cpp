// Large blocks mapped on their own where the system lets them, and from
// malloc otherwise; the mapping itself is the system's (block_mapping.h).
#include "platform/large_block.h"

#include <cstdlib>

#include "platform/block_mapping.h"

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

}  // namespace

bool large_block_allocate(LargeBlock& block, size_t size)
{
    block = LargeBlock{};
    if (blocks_may_be_mapped && size >= large_block_mapping_from) {
        size_t length = round_up_to_unit(size);
        if (length >= size) {
            if (void* bytes = map_block(length)) {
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
    if (block.mapped) unmap_block(block.bytes, block.mapped);
    else free(block.bytes);
    block = LargeBlock{};
}
