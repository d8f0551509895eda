// Allocation with a hook for injected failures.
#include "platform/memory.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool (*alloc_failure_hook)(AllocSite site) = nullptr;

void* site_alloc(AllocSite site, size_t size)
{
    if (alloc_failure_hook && alloc_failure_hook(site)) return nullptr;
    return malloc(size);
}

void* site_realloc(AllocSite site, void* block, size_t size)
{
    if (alloc_failure_hook && alloc_failure_hook(site)) return nullptr;
    return realloc(block, size);
}

bool site_may_allocate(AllocSite site)
{
    return !alloc_failure_hook || !alloc_failure_hook(site);
}

void give_back_large_blocks(size_t from_bytes)
{
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
    // A threshold that is set stays: the library no longer raises it to
    // the size of each mapped block freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(from_bytes));
#else
    (void)from_bytes;
#endif
}
