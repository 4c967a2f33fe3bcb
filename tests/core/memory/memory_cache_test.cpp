// The thread caches in front of the engine heap: blocks move between threads,
// tallies stay exact, and an ending thread gives its blocks back.

#include "core/memory/memory.h"

#include "core/handles/handles.h"
#include "core/memory/heap.h"
#include "core/meta/types/data_type.h"
#include "core/threads/mutex.h"
#include "tests/support/system_heap_skip.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

SQUAD Allocated(void) { return memGetTallies().mt_slAllocated; }

// What the thread caches hold: the statistics count it with the fast bins,
// the heap itself does not.
size_t CachedChunks(void) {
  CMutex &mx = memGetAllocationMutex();
  mx.Lock();
  const size_t ct = memGetStatistics().ms_ctFastChunks - heapInfo().hi_ctFastChunks;
  mx.Unlock();
  return ct;
}

enum BlockKind { BK_TYPED, BK_ARRAY, BK_RAW, BK_OBJECT, BK_HANDLED, BK_COUNT };

struct SBlock {
  UBYTE *bl_pub;
  size_t bl_size;
  BlockKind bl_eKind;
  CDataType *bl_pdt;
  UBYTE bl_ubFill;
  ULONG bl_ulHandle;
};

// What each refill of a fresh thread's class took, in order, over the first
// ctRefills refills: the thread allocates blocks of size bytes and keeps them.
// An allocation that finds the class empty is served on the locked path and
// refills the class, so the chunks the caches hold rise by what the refill
// took; one served from the class lowers them by one. bAnyMapped tells
// whether any block handed out was a mapping of its own.
std::vector<size_t> RefillsOfAFreshThread(size_t size, size_t ctRefills, bool &bAnyMapped) {
  std::vector<size_t> actRefills;
  bAnyMapped = false;
  std::thread th([&] {
    std::vector<void *> apv;
    apv.reserve(256);
    actRefills.reserve(ctRefills);
    while (actRefills.size() < ctRefills && apv.size() < 256) {
      const size_t ctBefore = CachedChunks();
      apv.push_back(memAllocateRaw(size));
      const size_t ctAfter = CachedChunks();
      if (ctAfter > ctBefore) actRefills.push_back(ctAfter - ctBefore);
      if ((heapChunkHeader(apv.back()) & HEAP_MAPPED) != 0) bAnyMapped = true;
    }
    for (void *pv : apv) memFreeRaw(pv);
  });
  th.join();
  return actRefills;
}

// One thread's inbox: the blocks that another thread allocated for it to free.
struct SMailbox {
  std::mutex mb_mx;
  std::vector<SBlock> mb_abl;
};

}  // namespace

