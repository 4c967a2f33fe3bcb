#pragma once
// Which properties records refer to which others: a multimap of pairs
// (referrer, referenced) indexed from both sides, so that the referrers of a
// record can be found and re-initialised when its entity is re-created.

#include "core/containers/dynamic_container.h"
#include "core/containers/index_hash_table.h"
#include "core/containers/static_stack_array.h"
#include "core/types.h"

class CEntityProperties;

// A free slot holds {null, null}.
struct EntityPairSlot {
  CEntityProperties *eps_pepFirst;   // the referrer
  CEntityProperties *eps_pepSecond;  // the referenced record
};

class CEntityPairTable {
public:
  CStaticStackArray<EntityPairSlot> ept_apsPairs;
  CStaticStackArray<INDEX> ept_aiFreeSlots;
  INDEX ept_ctGrowthStep = 256;
  CIndexHashTable ept_ihtByFirst;
  CIndexHashTable ept_ihtBySecond;
  // The slots a removal collects, kept between calls.
  CStaticStackArray<INDEX> ept_aiCollected;

  CEntityPairTable(void);
  CEntityPairTable(const CEntityPairTable &) = delete;
  CEntityPairTable &operator=(const CEntityPairTable &) = delete;

  // Nothing for a record paired with itself; duplicates are kept.
  void AddPair(CEntityProperties *pepReferrer, CEntityProperties *pepReferenced);
  // Removes every pair whose referrer is the record.
  void RemoveReferrer(CEntityProperties *pep);
  // Removes every pair whose referenced record is the record.
  void RemoveReferenced(CEntityProperties *pep);
  // Appends the referrer of every pair that refers to the record.
  void GetReferrers(CEntityProperties *pep, CDynamicContainer<CEntityProperties> &cepReferrers);
  INDEX CountPairs(void) const { return ept_ihtByFirst.Count(); }

private:
  // The slots of the pairs whose record on the index's side is the record,
  // in chain order, into ept_aiCollected.
  void CollectSlots(const CIndexHashTable &iht, BOOL bFirst, CEntityProperties *pep);
  // Removes the pairs of the collected slots.
  void RemoveCollected(void);
  // Both indexes again with more buckets once their chains grow long.
  void GrowIndexes(void);
};

// The key hash of a record: the pointer folded to 32 bits (high half into
// the low half) and rotated right by 3.
ULONG entHashPointer(const void *pv);
