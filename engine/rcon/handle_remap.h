#pragma once
// Remote handles to local ones: the two sides of a network session hand out
// weak handles independently, so the network object pairs each remote handle
// with a local one. Both indexes keep recently used pairs at the heads of
// their chains; their bucket counts are set by the network object that owns
// the table (CIndexHashTable::Init).

#include "core/containers/index_hash_table.h"
#include "core/containers/static_stack_array.h"

struct HandleRemapEntry {
  ULONG hre_ulRemote = 0;
  ULONG hre_ulLocal = 0;
  ULONG hre_ulReserved = 0;
};

class CHandleRemapTable {
public:
  CStaticStackArray<HandleRemapEntry> hrt_ahpEntries;  // only appended
  CIndexHashTable hrt_hiByRemote;
  CIndexHashTable hrt_hiByLocal;

  // The entry number of the pair, moved to the head of its chain; -1.
  INDEX FindByRemote(ULONG ulRemote);
  INDEX FindByLocal(ULONG ulLocal);
  void IndexByRemote(INDEX iEntry);
  void IndexByLocal(INDEX iEntry);
};

// The local handle of a remote one; a remote handle seen for the first time
// gets a new local handle without an object. The null handle maps to itself.
ULONG netMapRemoteHandle(ULONG ulRemote);
// The remote handle paired with a local one; the null handle when none.
ULONG netMapLocalHandle(ULONG ulLocal);
