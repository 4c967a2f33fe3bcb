#include "core/memory/heap.h"
#include "core/memory/heap_core.h"
#include "core/memory/heap_unmapped.h"
#include "os/os_virtual_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/mman.h>
#include <vector>
#include "tests/support/fresh_process.h"
#include "tests/support/system_heap_skip.h"

// Every test runs in a process of its own, so each starts on a fresh heap
// where blocks are carved one after another from the top; tests that rely on
// a layout assert it before they touch anything.

namespace {

size_t ChunkSize(void *pv) { return heapChunkHeader(pv) & ~HEAP_SIZE_FLAGS; }

// Each block's chunk follows the one before.
bool Adjacent(std::initializer_list<void *> apv) {
  const char *pchExpected = nullptr;
  for (void *pv : apv) {
    if (pchExpected != nullptr && static_cast<char *>(pv) != pchExpected) return false;
    pchExpected = static_cast<char *>(pv) + ChunkSize(pv);
  }
  return true;
}

// Leaves the heap so that a chunk of 4 KB can be served neither by the bins
// nor by the top: requests just below the page threshold take free memory
// until the heap has to grow, then the top is taken but a minimal rest.
// Returns the blocks to free afterwards.
std::vector<void *> ExhaustFreeMemory(void) {
  std::vector<void *> apv;
  for (;;) {
    const size_t slSbrk = heapInfo().hi_slSbrkBytes;
    apv.push_back(heapAlloc(4000));
    if (heapInfo().hi_slSbrkBytes != slSbrk) break;
  }
  // A free chunk that fits is taken before the top: go on until the top goes.
  for (size_t slTop; (slTop = heapInfo().hi_slTopBytes) >= 2 * HEAP_MIN_CHUNK;) {
    apv.push_back(heapAlloc(slTop - HEAP_MIN_CHUNK - HEAP_WORD));
  }
  return apv;
}

void FreeAll(const std::vector<void *> &apv) {
  for (void *pv : apv) heapFree(pv);
}

VmState StateAt(const void *pv) {
  VmBlock vb{};
  EXPECT_TRUE(osMemoryQuery(pv, vb));
  return vb.vb_eState;
}

// Whether a released mapping's memory went back to the system: its range is
// free, or (a mapping cut from the large-paged room) none of its pages is
// resident any more.
bool GivenBack(const void *pv, size_t slSize) {
  if (StateAt(pv) == VMST_FREE) return true;
  const size_t slPage = osMemoryPageSize();
  void *pvPage = reinterpret_cast<void *>(uintptr_t(pv) & ~uintptr_t(slPage - 1));
  std::vector<unsigned char> aub((slSize + slPage - 1) / slPage + 1);
  if (mincore(pvPage, slSize, aub.data()) != 0) return false;
  for (size_t i = 0; i < (slSize + slPage - 1) / slPage; i++) {
    if ((aub[i] & 1) != 0) return false;
  }
  return true;
}

// What is left of the heap's reservation above the break: committed ahead
// of need or only reserved, up to the free space that follows it.
size_t OursAbove(char *pch) {
  size_t sl = 0;
  VmBlock vb{};
  while (osMemoryQuery(pch + sl, vb) && vb.vb_eState != VMST_FREE) sl += vb.vb_slSize;
  return sl;
}

}  // namespace

TEST(HeapLayout, ChunkAndUsableSizes) {
  SKIP_ON_SYSTEM_HEAP();
  struct Case {
    size_t slRequest, slChunk;
  } acs[] = {
      {0, 32}, {1, 32}, {24, 32}, {25, 48}, {40, 48}, {64, 80}, {65, 80}, {73, 96}, {500, 512}, {4000, 4016},
  };
  for (const Case &c : acs) {
    // Earlier tests of the process may have left a free chunk that is too
    // small to split, which a request takes whole; such chunks are held
    // until one is cut to the request's own size.
    std::vector<void *> apvLarger;
    void *pv = heapAlloc(c.slRequest);
    while (pv != nullptr && ChunkSize(pv) > c.slChunk && apvLarger.size() < 1000) {
      apvLarger.push_back(pv);
      pv = heapAlloc(c.slRequest);
    }
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(uintptr_t(pv) % HEAP_ALIGNMENT, 0u) << c.slRequest;
    EXPECT_EQ(ChunkSize(pv), c.slChunk) << c.slRequest;
    EXPECT_EQ(heapUsableSize(pv), c.slChunk - HEAP_WORD) << c.slRequest;
    EXPECT_EQ(heapChunkHeader(pv) & HEAP_MAPPED, 0u);
    heapFree(pv);
    for (void *pvLarger : apvLarger) heapFree(pvLarger);
  }
  EXPECT_EQ(heapUsableSize(nullptr), 0u);
  heapFree(nullptr);
}

