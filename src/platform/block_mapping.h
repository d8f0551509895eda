// Blocks of whole units of large_block_unit bytes mapped on their own, for
// the large blocks: the system's side.
#pragma once

#include <cstddef>

// Maps length bytes (a whole number of units) of fresh zeroed memory,
// backed by large pages where the system offers them; null when the
// system refuses, for want of address space among others.
void* map_block(size_t length);

// Gives a block from map_block back to the system.
void unmap_block(void* bytes, size_t length);
