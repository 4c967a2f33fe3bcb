#pragma once
// The heap's allocation for the thread caches (core/memory/memory_cache.h).

#include <cstddef>

// As heapAlloc, but a chunk that neither the bins nor the top chunk can serve
// grows the heap instead of getting a mapping of its own, whatever its size:
// for blocks that a thread cache keeps and hands out again, which a mapping
// would serve once before it is unmapped. Under the allocation mutex.
void *heapAllocUnmapped(size_t size);