TEST(HeapLayout, FreedChunkHasNoUsableSize) {
  SKIP_ON_SYSTEM_HEAP();
  // Free chunks left by earlier tests (or another thread's allocations) can
  // part two requests: take pairs until one is adjacent.
  std::vector<void *> apvApart;
  apvApart.reserve(64);
  void *pv = heapAlloc(200);
  void *pvGuard = heapAlloc(200);
  while (!Adjacent({pv, pvGuard}) && apvApart.size() < 64) {
    apvApart.push_back(pv);
    pv = pvGuard;
    pvGuard = heapAlloc(200);
  }
  ASSERT_TRUE(Adjacent({pv, pvGuard}));
  heapFree(pv);
  EXPECT_EQ(heapUsableSize(pv), 0u);
  heapFree(pvGuard);
  for (void *pvApart : apvApart) heapFree(pvApart);
}

TEST(HeapMapping, ChunkOfAPageBecomesAMappingWhenNothingFits) {
  SKIP_ON_SYSTEM_HEAP();
  const std::vector<void *> apvTaken = ExhaustFreeMemory();
  const size_t slPage = osMemoryPageSize();
  HeapInfo hi0 = heapInfo();

  void *pv = heapAlloc(4088);  // chunk 4096
  ASSERT_NE(pv, nullptr);
  const size_t slMapped = (4096 + HEAP_WORD + HEAP_ALIGNMENT - 1 + slPage - 1) / slPage * slPage;
  EXPECT_NE(heapChunkHeader(pv) & HEAP_MAPPED, 0u);
  EXPECT_EQ(ChunkSize(pv), slMapped);
  EXPECT_EQ(heapUsableSize(pv), slMapped - 2 * HEAP_WORD);
  EXPECT_EQ(uintptr_t(pv) % HEAP_ALIGNMENT, 0u);
  memset(pv, 0x5A, heapUsableSize(pv));
  HeapInfo hi1 = heapInfo();
  EXPECT_EQ(hi1.hi_ctMapped, hi0.hi_ctMapped + 1);
  EXPECT_EQ(hi1.hi_slMappedBytes, hi0.hi_slMappedBytes + slMapped);
  EXPECT_EQ(hi1.hi_slSbrkBytes, hi0.hi_slSbrkBytes);
  EXPECT_GE(hi1.hi_slMaxTotal, hi1.hi_slSbrkBytes + hi1.hi_slMappedBytes);

  void *pvSmaller = heapAlloc(4000);  // chunk 4016: below the threshold, the heap grows
  ASSERT_NE(pvSmaller, nullptr);
  EXPECT_EQ(heapChunkHeader(pvSmaller) & HEAP_MAPPED, 0u);
  EXPECT_EQ(ChunkSize(pvSmaller), 4016u);
  HeapInfo hi2 = heapInfo();
  EXPECT_EQ(hi2.hi_ctMapped, hi1.hi_ctMapped);
  EXPECT_GT(hi2.hi_slSbrkBytes, hi1.hi_slSbrkBytes);

  heapFree(pv);
  HeapInfo hi3 = heapInfo();
  EXPECT_EQ(hi3.hi_ctMapped, hi0.hi_ctMapped);
  EXPECT_EQ(hi3.hi_slMappedBytes, hi0.hi_slMappedBytes);
  heapFree(pvSmaller);
  FreeAll(apvTaken);
}

