#pragma once
// The heap's allocation for the thread caches (core/memory/memory_cache.h).

#include <cstddef>

// As heapAlloc, but a chunk that neither the bins nor the top chunk can serve
// grows the heap instead of getting a mapping of its own, whatever its size:
// for blocks that a thread cache keeps and hands out again, which a mapping
// would serve once before it is unmapped. Under the allocation mutex.
void *heapAllocUnmapped(size_t size);

// The first blocks of a run of heapAllocUnmapped calls of one size, into apv,
// as far as the last remainder or the top chunk serves them: where that many
// single calls would each have carved the next block from the remainder or
// the top, they are carved in one pass, and where they would each have grown
// the top for one block, it grows once for the rest. Every block is of the
// size's own chunk. Returns how many (at most ct, maybe none); the rest of
// the run is left to single calls. Under the allocation mutex.
size_t heapCarveUnmappedRun(size_t size, void **apv, size_t ct);
