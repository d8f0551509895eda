// Blocks of memory for the sort's table and text, which may run to a few
// megabytes, are filled once and are freed together at the end of the run.
#pragma once

#include <cstddef>

// A block from large_block_allocate.  From large_block_mapping_from bytes on
// it is mapped on its own, in whole units of large_block_unit bytes aligned
// to one, and the system is asked to back it with pages of that size where
// it can: touching a fresh megabyte page by page costs the kernel one fault
// for every 4 KiB, most of the time of reading a tags file back.  Smaller
// blocks, and any block the system will not map, come from malloc.
struct LargeBlock {
    void* bytes = nullptr;
    size_t size = 0;    // bytes asked for
    size_t mapped = 0;  // bytes mapped, 0 for a block from malloc
};

constexpr size_t large_block_unit = size_t{2} << 20;
constexpr size_t large_block_mapping_from = size_t{256} << 10;

// Allocates size bytes; false when the allocation fails, with block left
// empty.  Injected failures are the caller's to ask for (site_may_allocate).
bool large_block_allocate(LargeBlock& block, size_t size);

// Frees the block and leaves it empty; an empty block is left as it is.
void large_block_free(LargeBlock& block);

// RAII owner that frees the block when it goes out of scope.
struct LargeBlockOwner {
    LargeBlock block;
    LargeBlockOwner() = default;
    LargeBlockOwner(const LargeBlockOwner&) = delete;
    LargeBlockOwner& operator=(const LargeBlockOwner&) = delete;
    ~LargeBlockOwner() { large_block_free(block); }
};
