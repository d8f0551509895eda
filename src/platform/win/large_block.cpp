// Blocks mapped by VirtualAlloc on Windows, reserved and committed at once,
// so that freeing one gives its address space back at once.  Large pages
// need a privilege a user seldom holds, so the blocks use the usual pages.
#include "platform/block_mapping.h"

#include <windows.h>

void* map_block(size_t length)
{
    return VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_block(void* bytes, size_t)
{
    VirtualFree(bytes, 0, MEM_RELEASE);
}
