#include "core/memory/heap.h"
#include "core/memory/heap_unmapped.h"

#include "core/memory/heap_core.h"
#include "core/memory/heap_system.h"
#include "os/os_virtual_memory.h"

#include <cstddef>
#include <cstring>

// Free chunks live in bins: ten single-linked fast bins of small chunks that
// stay marked in use (no coalescing until a consolidation), the unsorted bin
// where every other freed chunk waits for the next allocation to sort it, 30
// small bins of exact sizes and 64 large bins of size ranges kept sorted
// largest first. The top chunk borders the end of the newest memory and is
// used when no bin fits; it grows through heapMoreCore and is trimmed back.
// Chunks too large for free memory get their own mappings.

namespace {

struct HeapChunk {
  size_t hc_slPrevSize;   // size of the previous chunk, while it is free
  size_t hc_slSize;       // size and flags
  HeapChunk *hc_phcNext;  // free chunks only: bin links
  HeapChunk *hc_phcPrev;
};

constexpr size_t HEAP_ALIGN_MASK = HEAP_ALIGNMENT - 1;
constexpr int HEAP_BINS = 96;
constexpr int HEAP_SMALL_BINS = 32;
constexpr size_t HEAP_SMALL_SPACING = 16;
constexpr size_t HEAP_MIN_LARGE = HEAP_SMALL_BINS * HEAP_SMALL_SPACING;  // 512
constexpr int HEAP_UNSORTED = 1;
constexpr int HEAP_FAST_BINS = 10;
constexpr size_t HEAP_MAX_FAST = 80;             // chunks of requests up to 64 bytes
constexpr size_t HEAP_CONSOLIDATION = 0x20000;   // 128 KB
// A top chunk of this size is trimmed at first. A heap that grows again
// after it gave memory back takes twice what it gave as its threshold (up to
// HEAP_TRIM_MAX): a program that builds and drops the same large set of
// blocks over and over would otherwise give the pages back and have the
// kernel clear them anew every time.
constexpr size_t HEAP_TRIM_THRESHOLD = 0x40000;  // 256 KB
constexpr size_t HEAP_TRIM_MAX = size_t(64) << 20;
constexpr size_t HEAP_TOP_PAD = 0;
constexpr size_t HEAP_MAP_THRESHOLD = 4096;
constexpr size_t HEAP_MAP_AS_CORE = 0x400000;  // 4 MB
constexpr size_t HEAP_MAX_MAPPINGS = 65536;
constexpr size_t HEAP_MAX_CORE = size_t(PTRDIFF_MAX) / 2;
// Freed mappings kept for the next request of the same size (see
// HEAP_KEPT_BYTES): the newest, within these bounds.
constexpr int HEAP_KEPT_MAPPINGS = 256;

// A mapping that serves as core when the break cannot grow starts with this
// record, so that its chunks can be told from foreign memory.
struct HeapCoreMapping {
  HeapCoreMapping *hcm_phcmNext;
  char *hcm_pchEnd;
};
static_assert(sizeof(HeapCoreMapping) % HEAP_ALIGNMENT == 0);

// A freed mapping that waits to be used again.
struct HeapKeptMapping {
  char *hkm_pchBase;
  size_t hkm_slMap;
};

struct HeapState {
  bool hs_bInitialized;
  bool hs_bHaveFast;
  HeapChunk *hs_apFast[HEAP_FAST_BINS];
  HeapChunk *hs_phcTop;
  HeapChunk *hs_phcLastRemainder;
  uint64_t hs_aulBinMap[2];
  HeapChunk hs_achBins[HEAP_BINS];  // list heads; bin 0 is unused
  HeapChunk hs_chInitialTop;        // size 0 until the first growth
  size_t hs_slPage;
  size_t hs_slSbrked;
  size_t hs_slMapped;
  size_t hs_slMaxTotal;
  size_t hs_ctMapped;
  HeapCoreMapping *hs_phcmCore;                     // mappings serving as core, newest first
  HeapKeptMapping hs_ahkmKept[HEAP_KEPT_MAPPINGS];  // oldest first
  int hs_ctKept;
  size_t hs_slKept;
  size_t hs_slTrimThreshold;  // 0: HEAP_TRIM_THRESHOLD
  size_t hs_slTrimmed;        // bytes trims gave back since the top last grew
};

// Zero until the first call, which links the bins.
HeapState _hs;

// Chunk arithmetic.

// heapChunkHeader reads the size word as the word in front of the block.
static_assert(offsetof(HeapChunk, hc_slSize) == HEAP_WORD);

inline HeapChunk *hpChunkOf(const void *pv) {
  return reinterpret_cast<HeapChunk *>(const_cast<char *>(static_cast<const char *>(pv)) - 2 * HEAP_WORD);
}
inline void *hpMemOf(HeapChunk *phc) { return reinterpret_cast<char *>(phc) + 2 * HEAP_WORD; }
inline HeapChunk *hpAt(HeapChunk *phc, size_t slOffset) {
  return reinterpret_cast<HeapChunk *>(reinterpret_cast<char *>(phc) + slOffset);
}
inline HeapChunk *hpBefore(HeapChunk *phc, size_t slOffset) {
  return reinterpret_cast<HeapChunk *>(reinterpret_cast<char *>(phc) - slOffset);
}
inline size_t hpSize(const HeapChunk *phc) { return phc->hc_slSize & ~HEAP_SIZE_FLAGS; }
inline bool hpPrevInUse(const HeapChunk *phc) { return (phc->hc_slSize & HEAP_PREV_INUSE) != 0; }
inline bool hpIsMapped(const HeapChunk *phc) { return (phc->hc_slSize & HEAP_MAPPED) != 0; }
inline bool hpInUseAt(HeapChunk *phc, size_t slOffset) { return hpPrevInUse(hpAt(phc, slOffset)); }
// These two rewrite the size word of a chunk that may be in use, which the
// memory manager's thread caches read without the allocation mutex: the
// store is atomic (a plain move on this machine). Only the heap writes it
// while the chunk is in use, always under the mutex.
inline void hpStoreHeader(HeapChunk *phc, size_t slSizeAndFlags) {
  std::atomic_ref<size_t>(phc->hc_slSize).store(slSizeAndFlags, std::memory_order_relaxed);
}
inline void hpSetInUseAt(HeapChunk *phc, size_t slOffset) {
  HeapChunk *phcNext = hpAt(phc, slOffset);
  hpStoreHeader(phcNext, phcNext->hc_slSize | HEAP_PREV_INUSE);
}
inline void hpClearPrevInUse(HeapChunk *phc) { hpStoreHeader(phc, phc->hc_slSize & ~HEAP_PREV_INUSE); }

// Every rewrite of a chunk's size word keeps its bit 2: it belongs to the
// memory manager.
inline void hpSetHead(HeapChunk *phc, size_t slSizeAndFlags) {
  phc->hc_slSize = (phc->hc_slSize & HEAP_HANDLE_FLAG) | slSizeAndFlags;
}
// A size word where there was none (a split's rest, a new top, a fencepost):
// no flag to keep, and no need to read memory that is not in the cache yet.
inline void hpSetNewHead(HeapChunk *phc, size_t slSizeAndFlags) { phc->hc_slSize = slSizeAndFlags; }
// Changes the size alone, keeping the flags.
inline void hpSetHeadSize(HeapChunk *phc, size_t slSize) {
  phc->hc_slSize = (phc->hc_slSize & HEAP_SIZE_FLAGS) | slSize;
}
inline void hpSetFoot(HeapChunk *phc, size_t slSize) { hpAt(phc, slSize)->hc_slPrevSize = slSize; }

inline size_t hpChunkForRequest(size_t slRequest) { return heapChunkForRequest(slRequest); }
inline size_t hpRoundUp(size_t sl, size_t slUnit) { return (sl + slUnit - 1) & ~(slUnit - 1); }

// Bins.

inline HeapChunk *hpBin(int i) { return &_hs.hs_achBins[i]; }
inline int hpFastIndex(size_t slSize) { return int(slSize >> 4) - 2; }
inline bool hpIsSmall(size_t slSize) { return slSize < HEAP_MIN_LARGE; }
inline int hpSmallIndex(size_t slSize) { return int(slSize >> 4); }
// Four bins for each power of two from 512 bytes; 32 MB and more share the last.
inline int hpLargeIndex(size_t slSize) {
  size_t sl = slSize >> 9;
  if (sl >= 0x10000) return HEAP_BINS - 1;
  int m = 63 - __builtin_clzll(sl);
  return HEAP_SMALL_BINS + (m << 2) + int((slSize >> (m + 7)) & 3);
}
inline int hpBinIndex(size_t slSize) { return hpIsSmall(slSize) ? hpSmallIndex(slSize) : hpLargeIndex(slSize); }

inline void hpMarkBin(int i) { _hs.hs_aulBinMap[i >> 6] |= uint64_t(1) << (i & 63); }
inline void hpUnmarkBin(int i) { _hs.hs_aulBinMap[i >> 6] &= ~(uint64_t(1) << (i & 63)); }
// The first marked bin at or after i, or -1.
inline int hpNextMarkedBin(int i) {
  for (int iWord = i >> 6; iWord < 2; iWord++) {
    uint64_t ulBits = _hs.hs_aulBinMap[iWord];
    if (iWord == (i >> 6)) ulBits &= ~uint64_t(0) << (i & 63);
    if (ulBits != 0) return (iWord << 6) + __builtin_ctzll(ulBits);
  }
  return -1;
}

inline void hpUnlink(HeapChunk *phc) {
  HeapChunk *phcNext = phc->hc_phcNext;
  HeapChunk *phcPrev = phc->hc_phcPrev;
  phcNext->hc_phcPrev = phcPrev;
  phcPrev->hc_phcNext = phcNext;
}

// Newest first: the unsorted bin is taken from its back.
inline void hpPushUnsorted(HeapChunk *phc) {
  HeapChunk *phcBin = hpBin(HEAP_UNSORTED);
  HeapChunk *phcFirst = phcBin->hc_phcNext;
  phc->hc_phcPrev = phcBin;
  phc->hc_phcNext = phcFirst;
  phcFirst->hc_phcPrev = phc;
  phcBin->hc_phcNext = phc;
}

// Carves a chunk of slChunk bytes off the front of a free chunk of slSize;
// the rest goes to the unsorted bin.
inline void *hpSplit(HeapChunk *phc, size_t slSize, size_t slChunk) {
  HeapChunk *phcRest = hpAt(phc, slChunk);
  hpPushUnsorted(phcRest);
  hpSetHead(phc, slChunk | HEAP_PREV_INUSE);
  hpSetNewHead(phcRest, (slSize - slChunk) | HEAP_PREV_INUSE);
  hpSetFoot(phcRest, slSize - slChunk);
  return hpMemOf(phc);
}

void hpInitialize(void) {
  for (int i = 1; i < HEAP_BINS; i++) {
    HeapChunk *phcBin = hpBin(i);
    phcBin->hc_phcNext = phcBin;
    phcBin->hc_phcPrev = phcBin;
  }
  _hs.hs_phcTop = &_hs.hs_chInitialTop;
  _hs.hs_slPage = osMemoryPageSize();
  _hs.hs_bInitialized = true;
}

inline void hpNoteTotal(void) {
  size_t slTotal = _hs.hs_slSbrked + _hs.hs_slMapped;
  if (slTotal > _hs.hs_slMaxTotal) _hs.hs_slMaxTotal = slTotal;
}

// Merges a free chunk with its free neighbours and files the result in the
// unsorted bin, or into the top chunk when it borders it. Returns its size.
size_t hpCoalesce(HeapChunk *phc, size_t slSize) {
  HeapChunk *phcNext = hpAt(phc, slSize);
  size_t slNext = hpSize(phcNext);
  if (!hpPrevInUse(phc)) {
    size_t slPrev = phc->hc_slPrevSize;
    slSize += slPrev;
    phc = hpBefore(phc, slPrev);
    hpUnlink(phc);
  }
  if (phcNext != _hs.hs_phcTop) {
    if (!hpInUseAt(phcNext, slNext)) {
      hpUnlink(phcNext);
      slSize += slNext;
    } else {
      hpClearPrevInUse(phcNext);
    }
    hpPushUnsorted(phc);
    hpSetHead(phc, slSize | HEAP_PREV_INUSE);
    hpSetFoot(phc, slSize);
  } else {
    slSize += slNext;
    hpSetHead(phc, slSize | HEAP_PREV_INUSE);
    _hs.hs_phcTop = phc;
  }
  return slSize;
}

// Empties the fast bins into coalesced free chunks.
void hpConsolidate(void) {
  _hs.hs_bHaveFast = false;
  for (HeapChunk *&phcFast : _hs.hs_apFast) {
    HeapChunk *phc = phcFast;
    phcFast = nullptr;
    while (phc != nullptr) {
      HeapChunk *phcFollowing = phc->hc_phcNext;
      hpCoalesce(phc, hpSize(phc));
      phc = phcFollowing;
    }
  }
}

inline size_t hpTrimThreshold(void) {
  return _hs.hs_slTrimThreshold != 0 ? _hs.hs_slTrimThreshold : HEAP_TRIM_THRESHOLD;
}

// Gives whole pages above the top chunk back to the system, keeping at least
// slPad bytes and a minimal chunk.
void hpTrim(size_t slPad) {
  const size_t slPage = _hs.hs_slPage;
  HeapChunk *phcTop = _hs.hs_phcTop;
  size_t slTop = hpSize(phcTop);
  if (slTop < slPad + HEAP_MIN_CHUNK + slPage) return;
  size_t slExtra = ((slTop - slPad - HEAP_MIN_CHUNK + slPage - 1) / slPage - 1) * slPage;
  if (slExtra == 0) return;
  // Only when the top chunk ends at the break: memory above it is not ours.
  char *pchBreak = static_cast<char *>(heapMoreCore(0));
  if (pchBreak != reinterpret_cast<char *>(phcTop) + slTop) return;
  heapMoreCore(-ptrdiff_t(slExtra));
  char *pchNew = static_cast<char *>(heapMoreCore(0));
  if (pchNew == heapCoreFailure()) return;
  size_t slReleased = size_t(pchBreak - pchNew);
  if (slReleased == 0) return;
  _hs.hs_slSbrked -= slReleased;
  _hs.hs_slTrimmed += slReleased;
  hpSetHead(phcTop, (slTop - slReleased) | HEAP_PREV_INUSE);
}

void hpDropKept(int i) {
  const HeapKeptMapping hkm = _hs.hs_ahkmKept[i];
  for (int j = i + 1; j < _hs.hs_ctKept; j++) _hs.hs_ahkmKept[j - 1] = _hs.hs_ahkmKept[j];
  _hs.hs_ctKept--;
  _hs.hs_slKept -= hkm.hkm_slMap;
}

// Gives every kept mapping back to the system.
void hpReleaseKept(void) {
  while (_hs.hs_ctKept > 0) {
    const HeapKeptMapping hkm = _hs.hs_ahkmKept[0];
    hpDropKept(0);
    heapUnmapPages(hkm.hkm_pchBase, hkm.hkm_slMap);
  }
}

// The newest kept mapping of exactly that size, taken out of the kept ones;
// null when there is none. Its pages stay committed: touching them again
// costs nothing.
char *hpTakeKept(size_t slMap) {
  for (int i = _hs.hs_ctKept - 1; i >= 0; i--) {
    if (_hs.hs_ahkmKept[i].hkm_slMap != slMap) continue;
    char *pch = _hs.hs_ahkmKept[i].hkm_pchBase;
    hpDropKept(i);
    return pch;
  }
  return nullptr;
}

// Keeps a freed mapping, giving the oldest back to make room; one larger
// than all the room goes back at once.
void hpKeepOrUnmap(char *pchBase, size_t slMap) {
  if (slMap > HEAP_KEPT_BYTES) {
    heapUnmapPages(pchBase, slMap);
    return;
  }
  while (_hs.hs_ctKept == HEAP_KEPT_MAPPINGS || _hs.hs_slKept + slMap > HEAP_KEPT_BYTES) {
    const HeapKeptMapping hkm = _hs.hs_ahkmKept[0];
    hpDropKept(0);
    heapUnmapPages(hkm.hkm_pchBase, hkm.hkm_slMap);
  }
  _hs.hs_ahkmKept[_hs.hs_ctKept++] = HeapKeptMapping{pchBase, slMap};
  _hs.hs_slKept += slMap;
}

void *hpMapChunk(size_t slChunk) {
  const size_t slPage = _hs.hs_slPage;
  size_t slMap = hpRoundUp(slChunk + HEAP_WORD + HEAP_ALIGN_MASK, slPage);
  if (slMap <= slChunk) return nullptr;
  char *pch = hpTakeKept(slMap);
  if (pch == nullptr) {
    pch = static_cast<char *>(heapMapPages(slMap));
    if (pch == heapCoreFailure() && _hs.hs_ctKept > 0) {
      // The kept mappings may be what the system lacks.
      hpReleaseKept();
      pch = static_cast<char *>(heapMapPages(slMap));
    }
    if (pch == heapCoreFailure()) return nullptr;
  }
  size_t slGap = 0;
  size_t slMisalign = uintptr_t(pch + 2 * HEAP_WORD) & HEAP_ALIGN_MASK;
  if (slMisalign != 0) slGap = HEAP_ALIGNMENT - slMisalign;
  auto *phc = reinterpret_cast<HeapChunk *>(pch + slGap);
  phc->hc_slPrevSize = slGap;
  phc->hc_slSize = (slMap - slGap) | HEAP_MAPPED;
  _hs.hs_ctMapped++;
  _hs.hs_slMapped += slMap;
  hpNoteTotal();
  return hpMemOf(phc);
}

void hpUnmapChunk(HeapChunk *phc) {
  size_t slGap = phc->hc_slPrevSize;
  size_t slMap = hpSize(phc) + slGap;
  _hs.hs_ctMapped--;
  _hs.hs_slMapped -= slMap;
  // A kept mapping holds no chunk: nothing may take it for a block.
  phc->hc_slSize = 0;
  hpKeepOrUnmap(reinterpret_cast<char *>(hpBefore(phc, slGap)), slMap);
}

// Grows the top chunk by room for slNeed bytes and a minimal chunk, from
// the break or else a mapping serving as core; FALSE when the system gives
// nothing. bExtended tells whether the new memory simply lengthened the old
// top (otherwise the old top was closed and what was left of it freed).
bool hpGrowTop(size_t slNeed, bool &bExtended) {
  HeapChunk *phcOldTop = _hs.hs_phcTop;
  size_t slOldTop = hpSize(phcOldTop);
  char *pchOldEnd = reinterpret_cast<char *>(phcOldTop) + slOldTop;
  const size_t slPage = _hs.hs_slPage;

  // The heap is not contiguous: what the break gives need not follow the top.
  size_t slSize = hpRoundUp(slNeed + HEAP_TOP_PAD + HEAP_MIN_CHUNK, slPage);
  char *pchBrk = static_cast<char *>(heapMoreCore(ptrdiff_t(slSize)));
  char *pchEnd = nullptr;
  if (pchBrk == heapCoreFailure()) {
    // The break cannot grow: a large mapping serves as core from now on.
    if (slSize < HEAP_MAP_AS_CORE) slSize = HEAP_MAP_AS_CORE;
    pchBrk = static_cast<char *>(heapMapPages(slSize));
    if (pchBrk == heapCoreFailure() && _hs.hs_ctKept > 0) {
      hpReleaseKept();
      pchBrk = static_cast<char *>(heapMapPages(slSize));
    }
    if (pchBrk == heapCoreFailure()) return false;
    pchEnd = pchBrk + slSize;
    auto *phcm = reinterpret_cast<HeapCoreMapping *>(pchBrk);
    *phcm = HeapCoreMapping{_hs.hs_phcmCore, pchEnd};
    _hs.hs_phcmCore = phcm;
    pchBrk += sizeof(HeapCoreMapping);
  }
  _hs.hs_slSbrked += slSize;
  if (_hs.hs_slTrimmed != 0) {
    // What was given back is wanted again: keep as much next time.
    const size_t slWanted = _hs.hs_slTrimmed < HEAP_TRIM_MAX / 2 ? 2 * _hs.hs_slTrimmed : HEAP_TRIM_MAX;
    if (slWanted > hpTrimThreshold()) _hs.hs_slTrimThreshold = slWanted;
    _hs.hs_slTrimmed = 0;
  }

  bExtended = pchBrk == pchOldEnd && pchEnd == nullptr;
  if (bExtended) {
    hpSetHead(phcOldTop, (slOldTop + slSize) | HEAP_PREV_INUSE);
  } else {
    if (pchEnd == nullptr) pchEnd = pchBrk + slSize;
    // Someone else may have moved the break by an odd amount.
    char *pchTop = reinterpret_cast<char *>(hpRoundUp(uintptr_t(pchBrk), HEAP_ALIGNMENT));
    auto *phcTop = reinterpret_cast<HeapChunk *>(pchTop);
    _hs.hs_phcTop = phcTop;
    hpSetNewHead(phcTop, (size_t(pchEnd - pchTop) & ~HEAP_ALIGN_MASK) | HEAP_PREV_INUSE);
    if (slOldTop != 0) {
      // Two in-use fenceposts close the old top so that nothing coalesces
      // across the gap; what is left of it is freed.
      size_t slKeep = (slOldTop - 4 * HEAP_WORD) & ~HEAP_ALIGN_MASK;
      hpSetHead(phcOldTop, slKeep | HEAP_PREV_INUSE);
      hpSetNewHead(hpAt(phcOldTop, slKeep), 2 * HEAP_WORD | HEAP_PREV_INUSE);
      hpSetNewHead(hpAt(phcOldTop, slKeep + 2 * HEAP_WORD), 2 * HEAP_WORD | HEAP_PREV_INUSE);
      if (slKeep >= HEAP_MIN_CHUNK) heapFree(hpMemOf(phcOldTop));
    }
  }
  hpNoteTotal();
  return true;
}

// Neither the bins nor the top chunk can serve slChunk: map it on its own or
// grow the heap.
void *hpSystemAllocate(size_t slChunk, bool bMayMap) {
  if (bMayMap && slChunk >= HEAP_MAP_THRESHOLD && _hs.hs_ctMapped < HEAP_MAX_MAPPINGS) {
    if (void *pv = hpMapChunk(slChunk)) return pv;
  }
  if (slChunk > HEAP_MAX_CORE) return nullptr;
  bool bExtended;
  if (!hpGrowTop(slChunk, bExtended)) return nullptr;

  HeapChunk *phcTop = _hs.hs_phcTop;
  size_t slTop = hpSize(phcTop);
  if (slTop < slChunk + HEAP_MIN_CHUNK) return nullptr;
  HeapChunk *phcRest = hpAt(phcTop, slChunk);
  _hs.hs_phcTop = phcRest;
  hpSetHead(phcTop, slChunk | HEAP_PREV_INUSE);
  hpSetNewHead(phcRest, (slTop - slChunk) | HEAP_PREV_INUSE);
  return hpMemOf(phcTop);
}

// Everything after the fast and exact small bins: sorts the unsorted bin,
// then best fit from the bins, then the top chunk, then the system.
__attribute__((noinline)) void *hpAllocateSlow(size_t slChunk, int iBin, bool bMayMap) {
  HeapChunk *const phcUnsorted = hpBin(HEAP_UNSORTED);
  for (;;) {
    HeapChunk *phc;
    while ((phc = phcUnsorted->hc_phcPrev) != phcUnsorted) {
      HeapChunk *phcBack = phc->hc_phcPrev;
      size_t slSize = hpSize(phc);

      // A run of small requests carves one remainder after another.
      if (hpIsSmall(slChunk) && phcBack == phcUnsorted && phc == _hs.hs_phcLastRemainder &&
          slSize > slChunk + HEAP_MIN_CHUNK) {
        HeapChunk *phcRest = hpAt(phc, slChunk);
        phcUnsorted->hc_phcNext = phcUnsorted->hc_phcPrev = phcRest;
        phcRest->hc_phcNext = phcRest->hc_phcPrev = phcUnsorted;
        _hs.hs_phcLastRemainder = phcRest;
        hpSetHead(phc, slChunk | HEAP_PREV_INUSE);
        hpSetNewHead(phcRest, (slSize - slChunk) | HEAP_PREV_INUSE);
        hpSetFoot(phcRest, slSize - slChunk);
        return hpMemOf(phc);
      }

      phcUnsorted->hc_phcPrev = phcBack;
      phcBack->hc_phcNext = phcUnsorted;
      if (slSize == slChunk) {
        hpSetInUseAt(phc, slSize);
        return hpMemOf(phc);
      }

      int iPlace;
      HeapChunk *phcAfter;
      if (hpIsSmall(slSize)) {
        iPlace = hpSmallIndex(slSize);
        phcBack = hpBin(iPlace);
        phcAfter = phcBack->hc_phcNext;
      } else {
        iPlace = hpLargeIndex(slSize);
        phcBack = hpBin(iPlace);
        phcAfter = phcBack->hc_phcNext;
        if (phcAfter != phcBack) {
          if (slSize < hpSize(phcBack->hc_phcPrev)) {
            phcAfter = phcBack;
            phcBack = phcBack->hc_phcPrev;
          } else {
            while (slSize < hpSize(phcAfter)) phcAfter = phcAfter->hc_phcNext;
            phcBack = phcAfter->hc_phcPrev;
          }
        }
      }
      hpMarkBin(iPlace);
      phc->hc_phcPrev = phcBack;
      phc->hc_phcNext = phcAfter;
      phcAfter->hc_phcPrev = phc;
      phcBack->hc_phcNext = phc;
    }

    // A large request takes the smallest chunk of its own bin that fits.
    if (!hpIsSmall(slChunk)) {
      HeapChunk *phcBin = hpBin(iBin);
      phc = phcBin->hc_phcPrev;
      if (phc != phcBin && hpSize(phcBin->hc_phcNext) >= slChunk) {
        size_t slSize;
        while ((slSize = hpSize(phc)) < slChunk) phc = phc->hc_phcPrev;
        hpUnlink(phc);
        if (slSize - slChunk < HEAP_MIN_CHUNK) {
          hpSetInUseAt(phc, slSize);
          return hpMemOf(phc);
        }
        return hpSplit(phc, slSize, slChunk);
      }
    }

    // Any chunk of a larger bin fits; take the smallest of the first one.
    for (int i = hpNextMarkedBin(iBin + 1); i >= 0; i = hpNextMarkedBin(i + 1)) {
      HeapChunk *phcBin = hpBin(i);
      phc = phcBin->hc_phcPrev;
      if (phc == phcBin) {
        hpUnmarkBin(i);
        continue;
      }
      size_t slSize = hpSize(phc);
      hpUnlink(phc);
      if (slSize - slChunk < HEAP_MIN_CHUNK) {
        hpSetInUseAt(phc, slSize);
        return hpMemOf(phc);
      }
      void *pv = hpSplit(phc, slSize, slChunk);
      if (hpIsSmall(slChunk)) _hs.hs_phcLastRemainder = hpAt(phc, slChunk);
      return pv;
    }

    phc = _hs.hs_phcTop;
    size_t slTop = hpSize(phc);
    if (slTop >= slChunk + HEAP_MIN_CHUNK) {
      HeapChunk *phcRest = hpAt(phc, slChunk);
      _hs.hs_phcTop = phcRest;
      hpSetHead(phc, slChunk | HEAP_PREV_INUSE);
      hpSetNewHead(phcRest, (slTop - slChunk) | HEAP_PREV_INUSE);
      return hpMemOf(phc);
    }
    if (!_hs.hs_bHaveFast) return hpSystemAllocate(slChunk, bMayMap);
    hpConsolidate();
    iBin = hpBinIndex(slChunk);
  }
}

__attribute__((noinline)) void hpFreeSlow(HeapChunk *phc, size_t slSize) {
  if (hpIsMapped(phc)) {
    hpUnmapChunk(phc);
    return;
  }
  slSize = hpCoalesce(phc, slSize);
  if (slSize >= HEAP_CONSOLIDATION) {
    if (_hs.hs_bHaveFast) hpConsolidate();
    if (hpSize(_hs.hs_phcTop) >= hpTrimThreshold()) hpTrim(HEAP_TOP_PAD);
  }
}

bool hpInCore(const void *pv, size_t slSize) {
  if (heapCoreContains(pv, slSize)) return true;
  const uintptr_t ul = uintptr_t(pv);
  for (const HeapCoreMapping *phcm = _hs.hs_phcmCore; phcm != nullptr; phcm = phcm->hcm_phcmNext) {
    const uintptr_t ulFirst = uintptr_t(phcm + 1), ulEnd = uintptr_t(phcm->hcm_pchEnd);
    if (ul >= ulFirst && ul < ulEnd && slSize <= ulEnd - ul) return true;
  }
  return false;
}

// A block of its own mapping sits right after the chunk header at the start
// of a page. Nothing tells such a pointer from one into foreign memory but
// the header in front of it, in the same page; the read may look at bytes
// in front of a foreign object, which is all it does with them.
__attribute__((no_sanitize("address"))) bool hpIsMappedBlock(const void *pv) {
  const size_t slPage = _hs.hs_slPage;
  if ((uintptr_t(pv) & (slPage - 1)) != 2 * HEAP_WORD) return false;
  const HeapChunk *phc = hpChunkOf(pv);
  const size_t slSize = hpSize(phc);
  return hpIsMapped(phc) && phc->hc_slPrevSize == 0 && slSize >= slPage && slSize % slPage == 0;
}

}  // namespace