TEST(HeapMapping, FreedMappingServesTheNextRequestOfItsSize) {
  SKIP_ON_SYSTEM_HEAP();
  const std::vector<void *> apvTaken = ExhaustFreeMemory();
  const HeapInfo hi0 = heapInfo();
  void *pv = heapAlloc(20000);
  ASSERT_NE(pv, nullptr);
  ASSERT_NE(heapChunkHeader(pv) & HEAP_MAPPED, 0u);
  const size_t slChunk = ChunkSize(pv);
  memset(pv, 0x3C, heapUsableSize(pv));
  heapFree(pv);
  // Kept, but no longer a block nor counted as a mapped chunk.
  EXPECT_EQ(StateAt(pv), VMST_COMMITTED);
  EXPECT_FALSE(heapIsBlockStart(pv));
  EXPECT_EQ(heapInfo().hi_ctMapped, hi0.hi_ctMapped);
  EXPECT_EQ(heapInfo().hi_slMappedBytes, hi0.hi_slMappedBytes);

  void *pvAgain = heapAlloc(20000);
  EXPECT_EQ(pvAgain, pv);
  EXPECT_NE(heapChunkHeader(pvAgain) & HEAP_MAPPED, 0u);
  EXPECT_EQ(ChunkSize(pvAgain), slChunk);
  EXPECT_EQ(heapUsableSize(pvAgain), slChunk - 2 * HEAP_WORD);
  EXPECT_TRUE(heapIsBlockStart(pvAgain));
  EXPECT_EQ(heapInfo().hi_ctMapped, hi0.hi_ctMapped + 1);
  EXPECT_EQ(heapInfo().hi_slMappedBytes, hi0.hi_slMappedBytes + slChunk);
  // A request of another size gets a mapping of its own.
  void *pvOther = heapAlloc(30000);
  EXPECT_NE(pvOther, pv);
  EXPECT_EQ(heapUsableSize(pvOther),
            (30000 + 2 * HEAP_WORD + osMemoryPageSize() - 1) / osMemoryPageSize() * osMemoryPageSize() - 2 * HEAP_WORD);
  heapFree(pvOther);
  heapFree(pvAgain);
  FreeAll(apvTaken);
}

TEST(HeapMapping, KeptMappingsAreBoundedOldestGoingBackFirst) {
  SKIP_ON_SYSTEM_HEAP();
  const std::vector<void *> apvTaken = ExhaustFreeMemory();
  // More freed mappings than are kept, by their number and by their bytes:
  // the first freed goes back to the system, the last stays.
  struct Case {
    int ctBlocks;
    size_t slRequest;
  } acs[] = {{300, 8000}, {int(HEAP_KEPT_BYTES >> 22) + 4, size_t(4) << 20}};
  for (const Case &c : acs) {
    std::vector<void *> apv;
    for (int i = 0; i < c.ctBlocks; i++) {
      apv.push_back(heapAlloc(c.slRequest));
      ASSERT_NE(heapChunkHeader(apv.back()) & HEAP_MAPPED, 0u) << c.slRequest;
    }
    for (void *pv : apv) heapFree(pv);
    EXPECT_TRUE(GivenBack(apv.front(), c.slRequest)) << c.slRequest;
    EXPECT_EQ(StateAt(apv.back()), VMST_COMMITTED) << c.slRequest;
  }
  // A block larger than all the room kept goes back at once.
  void *pvHuge = heapAlloc(HEAP_KEPT_BYTES + (size_t(8) << 20));
  ASSERT_NE(pvHuge, nullptr);
  ASSERT_NE(heapChunkHeader(pvHuge) & HEAP_MAPPED, 0u);
  heapFree(pvHuge);
  EXPECT_EQ(StateAt(pvHuge), VMST_FREE);
  FreeAll(apvTaken);
}

TEST(HeapCarveRun, RemainderRunLiesWhereSingleRequestsWould) {
  SKIP_ON_SYSTEM_HEAP();
  // On a fresh heap, where no earlier test left chunks of these sizes.
  ExpectInFreshProcess([] {
    // A free chunk of 16 KB between two blocks in use; the first small
    // request splits it and leaves the rest as the last remainder.
    void *pvFree = heapAllocUnmapped(16000);
    void *pvGuard = heapAllocUnmapped(100);
    heapFree(pvFree);
    const size_t slRequest = 40;
    void *pvFirst = heapAllocUnmapped(slRequest);
    ASSERT_EQ(pvFirst, pvFree);
    void *apv[8] = {};
    ASSERT_EQ(heapCarveUnmappedRun(slRequest, apv, 8), 8u);
    EXPECT_TRUE(Adjacent({pvFirst, apv[0], apv[1], apv[2], apv[3], apv[4], apv[5], apv[6], apv[7]}));
    for (void *pv : apv) EXPECT_EQ(ChunkSize(pv), ChunkSize(pvFirst));
    // A single request goes on where the run ended, and everything freed
    // joins the remainder again.
    void *pvNext = heapAllocUnmapped(slRequest);
    EXPECT_TRUE(Adjacent({apv[7], pvNext}));
    const size_t slEach = ChunkSize(pvFirst);
    const size_t slFreeBefore = heapInfo().hi_slFreeBytes;
    heapFree(pvNext);
    for (void *pv : apv) heapFree(pv);
    heapFree(pvFirst);
    EXPECT_EQ(heapInfo().hi_slFreeBytes, slFreeBefore + 10 * slEach);
    void *pvWhole = heapAllocUnmapped(16000);
    EXPECT_EQ(pvWhole, pvFree);
    heapFree(pvWhole);
    heapFree(pvGuard);
  });
}

