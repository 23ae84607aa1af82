// A pool of memory blocks in four size classes (32, 128, 512 and 2048 bytes). Freed blocks wait
// on their class's list for reuse; larger requests go straight to the heap. Destroying the pool
// frees every block it handed out.
#pragma once

#include <halvexa/result.h>

#include <cstddef>

namespace hx_xml {

struct BlockPool;

// guarded: every call takes the pool's critical section, for a pool shared between threads.
HxResult BlockPool_Create(BlockPool** pool, bool guarded);
void* BlockPool_Alloc(BlockPool* pool, size_t size);  // zeroed; null when out of memory
void BlockPool_Free(BlockPool* pool, void* block);
void BlockPool_Destroy(BlockPool** pool);

}  // namespace hx_xml