bool heapIsBlockStart(const void *pv) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemIsBlockStart(pv);
  if (pv == nullptr || !_hs.hs_bInitialized || (uintptr_t(pv) & HEAP_ALIGN_MASK) != 0) return false;
  HeapChunk *phc = hpChunkOf(pv);
  if (!hpInCore(phc, 2 * HEAP_WORD)) return hpIsMappedBlock(pv);
  if (phc == _hs.hs_phcTop || hpIsMapped(phc)) return false;
  const size_t slSize = hpSize(phc);
  // The next chunk's header says whether this one is in use. A pointer into
  // the middle of a block finds any number here: no pointer is made of it
  // before it is known to lie in the heap.
  const uintptr_t ulNext = uintptr_t(phc) + slSize;
  if (slSize < HEAP_MIN_CHUNK || ulNext < uintptr_t(phc)) return false;
  if (!hpInCore(reinterpret_cast<void *>(ulNext), 2 * HEAP_WORD)) return false;
  return hpPrevInUse(reinterpret_cast<HeapChunk *>(ulNext));
}

namespace {
__attribute__((always_inline)) inline void *hpAllocate(size_t size, bool bMayMap) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemAlloc(size);
  if (size >= HEAP_LARGEST_REQUEST) return nullptr;
  if (__builtin_expect(!_hs.hs_bInitialized, 0)) hpInitialize();
  const size_t slChunk = hpChunkForRequest(size);
  if (slChunk <= HEAP_MAX_FAST) {
    HeapChunk **pphc = &_hs.hs_apFast[hpFastIndex(slChunk)];
    if (HeapChunk *phc = *pphc) {
      *pphc = phc->hc_phcNext;
      return hpMemOf(phc);
    }
  }
  int iBin;
  if (hpIsSmall(slChunk)) {
    iBin = hpSmallIndex(slChunk);
    HeapChunk *phcBin = hpBin(iBin);
    HeapChunk *phc = phcBin->hc_phcPrev;
    if (phc != phcBin) {
      HeapChunk *phcBack = phc->hc_phcPrev;
      phcBin->hc_phcPrev = phcBack;
      phcBack->hc_phcNext = phcBin;
      hpSetInUseAt(phc, slChunk);
      return hpMemOf(phc);
    }
  } else {
    iBin = hpLargeIndex(slChunk);
    if (_hs.hs_bHaveFast) hpConsolidate();
  }
  return hpAllocateSlow(slChunk, iBin, bMayMap);
}
}  // namespace