// Eight threads allocate blocks of every kind and size class (and larger ones,
// and mapped ones) and hand each to the next thread, which checks its contents
// and frees it. Afterwards every tally is back where it started, and the
// per-type counters saw exactly one change per allocation and per free.
TEST(MemoryCacheStress, EightThreadsFreeEachOthersBlocks) {
  SKIP_ON_SYSTEM_HEAP();
  constexpr INDEX ctThreads = 8;
  constexpr INDEX ctBlocksPerThread = 4000;
  CDataType adt[2];
  // The weak-handle table grows to the most handles alive at once and stays
  // so: let it grow beyond what the threads below can reach before counting.
  {
    std::vector<void *> apv;
    for (INDEX i = 0; i < ctThreads * ctBlocksPerThread / 4; i++) {
      apv.push_back(memAllocateRaw(16));
      hdlPointerToHandle(apv.back());
    }
    for (void *pv : apv) memFreeRaw(pv);
  }
  const SQUAD slBefore = Allocated();
  const size_t aslSizes[] = {0, 1, 24, 64, 100, 500, 1000, 1100, 2000, 3000, 4000, 4088, 4089, 5000, 70000};

  SMailbox amb[ctThreads];
  std::barrier<> bar(ctThreads);
  std::vector<std::thread> ath;
  std::atomic<INDEX> ctBadContents{0}, ctBadHandles{0}, ctTypedOps{0};

  for (INDEX iThread = 0; iThread < ctThreads; iThread++) {
    ath.emplace_back([&, iThread] {
      std::mt19937_64 rng(1000 + iThread);
      auto FreeBlock = [&](const SBlock &bl) {
        for (size_t i = 0; i < bl.bl_size; i += 1 + bl.bl_size / 16) {
          if (bl.bl_pub[i] != bl.bl_ubFill) ctBadContents++;
        }
        switch (bl.bl_eKind) {
          case BK_TYPED: memFreeTyped(bl.bl_pub, bl.bl_pdt); break;
          case BK_ARRAY:
            memAccountFreeArray(bl.bl_pub, bl.bl_pdt);
            memFreeArray(bl.bl_pub);
            break;
          case BK_RAW: memFreeRaw(bl.bl_pub); break;
          case BK_OBJECT:
            memAccountFree(bl.bl_pub, bl.bl_pdt);
            memFree(bl.bl_pub);
            break;
          case BK_HANDLED:
            if (hdlHandleToPointer(bl.bl_ulHandle) != bl.bl_pub) ctBadHandles++;
            memFreeRaw(bl.bl_pub);
            break;
          case BK_COUNT: break;
        }
      };
      auto EmptyInbox = [&] {
        std::vector<SBlock> abl;
        {
          std::lock_guard<std::mutex> lg(amb[iThread].mb_mx);
          abl.swap(amb[iThread].mb_abl);
        }
        for (const SBlock &bl : abl) FreeBlock(bl);
      };
      for (INDEX iBlock = 0; iBlock < ctBlocksPerThread; iBlock++) {
        const UQUAD ulRoll = rng();
        SBlock bl{};
        bl.bl_size = aslSizes[ulRoll % ARRAYCOUNT(aslSizes)] + (ulRoll >> 8) % 24;
        bl.bl_eKind = BlockKind((ulRoll >> 16) % BK_COUNT);
        bl.bl_pdt = &adt[(ulRoll >> 24) % 2];
        bl.bl_ubFill = UBYTE(ulRoll >> 32);
        switch (bl.bl_eKind) {
          case BK_TYPED: bl.bl_pub = static_cast<UBYTE *>(memAllocateTyped(bl.bl_size, bl.bl_pdt)); break;
          case BK_ARRAY:
            bl.bl_pub = static_cast<UBYTE *>(memAllocateArray(bl.bl_size, INDEX(bl.bl_size % 5), bl.bl_pdt));
            break;
          case BK_RAW: bl.bl_pub = static_cast<UBYTE *>(memAllocateRaw(bl.bl_size)); break;
          case BK_OBJECT: bl.bl_pub = static_cast<UBYTE *>(memAllocate(bl.bl_size, bl.bl_pdt)); break;
          case BK_HANDLED:
            bl.bl_pub = static_cast<UBYTE *>(memAllocateRaw(bl.bl_size));
            bl.bl_ulHandle = hdlPointerToHandle(bl.bl_pub);
            break;
          case BK_COUNT: break;
        }
        if (bl.bl_eKind != BK_RAW && bl.bl_eKind != BK_HANDLED) ctTypedOps++;
        std::memset(bl.bl_pub, bl.bl_ubFill, bl.bl_size);
        // Most blocks go to the next thread; some are freed here.
        if ((ulRoll >> 40) % 4 != 0) {
          std::lock_guard<std::mutex> lg(amb[(iThread + 1) % ctThreads].mb_mx);
          amb[(iThread + 1) % ctThreads].mb_abl.push_back(bl);
        } else {
          FreeBlock(bl);
        }
        if (iBlock % 64 == 0) EmptyInbox();
        // Reports read the tallies while the others allocate.
        if (iThread == 0 && iBlock % 512 == 0) {
          memGetStatistics();
          memGetTallies();
        }
      }
      bar.arrive_and_wait();  // every block has been handed over
      EmptyInbox();
    });
  }
  for (std::thread &th : ath) th.join();

  EXPECT_EQ(ctBadContents.load(), 0);
  EXPECT_EQ(ctBadHandles.load(), 0);
  EXPECT_EQ(Allocated(), slBefore);
  EXPECT_EQ(memGetStatistics().ms_slAllocated, Allocated());
  SLONG ctChanges = 0;
  for (CDataType &dt : adt) {
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctArrays, 0);
    EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
    ctChanges += dt.dt_mcMemory.dtm_ctChanges;
  }
  EXPECT_EQ(ctChanges, 2 * ctTypedOps.load());
}