TEST(HeapHandleFlag, ReallocSplitKeepsItOnThePartInPlace) {
  SKIP_ON_SYSTEM_HEAP();
  void *pv = heapAlloc(1000);
  void *pvGuard = heapAlloc(16);
  heapChunkHeader(pv) |= HEAP_HANDLE_FLAG;
  ASSERT_EQ(heapRealloc(pv, 200), pv);
  EXPECT_EQ(ChunkSize(pv), 208u);
  EXPECT_NE(heapChunkHeader(pv) & HEAP_HANDLE_FLAG, 0u);
  heapFree(pvGuard);
  heapFree(pv);
}

TEST(HeapHandleFlag, ReallocGrowingInPlaceKeepsIt) {
  SKIP_ON_SYSTEM_HEAP();
  // The heap's chunks as this test alone lays them out.
  ExpectInFreshProcess([&] {
    void *pv = heapAlloc(200);
    void *pvNext = heapAlloc(200);
    void *pvGuard = heapAlloc(200);
    void *pvLast = heapAlloc(100);
    ASSERT_TRUE(Adjacent({pv, pvNext, pvGuard, pvLast}));
    ASSERT_EQ(heapInfo().hi_ctFreeChunks, 1u);  // the top follows pvLast

    // Into the free chunk that follows.
    heapChunkHeader(pv) |= HEAP_HANDLE_FLAG;
    heapFree(pvNext);
    ASSERT_EQ(heapRealloc(pv, 350), pv);
    EXPECT_EQ(ChunkSize(pv), 368u);
    EXPECT_NE(heapChunkHeader(pv) & HEAP_HANDLE_FLAG, 0u);

    // Into the top chunk.
    heapChunkHeader(pvLast) |= HEAP_HANDLE_FLAG;
    ASSERT_EQ(heapRealloc(pvLast, 2000), pvLast);
    EXPECT_EQ(ChunkSize(pvLast), 2016u);
    EXPECT_NE(heapChunkHeader(pvLast) & HEAP_HANDLE_FLAG, 0u);
    heapFree(pv);
    heapFree(pvGuard);
    heapFree(pvLast);
  });
}

TEST(HeapHandleFlag, FreeKeepsItInTheWordsItRewrites) {
  SKIP_ON_SYSTEM_HEAP();
  // The heap's chunks as this test alone lays them out.
  ExpectInFreshProcess([&] {
    void *pvA = heapAlloc(200);
    void *pvB = heapAlloc(200);
    void *pvC = heapAlloc(200);
    void *pvGuard = heapAlloc(200);
    ASSERT_TRUE(Adjacent({pvA, pvB, pvC, pvGuard}));
    heapChunkHeader(pvB) |= HEAP_HANDLE_FLAG;
    heapChunkHeader(pvC) |= HEAP_HANDLE_FLAG;
    // Freeing A clears the "previous in use" bit of B's word.
    heapFree(pvA);
    EXPECT_EQ(heapChunkHeader(pvB) & HEAP_PREV_INUSE, 0u);
    EXPECT_NE(heapChunkHeader(pvB) & HEAP_HANDLE_FLAG, 0u);
    EXPECT_EQ(ChunkSize(pvB), 208u);
    // Freeing C rewrites its own word with the size merged with nothing yet.
    heapFree(pvC);
    EXPECT_NE(heapChunkHeader(pvC) & HEAP_HANDLE_FLAG, 0u);
    // Freeing B merges A, B and C into A's word.
    heapFree(pvB);
    EXPECT_EQ(ChunkSize(pvA), 3 * 208u);
    heapFree(pvGuard);
  });
}