void *heapAlloc(size_t size) { return hpAllocate(size, true); }

void *heapAllocUnmapped(size_t size) { return hpAllocate(size, false); }

namespace {
// A small request whose fast and exact bins are empty, while the unsorted bin
// holds nothing but the last remainder, carves one remainder after another;
// a run of them carves the same chunks at once.
size_t hpCarveRemainderRun(size_t slChunk, int iBin, void **apv, size_t ct) {
  if (!hpIsSmall(slChunk)) return 0;
  if (slChunk <= HEAP_MAX_FAST && _hs.hs_apFast[hpFastIndex(slChunk)] != nullptr) return 0;
  if (hpBin(iBin)->hc_phcPrev != hpBin(iBin)) return 0;
  HeapChunk *const phcUnsorted = hpBin(HEAP_UNSORTED);
  HeapChunk *phc = phcUnsorted->hc_phcPrev;
  if (phc == phcUnsorted || phc->hc_phcPrev != phcUnsorted || phc != _hs.hs_phcLastRemainder) return 0;
  size_t slSize = hpSize(phc);
  size_t ctDone = 0;
  while (ctDone < ct && slSize > slChunk + HEAP_MIN_CHUNK) {
    if (ctDone == 0) {
      hpSetHead(phc, slChunk | HEAP_PREV_INUSE);
    } else {
      hpSetNewHead(phc, slChunk | HEAP_PREV_INUSE);
    }
    apv[ctDone++] = hpMemOf(phc);
    phc = hpAt(phc, slChunk);
    slSize -= slChunk;
  }
  if (ctDone == 0) return 0;
  phcUnsorted->hc_phcNext = phcUnsorted->hc_phcPrev = phc;
  phc->hc_phcNext = phc->hc_phcPrev = phcUnsorted;
  _hs.hs_phcLastRemainder = phc;
  hpSetNewHead(phc, slSize | HEAP_PREV_INUSE);
  hpSetFoot(phc, slSize);
  return ctDone;
}
}  // namespace