// A thread's freed blocks wait in its cache, where the statistics count them
// as free; when the thread ends they go back to the heap, and what it
// allocated and freed leaves the tally as it was.
TEST(MemoryCacheThreads, AnEndingThreadGivesItsBlocksBack) {
  SKIP_ON_SYSTEM_HEAP();
  const SQUAD slBefore = Allocated();
  const size_t ctCachedBefore = CachedChunks();
  SQUAD slAllocatedInside = 0;
  size_t ctCachedInside = 0;
  MemStatistics msBeforeFree{}, msAfterFree{};
  // A chunk taken whole from a free one that leaves too little to split off
  // is larger than the request's: the blocks' own sizes count, which depend
  // on what earlier tests left in the heap.
  SQUAD slUsable = 0;
  std::thread th([&] {
    std::vector<void *> apv;
    for (INDEX i = 0; i < 10; i++) apv.push_back(memAllocateRaw(1000));
    for (void *pv : apv) slUsable += SQUAD(memGetUsableSize(pv));
    slAllocatedInside = Allocated();
    msBeforeFree = memGetStatistics();
    for (void *pv : apv) memFreeRaw(pv);
    msAfterFree = memGetStatistics();
    ctCachedInside = CachedChunks();
  });
  th.join();

  const size_t slChunk = heapChunkForRequest(1000);
  EXPECT_GE(slUsable, 10 * SQUAD(slChunk - HEAP_WORD));
  const size_t slChunks = size_t(slUsable) + 10 * HEAP_WORD;
  EXPECT_EQ(slAllocatedInside, slBefore + slUsable);
  EXPECT_GE(ctCachedInside, ctCachedBefore + 10);
  EXPECT_EQ(msAfterFree.ms_slUsedBytes + slChunks, msBeforeFree.ms_slUsedBytes);
  EXPECT_EQ(msAfterFree.ms_slFreeBytes, msBeforeFree.ms_slFreeBytes + slChunks);
  EXPECT_EQ(Allocated(), slBefore);
  EXPECT_EQ(CachedChunks(), ctCachedBefore);
}

// The largest class's chunks reach the heap's mapping threshold. When no free
// chunk of the heap can serve them, a refill still fills the class (growing
// the heap) instead of mapping a block, unmapping it at once and leaving the
// class empty for the next request to do the same.
TEST(MemoryCacheRefill, TheLargestClassFillsWhenNoFreeChunkServesIt) {
  SKIP_ON_SYSTEM_HEAP();
  constexpr size_t slLargest = 4088;
  // Every free chunk that could serve the largest class is taken first, so
  // that the next one would have to come from the system.
  std::vector<void *> apvTaken;
  CMutex &mx = memGetAllocationMutex();
  mx.Lock();
  for (;;) {
    void *pv = heapAlloc(slLargest);
    ASSERT_NE(pv, nullptr);
    if ((heapChunkHeader(pv) & HEAP_MAPPED) != 0) {
      heapFree(pv);
      break;
    }
    apvTaken.push_back(pv);
  }
  mx.Unlock();

  // Chunks below 4096 taken from the class of 4096: the refills grow from
  // one block to half the class's room of 16, every block from the heap.
  bool bAnyMapped = true;
  const std::vector<size_t> actRefills = RefillsOfAFreshThread(4000, 5, bAnyMapped);

  mx.Lock();
  for (void *pv : apvTaken) heapFree(pv);
  mx.Unlock();
  EXPECT_EQ(actRefills, (std::vector<size_t>{1, 2, 4, 8, 8}));
  EXPECT_FALSE(bAnyMapped);
}

// A thread's first refill of a class takes one block and each later one twice
// as many, up to half the class's room: a class that serves a thread two
// blocks costs two blocks, not half its room, while one in steady use still
// refills in large steps.
TEST(MemoryCacheRefill, RefillsOfAClassDoubleUpToHalfItsRoom) {
  SKIP_ON_SYSTEM_HEAP();
  struct SCase {
    size_t size;
    std::vector<size_t> actRefills;
  };
  const SCase acs[] = {
      {24, {1, 2, 4, 8, 16, 32, 32}},  // class of 32: room for 64
      {1000, {1, 2, 4, 8, 16, 32}},    // class of 1008: room for 64
      {2000, {1, 2, 4, 8, 16, 16}},    // class of 2048: room for 32
      {3000, {1, 2, 4, 8, 10, 10}},    // class of 3072: room for 21
  };
  for (const SCase &cs : acs) {
    SCOPED_TRACE(cs.size);
    bool bAnyMapped = true;
    EXPECT_EQ(RefillsOfAFreshThread(cs.size, cs.actRefills.size(), bAnyMapped), cs.actRefills);
    EXPECT_FALSE(bAnyMapped);
  }
}