TEST(HeapRealloc, InPlaceAndMoving) {
  SKIP_ON_SYSTEM_HEAP();
  void *pv = heapRealloc(nullptr, 100);
  ASSERT_NE(pv, nullptr);
  memset(pv, 0x11, 100);
  // Shrinking stays in place.
  EXPECT_EQ(heapRealloc(pv, 50), pv);
  EXPECT_EQ(static_cast<UBYTE *>(pv)[49], 0x11);
  // Blocked by a chunk in use after it, growing moves and keeps the contents.
  void *pvGuard = heapAlloc(100);
  void *pvMoved = heapRealloc(pv, 3000);
  ASSERT_NE(pvMoved, nullptr);
  EXPECT_NE(pvMoved, pv);
  for (int i = 0; i < 50; i++) EXPECT_EQ(static_cast<UBYTE *>(pvMoved)[i], 0x11);
  EXPECT_GE(heapUsableSize(pvMoved), 3000u);
  // Zero shrinks to a minimal chunk rather than freeing.
  EXPECT_EQ(heapRealloc(pvMoved, 0), pvMoved);
  EXPECT_EQ(heapUsableSize(pvMoved), HEAP_MIN_CHUNK - HEAP_WORD);
  // A failed reallocation leaves the block as it was.
  EXPECT_EQ(heapRealloc(pvMoved, HEAP_LARGEST_REQUEST), nullptr);
  EXPECT_EQ(static_cast<UBYTE *>(pvMoved)[0], 0x11);
  heapFree(pvMoved);
  heapFree(pvGuard);
}

TEST(HeapRealloc, MappedChunkStaysWhileLargeEnough) {
  SKIP_ON_SYSTEM_HEAP();
  const size_t ctMappedBefore = heapInfo().hi_ctMapped;
  const std::vector<void *> apvTaken = ExhaustFreeMemory();
  void *pv = heapAlloc(100000);
  ASSERT_NE(pv, nullptr);
  ASSERT_NE(heapChunkHeader(pv) & HEAP_MAPPED, 0u);
  const size_t slUsable = heapUsableSize(pv);
  memset(pv, 0x22, slUsable);
  EXPECT_EQ(heapRealloc(pv, 10), pv);
  EXPECT_EQ(heapRealloc(pv, slUsable), pv);
  void *pvMoved = heapRealloc(pv, slUsable + 1);
  ASSERT_NE(pvMoved, nullptr);
  EXPECT_NE(pvMoved, pv);
  EXPECT_EQ(static_cast<UBYTE *>(pvMoved)[slUsable - 1], 0x22);
  EXPECT_EQ(static_cast<UBYTE *>(pvMoved)[0], 0x22);
  heapFree(pvMoved);
  FreeAll(apvTaken);
  EXPECT_EQ(heapInfo().hi_ctMapped, ctMappedBefore);
}

TEST(HeapLimits, HugeRequestsFail) {
  SKIP_ON_SYSTEM_HEAP();
  const size_t aslSizes[] = {
      SIZE_MAX, HEAP_LARGEST_REQUEST, HEAP_LARGEST_REQUEST - 1, size_t(1) << 62, size_t(PTRDIFF_MAX),
  };
  const size_t ctMappedBefore = heapInfo().hi_ctMapped;
  void *pvOld = heapAlloc(10);
  for (size_t sl : aslSizes) {
    EXPECT_EQ(heapAlloc(sl), nullptr) << sl;
    EXPECT_EQ(heapRealloc(pvOld, sl), nullptr) << sl;
    EXPECT_EQ(heapRealloc(nullptr, sl), nullptr) << sl;
  }
  EXPECT_EQ(heapInfo().hi_ctMapped, ctMappedBefore);
  heapFree(pvOld);
}

TEST(HeapStatistics, CountsBinsAndTop) {
  SKIP_ON_SYSTEM_HEAP();
  // The heap's chunks as this test alone lays them out.
  ExpectInFreshProcess([&] {
    const bool bFresh = heapInfo().hi_slSbrkBytes == 0;
    void *apv[3];
    for (void *&pv : apv) pv = heapAlloc(40);  // chunks of 48: fast bins when freed
    void *pvLarge = heapAlloc(1000);
    void *pvGuard = heapAlloc(10);
    const HeapInfo hi0 = heapInfo();
    heapFree(apv[0]);
    heapFree(apv[1]);
    heapFree(pvLarge);
    const HeapInfo hi = heapInfo();
    EXPECT_EQ(hi.hi_ctFastChunks, hi0.hi_ctFastChunks + 2);
    EXPECT_EQ(hi.hi_slFastBytes, hi0.hi_slFastBytes + 96);
    EXPECT_EQ(hi.hi_slFreeBytes, hi0.hi_slFreeBytes + 96 + 1008);
    EXPECT_EQ(hi.hi_slUsedBytes + hi.hi_slFreeBytes, hi.hi_slSbrkBytes);
    EXPECT_GE(hi.hi_slMaxTotal, hi.hi_slSbrkBytes + hi.hi_slMappedBytes);
    if (bFresh) {
      // The top, and the freed 1000-byte chunk between chunks in use.
      EXPECT_EQ(hi.hi_ctFreeChunks, 2u);
      EXPECT_EQ(hi.hi_slFreeBytes, hi.hi_slTopBytes + 96 + 1008);
    }
    heapFree(apv[2]);
    heapFree(pvGuard);
  });
}

