#include "core/memory/heap_core.h"

#include "os/os_virtual_memory.h"

#include <cstdlib>

namespace {

// One reservation of the break, newest first. The first record, made on the
// first call, is all zero: it owns no memory and is never dropped.
struct HeapRegion {
  uintptr_t hr_ulTopAllocated;
  uintptr_t hr_ulTopCommitted;
  uintptr_t hr_ulTopReserved;
  size_t hr_slReserveSize;
  HeapRegion *hr_phrPrevious;
};

HeapRegion *_phrNewest = nullptr;

// Mappings smaller than a large page are cut, top down, from one range that
// the kernel backs with large pages. A fresh small page costs a fault each,
// and on a virtual machine tens of microseconds each; one large page serves
// the start-up's buffers, textures and tables at the cost of a single fault.
// A released mapping gives its memory back but not its addresses, which are
// never handed out again: when the range runs out, mappings are made one by
// one as before.
constexpr size_t HEAP_POOL_SIZE = size_t(1) << 30;
struct HeapMapPool {
  uintptr_t hmp_ulBase;  // 0 while not made, or when it could not be
  uintptr_t hmp_ulLow;   // the lowest address handed out so far
  bool hmp_bTried;
};
HeapMapPool _hmp = {0, 0, false};

void *hcPoolMap(size_t slSize) {
  if (!_hmp.hmp_bTried) {
    _hmp.hmp_bTried = true;
    if (void *pv = osMemoryReserveLargePaged(HEAP_POOL_SIZE)) {
      _hmp.hmp_ulBase = uintptr_t(pv);
      _hmp.hmp_ulLow = _hmp.hmp_ulBase + HEAP_POOL_SIZE;
    }
  }
  if (_hmp.hmp_ulBase == 0 || _hmp.hmp_ulLow - _hmp.hmp_ulBase < slSize) return nullptr;
  _hmp.hmp_ulLow -= slSize;
  return reinterpret_cast<void *>(_hmp.hmp_ulLow);
}

bool hcInPool(const void *pv) {
  return _hmp.hmp_ulBase != 0 && uintptr_t(pv) >= _hmp.hmp_ulBase && uintptr_t(pv) < _hmp.hmp_ulBase + HEAP_POOL_SIZE;
}

inline uintptr_t hcRoundUp(uintptr_t ul, size_t slUnit) { return (ul + slUnit - 1) & ~uintptr_t(slUnit - 1); }
inline uintptr_t hcBase(const HeapRegion *phr) { return phr->hr_ulTopReserved - phr->hr_slReserveSize; }
inline void *hcPointer(uintptr_t ul) { return reinterpret_cast<void *>(ul); }

// Where the system gives large pages on request, the break reserves and
// commits whole large pages at large page boundaries and asks for them: its
// first touch of each costs one fault where small pages cost one each, tens
// of microseconds apiece on a virtual machine. A large page is a whole number
// of regions.
size_t hcReserveUnit(void) {
  static const size_t slUnit = osMemoryLargePagesOnRequest() && osMemoryLargePageSize() > osMemoryRegionSize()
                                   ? osMemoryLargePageSize()
                                   : osMemoryRegionSize();
  return slUnit;
}

// Region records come from the C runtime heap, never from the engine heap
// they describe.
bool hcAppendRegion(uintptr_t ulBase, size_t slReserve) {
  auto *phr = static_cast<HeapRegion *>(std::malloc(sizeof(HeapRegion)));
  if (phr == nullptr) return false;
  *phr = HeapRegion{ulBase, ulBase, ulBase + slReserve, slReserve, _phrNewest};
  _phrNewest = phr;
  return true;
}

bool hcReserveAt(uintptr_t ulAt, size_t slReserve, VmStatus *pvms) {
  if (osMemoryReserve(hcPointer(ulAt), slReserve, pvms) == nullptr) return false;
  if (hcReserveUnit() != osMemoryRegionSize()) osMemoryPreferLargePages(hcPointer(ulAt), slReserve);
  return true;
}

// Reserves address space for slNeed more bytes above the newest region:
// right at its top when the range there is free (contiguous), otherwise at
// the first region boundary above it with room for slWhole bytes.
bool hcReserve(size_t slNeed, size_t slWhole, uintptr_t &ulBase, size_t &slReserve, bool &bContiguous) {
  const size_t slRegion = hcReserveUnit();
  // Right after the newest region is where the heap grows nearly always:
  // asking for that range costs one call, a search of the address space a
  // read of the whole mapping list.
  if (_phrNewest->hr_ulTopReserved != 0) {
    bContiguous = true;
    slReserve = hcRoundUp(slNeed, slRegion);
    ulBase = _phrNewest->hr_ulTopReserved;
    VmStatus vms;
    if (hcReserveAt(ulBase, slReserve, &vms)) return true;
    if (vms != VMS_ADDRESS_TAKEN) return false;
  }
  for (;;) {
    bContiguous = true;
    slReserve = hcRoundUp(slNeed, slRegion);
    uintptr_t ulAt = _phrNewest->hr_ulTopReserved;
    VmBlock vb;
    bool bFound = false;
    while (osMemoryQuery(hcPointer(ulAt), vb)) {
      uintptr_t ulStart = hcRoundUp(vb.vb_ulBase, slRegion);
      uintptr_t ulEnd = vb.vb_ulBase + vb.vb_slSize;
      if (vb.vb_eState == VMST_FREE && ulStart < ulEnd && ulEnd - ulStart >= slReserve) {
        ulBase = ulStart;
        bFound = true;
        break;
      }
      bContiguous = false;
      slReserve = hcRoundUp(slWhole, slRegion);
      ulAt = ulEnd;
      // The next block starts here: when the range is free, it is the one
      // the search would find, and taking it costs one call where reading
      // the mapping list costs a walk through every mapping of the process
      // (the first reservation asks at the end of the lowest, never handed
      // out range, which is nearly always free).
      // Should it fail, the search goes on as before.
      if (hcRoundUp(ulAt, slRegion) == ulAt && hcReserveAt(ulAt, slReserve, nullptr)) {
        ulBase = ulAt;
        return true;
      }
    }
    if (!bFound) return false;
    VmStatus vms;
    if (hcReserveAt(ulBase, slReserve, &vms)) return true;
    // Someone else mapped the range between our query and our reservation.
    if (vms != VMS_ADDRESS_TAKEN) return false;
  }
}

void *hcGrow(size_t slSize) {
  const size_t slPage = osMemoryPageSize();
  HeapRegion *phr = _phrNewest;
  uintptr_t ulResult = phr->hr_ulTopAllocated;
  if (phr->hr_ulTopAllocated + slSize > phr->hr_ulTopCommitted) {
    size_t slCommit = hcRoundUp(phr->hr_ulTopAllocated + slSize - phr->hr_ulTopCommitted, slPage);
    if (phr->hr_ulTopCommitted + slCommit > phr->hr_ulTopReserved) {
      // Whatever is still reserved here is used before anything new.
      if (phr->hr_ulTopReserved > phr->hr_ulTopCommitted) {
        if (!osMemoryCommit(hcPointer(phr->hr_ulTopCommitted), phr->hr_ulTopReserved - phr->hr_ulTopCommitted)) {
          return heapCoreFailure();
        }
        phr->hr_ulTopCommitted = phr->hr_ulTopReserved;
      }
      size_t slNeed = phr->hr_ulTopAllocated + slSize - phr->hr_ulTopReserved;
      uintptr_t ulBase;
      size_t slReserve;
      bool bContiguous;
      if (!hcReserve(slNeed, slSize, ulBase, slReserve, bContiguous)) return heapCoreFailure();
      if (bContiguous) {
        // The rest of this region starts the new memory.
        slSize -= phr->hr_ulTopCommitted - phr->hr_ulTopAllocated;
        phr->hr_ulTopAllocated = phr->hr_ulTopCommitted;
      } else {
        ulResult = ulBase;
      }
      if (!hcAppendRegion(ulBase, slReserve)) {
        osMemoryRelease(hcPointer(ulBase), slReserve);
        return heapCoreFailure();
      }
      phr = _phrNewest;
      slCommit = hcRoundUp(slSize, slPage);
    }
    if (slCommit > 0) {
      // A region at a time where the reservation has room: one call per
      // region of growth rather than per page.
      const size_t slStep = hcRoundUp(slCommit, hcReserveUnit());
      const size_t slLeft = phr->hr_ulTopReserved - phr->hr_ulTopCommitted;
      if (slStep <= slLeft) slCommit = slStep;
      if (!osMemoryCommit(hcPointer(phr->hr_ulTopCommitted), slCommit)) return heapCoreFailure();
      phr->hr_ulTopCommitted += slCommit;
    }
  }
  phr->hr_ulTopAllocated += slSize;
  return hcPointer(ulResult);
}

void *hcShrink(size_t slRelease) {
  const size_t slPage = osMemoryPageSize();
  HeapRegion *phr = _phrNewest;
  while (phr->hr_phrPrevious != nullptr && slRelease > phr->hr_ulTopAllocated - hcBase(phr)) {
    slRelease -= phr->hr_ulTopAllocated - hcBase(phr);
    osMemoryRelease(hcPointer(hcBase(phr)), phr->hr_slReserveSize);
    _phrNewest = phr->hr_phrPrevious;
    std::free(phr);
    phr = _phrNewest;
  }
  const uintptr_t ulBase = hcBase(phr);
  if (slRelease > phr->hr_ulTopAllocated - ulBase) {
    phr->hr_ulTopAllocated = ulBase;
    return heapCoreFailure();
  }
  const uintptr_t ulTop = phr->hr_ulTopAllocated - slRelease;
  const uintptr_t ulKeep = hcRoundUp(ulTop, slPage);
  if (phr->hr_ulTopCommitted >= ulKeep + slPage) {
    if (osMemoryDecommit(hcPointer(ulKeep), phr->hr_ulTopCommitted - ulKeep)) phr->hr_ulTopCommitted = ulKeep;
  }
  phr->hr_ulTopAllocated = ulTop;
  return hcPointer(ulTop);
}

}  // namespace