size_t heapCarveUnmappedRun(size_t size, void **apv, size_t ct) {
  size_t ctDone = 0;
  if constexpr (!HEAP_ON_SYSTEM_ALLOCATOR) {
    if (size < HEAP_LARGEST_REQUEST) {
      if (__builtin_expect(!_hs.hs_bInitialized, 0)) hpInitialize();
      const size_t slChunk = hpChunkForRequest(size);
      const int iBin = hpBinIndex(slChunk);
      ctDone = hpCarveRemainderRun(slChunk, iBin, apv, ct);
      // A single request is served by the top chunk when its fast bin, its
      // own bin, the unsorted bin and every larger bin are empty (and, for a
      // large one, no fast chunk waits to be consolidated). Carving from the
      // top changes none of that, so the whole run follows; the chunks lie
      // where that many single requests would have put them.
      const bool bBinsEmpty = (slChunk > HEAP_MAX_FAST || _hs.hs_apFast[hpFastIndex(slChunk)] == nullptr) &&
                              (hpIsSmall(slChunk) || !_hs.hs_bHaveFast) &&
                              hpBin(HEAP_UNSORTED)->hc_phcPrev == hpBin(HEAP_UNSORTED) &&
                              hpBin(iBin)->hc_phcPrev == hpBin(iBin) && hpNextMarkedBin(iBin + 1) < 0;
      for (INDEX iPass = 0; bBinsEmpty && iPass < 2 && ctDone < ct; iPass++) {
        // When the top runs out, single requests would grow it for one chunk
        // at a time (with no fast chunk to consolidate first); it grows once
        // for the rest of the run, and the run goes on where the new memory
        // lengthened the top.
        if (iPass == 1) {
          bool bExtended = false;
          if (_hs.hs_bHaveFast || (ct - ctDone) * slChunk > HEAP_MAX_CORE) break;
          if (hpSize(_hs.hs_phcTop) >= slChunk + HEAP_MIN_CHUNK) break;
          if (!hpGrowTop((ct - ctDone) * slChunk, bExtended) || !bExtended) break;
        }
        HeapChunk *phc = _hs.hs_phcTop;
        size_t slTop = hpSize(phc);
        if (slTop >= slChunk + HEAP_MIN_CHUNK) {
          // The top's own size word keeps its flag; the words after it are
          // new, as each rest's would have been.
          hpSetHead(phc, slChunk | HEAP_PREV_INUSE);
          for (;;) {
            apv[ctDone++] = hpMemOf(phc);
            phc = hpAt(phc, slChunk);
            slTop -= slChunk;
            if (ctDone == ct || slTop < slChunk + HEAP_MIN_CHUNK) break;
            hpSetNewHead(phc, slChunk | HEAP_PREV_INUSE);
          }
          _hs.hs_phcTop = phc;
          hpSetNewHead(phc, slTop | HEAP_PREV_INUSE);
        }
      }
    }
  }
  return ctDone;
}