TEST(HeapTrim, TopOf256KBReturnsWholePages) {
  SKIP_ON_SYSTEM_HEAP();
  // On a fresh heap: one that grew back what it had trimmed trims less
  // (HeapTrim.AHeapThatGrowsBackWhatItGaveKeepsMoreNextTime).
  ExpectInFreshProcess([] {
    // Free chunks that earlier allocations of the process left in the bins
    // would serve the blocks below before the break does: they are used up
    // first.
    const std::vector<void *> apvTaken = ExhaustFreeMemory();
    const size_t ctMappedBefore = heapInfo().hi_ctMapped;
    std::vector<void *> apv;
    for (int i = 0; i < 200; i++) apv.push_back(heapAlloc(3000));  // 600 KB through the break
    const HeapInfo hiFull = heapInfo();
    ASSERT_EQ(hiFull.hi_ctMapped, ctMappedBefore);
    // From the end, every free merges into the top, which is trimmed whenever
    // it reaches 256 KB.
    for (size_t i = apv.size(); i-- > 0;) heapFree(apv[i]);
    const HeapInfo hi = heapInfo();
    EXPECT_LT(hi.hi_slTopBytes, size_t(0x40000));
    EXPECT_LT(hi.hi_slSbrkBytes, hiFull.hi_slSbrkBytes - 0x30000);
    EXPECT_EQ(hi.hi_slSbrkBytes % osMemoryPageSize(), 0u);
    // The page at the break is given back, the one below it is still ours.
    char *pchBreak = static_cast<char *>(heapMoreCore(0));
    EXPECT_EQ(StateAt(pchBreak), VMST_RESERVED);
    EXPECT_EQ(StateAt(pchBreak - osMemoryPageSize()), VMST_COMMITTED);
    FreeAll(apvTaken);
  });
}

// A heap that grows back what a trim gave the system keeps twice that much
// the next time, so that the same blocks built and dropped again and again
// do not have their pages cleared by the kernel every time.
TEST(HeapTrim, AHeapThatGrowsBackWhatItGaveKeepsMoreNextTime) {
  SKIP_ON_SYSTEM_HEAP();
  ExpectInFreshProcess([] {
    const std::vector<void *> apvTaken = ExhaustFreeMemory();
    for (int iRound = 0; iRound < 3; iRound++) {
      SCOPED_TRACE(iRound);
      std::vector<void *> apv;
      for (int i = 0; i < 200; i++) apv.push_back(heapAlloc(3000));  // 600 KB through the break
      const HeapInfo hiFull = heapInfo();
      for (size_t i = apv.size(); i-- > 0;) heapFree(apv[i]);
      const HeapInfo hi = heapInfo();
      if (iRound == 0) {
        // Trimmed as a fresh heap trims.
        EXPECT_LT(hi.hi_slTopBytes, size_t(0x40000));
      } else {
        // Grown back once: the 600 KB stay.
        EXPECT_EQ(hi.hi_slSbrkBytes, hiFull.hi_slSbrkBytes);
        EXPECT_GT(hi.hi_slTopBytes, size_t(0x80000));
      }
    }
    FreeAll(apvTaken);
  });
}