void *heapMoreCore(ptrdiff_t slSize) {
  if (_phrNewest == nullptr && !hcAppendRegion(0, 0)) return heapCoreFailure();
  if (slSize >= 0) return hcGrow(size_t(slSize));
  return hcShrink(size_t(0) - size_t(slSize));
}

bool heapCoreContains(const void *pv, size_t slSize) {
  const uintptr_t ulStart = uintptr_t(pv);
  if (ulStart + slSize < ulStart) return false;
  // Regions that follow one another hold a chunk across their border: look
  // at both ends on their own.
  bool bStart = false, bEnd = slSize == 0;
  const uintptr_t ulLast = ulStart + slSize - (slSize != 0 ? 1 : 0);
  for (const HeapRegion *phr = _phrNewest; phr != nullptr; phr = phr->hr_phrPrevious) {
    const uintptr_t ulBase = hcBase(phr);
    bStart = bStart || (ulStart >= ulBase && ulStart < phr->hr_ulTopAllocated);
    bEnd = bEnd || (ulLast >= ulBase && ulLast < phr->hr_ulTopAllocated);
  }
  return bStart && bEnd;
}

void *heapMapPages(size_t slSize) {
  // Below a large page: cut from the large-paged range, or else one call
  // reserves and commits, nothing being asked of the reservation between.
  if (slSize < osMemoryLargePageSize()) {
    if (void *pv = hcPoolMap(slSize)) return pv;
    void *pv = osMemoryReserveCommitted(slSize);
    return pv != nullptr ? pv : heapCoreFailure();
  }
  void *pv = osMemoryReserve(nullptr, slSize, nullptr);
  if (pv == nullptr) return heapCoreFailure();
  // A mapping this large is a pool of records walked again and again (the
  // lexer's tokens, the parse nodes): one large page spares the walks
  // through the page tables that 512 small pages cost on every pass.
  osMemoryPreferLargePages(pv, slSize);
  if (!osMemoryCommit(pv, slSize)) {
    osMemoryRelease(pv, slSize);
    return heapCoreFailure();
  }
  return pv;
}

int heapUnmapPages(void *pv, size_t slSize) {
  if (hcInPool(pv)) return osMemoryDiscard(pv, slSize) ? 0 : -1;
  return osMemoryRelease(pv, slSize) ? 0 : -1;
}