void heapFree(void *pv) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemFree(pv);
  if (pv == nullptr) return;
  HeapChunk *phc = hpChunkOf(pv);
  const size_t slSize = hpSize(phc);
  if (slSize <= HEAP_MAX_FAST) {
    _hs.hs_bHaveFast = true;
    HeapChunk **pphc = &_hs.hs_apFast[hpFastIndex(slSize)];
    phc->hc_phcNext = *pphc;
    *pphc = phc;
    return;
  }
  hpFreeSlow(phc, slSize);
}

void *heapRealloc(void *pv, size_t size) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemRealloc(pv, size);
  if (size >= HEAP_LARGEST_REQUEST) return nullptr;
  if (pv == nullptr) return heapAlloc(size);
  const size_t slChunk = hpChunkForRequest(size);
  HeapChunk *phc = hpChunkOf(pv);
  const size_t slOld = hpSize(phc);

  if (hpIsMapped(phc)) {
    if (slOld - 2 * HEAP_WORD >= size) return pv;
    void *pvNew = heapAlloc(size);
    if (pvNew == nullptr) return nullptr;
    std::memcpy(pvNew, pv, slOld - 2 * HEAP_WORD);
    heapFree(pv);
    return pvNew;
  }

  size_t slNew = slOld;
  if (slOld < slChunk) {
    HeapChunk *phcNext = hpAt(phc, slOld);
    const size_t slNext = hpSize(phcNext);
    if (phcNext == _hs.hs_phcTop && slOld + slNext >= slChunk + HEAP_MIN_CHUNK) {
      // Grow into the top chunk.
      hpSetHeadSize(phc, slChunk);
      HeapChunk *phcTop = hpAt(phc, slChunk);
      _hs.hs_phcTop = phcTop;
      hpSetNewHead(phcTop, (slOld + slNext - slChunk) | HEAP_PREV_INUSE);
      return pv;
    }
    if (phcNext != _hs.hs_phcTop && !hpInUseAt(phcNext, slNext) && slOld + slNext >= slChunk) {
      // Grow into the free chunk after it.
      hpUnlink(phcNext);
      slNew = slOld + slNext;
    } else {
      void *pvNew = heapAlloc(slChunk - HEAP_ALIGN_MASK);
      if (pvNew == nullptr) return nullptr;
      HeapChunk *phcNew = hpChunkOf(pvNew);
      if (phcNew != phcNext) {
        std::memcpy(pvNew, pv, slOld - HEAP_WORD);
        heapFree(pv);
        return pvNew;
      }
      // The new chunk is the one right after: take it in place.
      slNew = slOld + hpSize(phcNew);
    }
  }

  // Give back what is not needed.
  if (slNew - slChunk < HEAP_MIN_CHUNK) {
    hpSetHeadSize(phc, slNew);
    hpSetInUseAt(phc, slNew);
  } else {
    HeapChunk *phcRest = hpAt(phc, slChunk);
    hpSetHeadSize(phc, slChunk);
    hpSetNewHead(phcRest, (slNew - slChunk) | HEAP_PREV_INUSE);
    hpSetInUseAt(phcRest, slNew - slChunk);
    heapFree(hpMemOf(phcRest));
  }
  return pv;
}

