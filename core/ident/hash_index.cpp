#include "core/ident/hash_index.h"

#include <new>

#include "core/memory/memory.h"

CHashIndex::CHashIndex(INDEX ctBuckets, INDEX ctGrowBuckets, void *pvOwner, EqualsCallback pfEquals,
                       HashCallback pfHash, RebuildCallback pfRebuild)
    : hi_psaSlots(nullptr),
      hi_ctGrowBuckets(ctGrowBuckets),
      hi_ctStored(0),
      hi_pvOwner(pvOwner),
      hi_pfEquals(pfEquals),
      hi_pfHash(pfHash),
      hi_pfRebuild(pfRebuild) {
  Allocate(ctBuckets);
}

CHashIndex::~CHashIndex() {
  SlotArray *psa = hi_psaSlots.load(std::memory_order_relaxed);
  while (psa != nullptr) {
    SlotArray *psaNext = psa->sa_psaRetired;
    memFree(psa);
    psa = psaNext;
  }
}

// The new slots are current at once, still empty: searches beside the
// rebuild miss and are asked again under the owner's lock. The old slots
// stay, since a search may still be probing them.
void CHashIndex::Allocate(INDEX ctBuckets) {
  static_assert(sizeof(SlotArray) % alignof(Slot) == 0, "slots follow the array's header without padding");
  const size_t ctSlots = size_t(ctBuckets) * HI_SLOTS_PER_BUCKET;
  void *pv = memAllocate(sizeof(SlotArray) + ctSlots * sizeof(Slot), nullptr);
  SlotArray *psa = new (pv) SlotArray{ctBuckets, hi_psaSlots.load(std::memory_order_relaxed)};
  Slot *as = psa->Slots();
  for (size_t i = 0; i < ctSlots; i++) new (&as[i]) Slot{{-1}, 0, nullptr};
  hi_ctStored = 0;
  hi_psaSlots.store(psa, std::memory_order_release);
}

const CHashIndex::Slot *CHashIndex::FindSlot(const void *pvKey, ULONG ulHash) const {
  SlotArray *psa = hi_psaSlots.load(std::memory_order_acquire);
  const INDEX ctBuckets = psa->sa_ctBuckets;
  const Slot *as = psa->Slots();
  const Slot *psFirst = as + size_t(ulHash % ULONG(ctBuckets)) * HI_SLOTS_PER_BUCKET;
  const Slot *psEnd = as + size_t(ctBuckets) * HI_SLOTS_PER_BUCKET;
  // Every bucket once, from the key's own, wrapping at the end.
  const Slot *ps = psFirst;
  do {
    if (ps->s_slEntry.load(std::memory_order_acquire) < 0) return nullptr;
    if (ps->s_ulHash == ulHash && hi_pfEquals(hi_pvOwner, ps->s_pvStoredKey, pvKey)) return ps;
    if (++ps == psEnd) ps = as;
  } while (ps != psFirst);
  return nullptr;
}

INDEX CHashIndex::Find(const void *pvKey) const {
  const Slot *ps = FindSlot(pvKey, hi_pfHash(hi_pvOwner, pvKey));
  return ps != nullptr ? ps->s_slEntry.load(std::memory_order_relaxed) : -1;
}

const void *CHashIndex::FindStoredKey(const void *pvKey) const {
  return FindStoredKey(pvKey, hi_pfHash(hi_pvOwner, pvKey));
}

const void *CHashIndex::FindStoredKey(const void *pvKey, ULONG ulHash) const {
  const Slot *ps = FindSlot(pvKey, ulHash);
  return ps != nullptr ? ps->s_pvStoredKey : nullptr;
}

BOOL CHashIndex::TryInsert(INDEX iEntry, ULONG ulHash, const void *pvKey) {
  SlotArray *psa = hi_psaSlots.load(std::memory_order_relaxed);
  Slot *as = psa->Slots();
  Slot *psFirst = as + size_t(ulHash % ULONG(psa->sa_ctBuckets)) * HI_SLOTS_PER_BUCKET;
  Slot *psEnd = as + size_t(psa->sa_ctBuckets) * HI_SLOTS_PER_BUCKET;
  Slot *ps = psFirst;
  do {
    if (ps->s_slEntry.load(std::memory_order_relaxed) < 0) {
      ps->s_ulHash = ulHash;
      ps->s_pvStoredKey = pvKey;
      ps->s_slEntry.store(iEntry, std::memory_order_release);
      hi_ctStored++;
      return TRUE;
    }
    if (++ps == psEnd) ps = as;
  } while (ps != psFirst);
  return FALSE;
}

void CHashIndex::Grow(void) {
  Allocate(BucketCount() + hi_ctGrowBuckets);
  hi_pfRebuild(hi_pvOwner, *this);
}

void CHashIndex::Insert(INDEX iEntry, const void *pvKey) { Insert(iEntry, pvKey, hi_pfHash(hi_pvOwner, pvKey)); }

void CHashIndex::Insert(INDEX iEntry, const void *pvKey, ULONG ulHash) {
  // Above 85 % of the slots, probing would get long: grow first (exact integer
  // test, so that a load of exactly 85 % still inserts in place).
  const SQUAD ctSlots = SQUAD(BucketCount()) * HI_SLOTS_PER_BUCKET;
  if (SQUAD(hi_ctStored) * 100 > ctSlots * 85) Grow();
  while (!TryInsert(iEntry, ulHash, pvKey)) Grow();
}