TEST(HeapGrowth, AcrossAGapTheOldTopIsFencedAndFreed) {
  SKIP_ON_SYSTEM_HEAP();
  std::vector<void *> apvTaken = ExhaustFreeMemory();
  // A block below the gap needs room for it above the break: what earlier
  // tests of the process left of the reservation may be less, and then it is
  // used up, so that the heap grows into room of its own first.
  while (OursAbove(static_cast<char *>(heapMoreCore(0))) < 2 * 4096) apvTaken.push_back(heapAlloc(4000));
  const HeapInfo hi0 = heapInfo();
  // Someone else takes the address space right after the heap's reservation.
  char *pchBreak = static_cast<char *>(heapMoreCore(0));
  char *pchEnd = pchBreak + OursAbove(pchBreak);
  void *pvBlocker = osMemoryReserve(pchEnd, osMemoryRegionSize(), nullptr);
  ASSERT_EQ(pvBlocker, pchEnd);

  // Blocks of the top, then of new space past the gap.
  std::vector<void *> apv;
  while (apv.empty() || static_cast<char *>(apv.back()) < pchEnd) {
    apv.push_back(heapAlloc(4000));
    ASSERT_NE(apv.back(), nullptr);
    memset(apv.back(), 0x77, 4000);
  }
  ASSERT_GE(apv.size(), 2u);
  for (void *pv : apv) heapFree(pv);
  // What was left of the old top is free again; only the two fenceposts that
  // close it stay in use.
  const HeapInfo hi1 = heapInfo();
  EXPECT_EQ(hi1.hi_slUsedBytes, hi0.hi_slUsedBytes + 2 * 2 * HEAP_WORD);
  EXPECT_GT(hi1.hi_slSbrkBytes, hi0.hi_slSbrkBytes);
  FreeAll(apvTaken);
  EXPECT_TRUE(osMemoryRelease(pvBlocker, osMemoryRegionSize()));
}

TEST(HeapStress, RandomAllocFreeReallocWithContents) {
  SKIP_ON_SYSTEM_HEAP();
  struct Block {
    UBYTE *pub;
    size_t sl;
    UBYTE ubFill;
  };
  const HeapInfo hiBefore = heapInfo();
  const size_t slUsedBefore = hiBefore.hi_slUsedBytes;
  std::mt19937 rnd(12345);
  std::vector<Block> ablk(997, Block{nullptr, 0, 0});
  auto randomSize = [&]() -> size_t {
    unsigned u = rnd() % 100;
    if (u < 30) return rnd() % 81;    // fast bins
    if (u < 70) return rnd() % 600;   // small and the first large bins
    if (u < 98) return rnd() % 8000;  // large bins and the page threshold
    return rnd() % 300000;            // mappings and trimming
  };
  auto check = [](const Block &blk) {
    for (size_t i = 0; i < blk.sl; i++) {
      if (blk.pub[i] != blk.ubFill) return false;
    }
    return true;
  };
  auto fill = [&](Block &blk, size_t slFrom) {
    ASSERT_NE(blk.pub, nullptr);
    ASSERT_EQ(uintptr_t(blk.pub) % HEAP_ALIGNMENT, 0u);
    ASSERT_GE(heapUsableSize(blk.pub), blk.sl);
    if (slFrom < blk.sl) memset(blk.pub + slFrom, blk.ubFill, blk.sl - slFrom);
  };
  for (int iOp = 0; iOp < 100000; iOp++) {
    Block &blk = ablk[rnd() % ablk.size()];
    if (blk.pub != nullptr) {
      ASSERT_TRUE(check(blk)) << "op " << iOp;
    }
    // Phases of growth and of shrinking, so that the top grows and is trimmed.
    const bool bShrinking = (iOp / 10000) % 2 == 1;
    const unsigned uKind = rnd() % 8;
    if (blk.pub == nullptr) {
      if (bShrinking) continue;
      blk.sl = randomSize();
      blk.ubFill = UBYTE(rnd());
      blk.pub = static_cast<UBYTE *>(heapAlloc(blk.sl));
      fill(blk, 0);
    } else if (uKind < (bShrinking ? 1u : 2u)) {
      size_t slNew = randomSize();
      blk.pub = static_cast<UBYTE *>(heapRealloc(blk.pub, slNew));
      size_t slKept = blk.sl < slNew ? blk.sl : slNew;
      blk.sl = slNew;
      fill(blk, slKept);
    } else if (bShrinking || uKind == 2) {
      heapFree(blk.pub);
      blk.pub = nullptr;
    }
  }
  for (Block &blk : ablk) {
    if (blk.pub == nullptr) continue;
    ASSERT_TRUE(check(blk));
    heapFree(blk.pub);
  }
  const HeapInfo hi = heapInfo();
  EXPECT_EQ(hi.hi_ctMapped, hiBefore.hi_ctMapped);
  EXPECT_EQ(hi.hi_slMappedBytes, hiBefore.hi_slMappedBytes);
  EXPECT_EQ(hi.hi_slUsedBytes, slUsedBefore);
  EXPECT_EQ(hi.hi_slFreeBytes + hi.hi_slUsedBytes, hi.hi_slSbrkBytes);
}