size_t heapUsableSize(const void *pv) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemUsableSize(pv);
  if (pv == nullptr) return 0;
  HeapChunk *phc = hpChunkOf(pv);
  const size_t slSize = hpSize(phc);
  if (hpIsMapped(phc)) return slSize - 2 * HEAP_WORD;
  if (hpInUseAt(phc, slSize)) return slSize - HEAP_WORD;
  return 0;
}

HeapInfo heapInfo(void) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return heapSystemInfo();
  if (!_hs.hs_bInitialized) hpInitialize();
  HeapInfo hi{};
  size_t slFree = hpSize(_hs.hs_phcTop);
  size_t ctFree = 1;
  for (HeapChunk *phc : _hs.hs_apFast) {
    for (; phc != nullptr; phc = phc->hc_phcNext) {
      hi.hi_ctFastChunks++;
      hi.hi_slFastBytes += hpSize(phc);
    }
  }
  slFree += hi.hi_slFastBytes;
  for (int i = 1; i < HEAP_BINS; i++) {
    HeapChunk *phcBin = hpBin(i);
    for (HeapChunk *phc = phcBin->hc_phcPrev; phc != phcBin; phc = phc->hc_phcPrev) {
      ctFree++;
      slFree += hpSize(phc);
    }
  }
  hi.hi_slSbrkBytes = _hs.hs_slSbrked;
  hi.hi_ctFreeChunks = ctFree;
  hi.hi_ctMapped = _hs.hs_ctMapped;
  hi.hi_slMappedBytes = _hs.hs_slMapped;
  hi.hi_slMaxTotal = _hs.hs_slMaxTotal;
  hi.hi_slUsedBytes = _hs.hs_slSbrked - slFree;
  hi.hi_slFreeBytes = slFree;
  hi.hi_slTopBytes = hpSize(_hs.hs_phcTop);
  return hi;
}
