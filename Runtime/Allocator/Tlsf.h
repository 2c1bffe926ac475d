#pragma once

#include <cstddef>

// Two-Level Segregated Fit: constant-time allocation inside one memory pool.
//
// Configuration: 8-byte block alignment, 24-byte minimum block, requests below
// 2^32; 25 first-level classes of 32 second-level lists. The control structure sits
// at the start of the memory given to tlsf_create and one pool takes the rest.
// Not thread-safe: the owner locks.
using tlsf_t = void*;
using tlsf_walker = void (*)(void* block, size_t size, int used, void* user);

// Bytes of the control structure, and the least memory tlsf_create accepts.
size_t tlsf_size();
size_t tlsf_min_create_size();

// Null (with a console message) when the memory is too small for a pool.
tlsf_t tlsf_create(void* memory, size_t bytes);
void* tlsf_memalign(tlsf_t control, size_t alignment, size_t size);
// Grows or shrinks in place when it can, else allocates, copies and frees. Null
// leaves the block untouched; size 0 frees the block and returns null.
void* tlsf_realloc(tlsf_t control, void* block, size_t alignment, size_t size);
void tlsf_free(tlsf_t control, void* block);
size_t tlsf_block_size(const void* block);
// Number of inconsistencies between the bitmaps, the free lists and the blocks.
int tlsf_check(tlsf_t control);
// Visits every block of the pool; a null walker prints each block.
void tlsf_walk_pool(tlsf_t control, tlsf_walker walker, void* user);
