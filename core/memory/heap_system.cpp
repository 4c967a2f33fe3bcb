/*
 * Serves heap requests from the C runtime, putting a two-word header in front of each block.
 * Allocation records the block in a shared state of live addresses and byte totals; freeing takes
 * it out again, and the queries read that state or the block's own size word. Nothing here locks,
 * so calls must come one at a time.
 */
#include "core/memory/heap_system.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {
constexpr size_t HS_FRONT = 2 * HEAP_WORD;

// The live blocks, kept as the complements of their addresses: a table the
// leak checker reads as pointers would keep every block reachable.
struct HeapSystemState {
  std::unordered_set<uintptr_t> hss_setLive;
  size_t hss_slLiveBytes = 0;
  size_t hss_slMaxBytes = 0;
};

// Built in place and never destroyed: blocks are freed while global objects
// are destroyed.
HeapSystemState &State(void) {
  alignas(HeapSystemState) static unsigned char s_aub[sizeof(HeapSystemState)];
  static HeapSystemState *s_phss = new (s_aub) HeapSystemState;
  return *s_phss;
}

uintptr_t Key(const void *pv) { return ~uintptr_t(pv); }

size_t Rounded(size_t size) { return (size + HEAP_ALIGNMENT - 1) & ~(HEAP_ALIGNMENT - 1); }
}  // namespace

bool heapIsOnSystemAllocator(void) { return HEAP_ON_SYSTEM_ALLOCATOR; }

void *heapSystemAlloc(size_t size) {
  // The limit leaves room below the top of size_t for the rounding and the header, so neither sum
  // can wrap.
  if (size >= HEAP_LARGEST_REQUEST) return nullptr;
  const size_t slUsable = Rounded(size != 0 ? size : 1);
  void *pvChunk = std::aligned_alloc(HEAP_ALIGNMENT, HS_FRONT + slUsable);
  if (pvChunk == nullptr) return nullptr;
  size_t *psl = static_cast<size_t *>(pvChunk);
  psl[0] = 0;
  // A request of 20 bytes gives 32 usable and a size of 48; the usable size is later read back as
  // 48 - 16.
  psl[1] = (slUsable + HS_FRONT) | HEAP_MAPPED;
  void *pv = static_cast<char *>(pvChunk) + HS_FRONT;
  HeapSystemState &hss = State();
  hss.hss_setLive.insert(Key(pv));
  hss.hss_slLiveBytes += slUsable;
  if (hss.hss_slLiveBytes > hss.hss_slMaxBytes) hss.hss_slMaxBytes = hss.hss_slLiveBytes;
  return pv;
}

void heapSystemFree(void *pv) {
  if (pv == nullptr) return;
  HeapSystemState &hss = State();
  hss.hss_setLive.erase(Key(pv));
  // The size comes from the header, so it must be read before the chunk is freed.
  hss.hss_slLiveBytes -= heapSystemUsableSize(pv);
  std::free(static_cast<char *>(pv) - HS_FRONT);
}

void *heapSystemRealloc(void *pv, size_t size) {
  if (pv == nullptr) return heapSystemAlloc(size);
  const size_t slOld = heapSystemUsableSize(pv);
  // A block stays only when its rounded size is unchanged: shrinking from 64 to 20 bytes moves to
  // a 32-byte block.
  if (slOld >= size && Rounded(size != 0 ? size : 1) == slOld) return pv;
  void *pvNew = heapSystemAlloc(size);
  if (pvNew == nullptr) return nullptr;
  std::memcpy(pvNew, pv, slOld < size ? slOld : size);
  heapSystemFree(pv);
  return pvNew;
}

size_t heapSystemUsableSize(const void *pv) {
  if (pv == nullptr) return 0;
  return heapUsableSizeInUse(heapChunkHeader(const_cast<void *>(pv)));
}

bool heapSystemIsBlockStart(const void *pv) {
  return pv != nullptr && State().hss_setLive.count(Key(pv)) != 0;
}

HeapInfo heapSystemInfo(void) {
  const HeapSystemState &hss = State();
  HeapInfo hi{};
  // The heap counts its top chunk as one free chunk, even here.
  hi.hi_ctFreeChunks = 1;
  hi.hi_ctMapped = hss.hss_setLive.size();
  hi.hi_slMappedBytes = hss.hss_slLiveBytes;
  hi.hi_slMaxTotal = hss.hss_slMaxBytes;
  return hi;
}
