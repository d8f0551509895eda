// Large blocks on Windows: from a size on, reserved and committed by
// VirtualAlloc on their own, so that freeing one gives its address space
// back at once.  Large pages need a privilege a user seldom holds, so
// blocks use the usual pages.
#include "platform/large_block.h"

#include <cstdlib>
#include <windows.h>

bool large_block_allocate(LargeBlock& block, size_t size)
{
    block = LargeBlock{};
    if (size >= large_block_mapping_from) {
        size_t length = (size + large_block_unit - 1) / large_block_unit * large_block_unit;
        if (length >= size) {
            if (void* bytes = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
                block = LargeBlock{bytes, size, length};
                return true;
            }
        }
    }
    void* bytes = malloc(size);
    if (!bytes) return false;
    block = LargeBlock{bytes, size, 0};
    return true;
}

void large_block_free(LargeBlock& block)
{
    if (!block.bytes) return;
    if (block.mapped) VirtualFree(block.bytes, 0, MEM_RELEASE);
    else free(block.bytes);
    block = LargeBlock{};
}
