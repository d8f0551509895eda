// Memory allocation for the run's buffers, pending names and the sort.
#pragma once

#include <cstddef>
#include <cstdlib>

// The places that allocate; a test build can make any one of them fail.
// line_table is the sort's one block for text and table, and the table's
// growth; sort_text the growth of its text.
enum class AllocSite { scan_buffer, pending, line_table, sort_text };

// Returns true when the allocation at this site is to fail.  Null in the
// tool itself; set by the fault-injection build of the tests.
extern bool (*alloc_failure_hook)(AllocSite site);

// malloc that returns nullptr on failure (real or injected).
void* site_alloc(AllocSite site, size_t size);

// realloc with the same failure rules.
void* site_realloc(AllocSite site, void* block, size_t size);

// False when an allocation at this site is to fail (an injected failure).
// For a piece carved from a block allocated before: it may fail as an
// allocation of its own would.
bool site_may_allocate(AllocSite site);

// Makes every block of at least from_bytes be mapped on its own and given
// back to the system as soon as it is freed.  By default the C library
// keeps a large freed block for reuse within the pool of the thread that
// freed it, once it has seen one such block freed; a process that frees
// large blocks on one thread and allocates their like on another (the
// server's names of a tags file, folded again on a new thread after the
// file changed) would then hold both.  Where the library has no such
// setting, nothing changes.
void give_back_large_blocks(size_t from_bytes);

// The deleter of a std::unique_ptr that owns a block from malloc.
struct FreeMallocBlock {
    void operator()(void* block) const { free(block); }
};
