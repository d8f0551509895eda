// Allocation with a hook for injected failures.
#include "platform/memory.h"

#include <cstdlib>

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