TEST(HeapCore, GrowsAndShrinksInWholePages) {
  const size_t slPage = osMemoryPageSize();
  char *pch = static_cast<char *>(heapMoreCore(ptrdiff_t(3 * slPage + 100)));
  ASSERT_NE(pch, heapCoreFailure());
  EXPECT_EQ(heapMoreCore(0), pch + 3 * slPage + 100);
  memset(pch, 0x33, 3 * slPage + 100);
  // Growing within the committed page hands out memory right after.
  EXPECT_EQ(heapMoreCore(50), pch + 3 * slPage + 100);
  EXPECT_EQ(heapMoreCore(-ptrdiff_t(3 * slPage + 150)), pch);
  EXPECT_EQ(heapMoreCore(0), pch);
  // Given back: decommitted, or released with its region when the growth
  // had to start a new one because the last had no room left.
  EXPECT_NE(StateAt(pch + slPage), VMST_COMMITTED);
}

TEST(HeapCore, GrowsPastTheReservationContiguouslyOrElsewhere) {
  const size_t slRegion = osMemoryRegionSize();
  char *pchStart = static_cast<char *>(heapMoreCore(ptrdiff_t(osMemoryPageSize())));
  ASSERT_NE(pchStart, heapCoreFailure());
  char *pchBreak = static_cast<char *>(heapMoreCore(0));

  // Free space above the reservation: the break just goes on.
  const size_t slGrow = OursAbove(pchBreak) + slRegion;
  EXPECT_EQ(StateAt(pchBreak + slGrow - slRegion), VMST_FREE);
  EXPECT_EQ(heapMoreCore(ptrdiff_t(slGrow)), pchBreak);
  memset(pchBreak, 0x44, slGrow);
  char *pchEnd = pchBreak + slGrow;

  // Someone else holds the range above: the break moves to new space.
  const size_t slJump = OursAbove(pchEnd) + slRegion;
  void *pvBlocker = osMemoryReserve(pchEnd + slJump - slRegion, slRegion, nullptr);
  ASSERT_EQ(pvBlocker, pchEnd + slJump - slRegion);
  char *pch = static_cast<char *>(heapMoreCore(ptrdiff_t(slJump)));
  ASSERT_NE(pch, heapCoreFailure());
  EXPECT_NE(pch, pchEnd);
  EXPECT_EQ(uintptr_t(pch) % slRegion, 0u);
  memset(pch, 0x55, slJump);

  // Shrinking gives the new space back, then the contiguous growth.
  EXPECT_EQ(heapMoreCore(-ptrdiff_t(slJump)), pch);
  EXPECT_EQ(heapMoreCore(-ptrdiff_t(slGrow + osMemoryPageSize())), pchStart);
  EXPECT_EQ(StateAt(pch), VMST_FREE);
  EXPECT_TRUE(osMemoryRelease(pvBlocker, slRegion));
}

TEST(HeapCore, MapsAndUnmapsPages) {
  const size_t sl = 5 * osMemoryPageSize();
  char *pch = static_cast<char *>(heapMapPages(sl));
  ASSERT_NE(pch, heapCoreFailure());
  memset(pch, 0x66, sl);
  EXPECT_EQ(StateAt(pch), VMST_COMMITTED);
  // Where the system gives large pages on request, mappings below a large
  // page are cut top down from room of large pages: the next lies right
  // below, reads as zeros, and the first's memory goes back on release.
  char *pchNext = static_cast<char *>(heapMapPages(sl));
  ASSERT_NE(pchNext, heapCoreFailure());
  if (osMemoryLargePagesOnRequest()) {
    EXPECT_EQ(pchNext + sl, pch);
  }
  for (size_t i = 0; i < sl; i += 512) ASSERT_EQ(pchNext[i], 0) << i;
  EXPECT_EQ(heapUnmapPages(pch, sl), 0);
  EXPECT_TRUE(GivenBack(pch, sl));
  EXPECT_EQ(heapUnmapPages(pchNext, sl), 0);
  EXPECT_EQ(heapMapPages(size_t(1) << 62), heapCoreFailure());
}
