#pragma once
// Thread caches of free blocks in front of the engine heap. Each thread keeps
// a few freed blocks of each size class and hands them out again without the
// allocation mutex; it goes to the heap, under the mutex, only to refill an
// empty class or to give back half of a full one. Only blocks of the heap's
// own memory (not mapped), of chunks up to MEM_CACHE_MAX_CHUNK bytes and
// without a weak handle go through a cache; a cached block still looks in use
// to the heap, like a chunk in its fast bins, and its handle flag is clear.
//
// The allocated-bytes tally stays exact: a thread adds what it hands out and
// subtracts what it takes back into its own running delta, which only it
// writes; a reader under the allocation mutex adds every thread's delta to
// the tally (memCacheAllocatedDelta). The same goes for the count and bytes
// of the chunks a thread holds (memCacheHeld). A thread that ends gives its
// blocks back to the heap and leaves its delta behind in a total.
//
// Per-type counters are not kept here but in per-thread cells of their own
// (core/memory/memory_tally.h).

#include "core/types.h"

// Chunks of this size or smaller are cached (requests up to 4088 bytes).
constexpr size_t MEM_CACHE_MAX_CHUNK = 4096;

// A cached block of at least size bytes, its handle flag clear and its usable
// size already added to the calling thread's tally delta; null when the
// calling thread's cache has none (the caller then takes the locked path).
void *memCacheAllocate(size_t size);
// Under the allocation mutex, after the locked path served a request of size
// bytes: fills the calling thread's class of that size with a few blocks from
// the heap, so that the next requests of that size find one. Stops quietly
// when the heap has no more.
void memCacheRefillLocked(size_t size);
// Takes a block that the caller is done with into the calling thread's cache
// and subtracts its usable size from the thread's tally delta; FALSE (nothing
// done) for a block that has to go the locked way: too large, mapped, or
// with a weak handle. Takes the allocation mutex itself when the class is
// full. Not to be called with the allocation mutex held.
BOOL memCacheFree(void *pvBlock);
// Under the allocation mutex: gives every block of the calling thread's cache
// back to the heap (before the heap is declared out of memory).
void memCacheReturnOwnLocked(void);

// Under the allocation mutex: the sum of every thread's tally delta, those of
// threads that ended included.
SQUAD memCacheAllocatedDelta(void);
// Under the allocation mutex: the chunks all thread caches hold, and their
// bytes.
void memCacheHeld(size_t &ctChunks, size_t &slBytes);
