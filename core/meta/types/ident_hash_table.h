#pragma once
// CIdentHashTable: records found by an identifier that the table reads from
// the record itself (a type's name, a class's former name, a meta global's
// name). Chained, with move-to-front on every find, so that the most recently
// found record of a chain is found first; duplicates are not checked and the
// newest of equal keys is found first.

#include "core/containers/index_hash_table.h"
#include "core/containers/slot_table.h"
#include "core/ident/ident.h"

class CIdentHashTable {
public:
  typedef IDENT (*KeyFunction)(const void *pvRecord);

  CIndexHashTable iht_ihtIndex;      // values are slots of the record table
  CSlotTable<void *> iht_stRecords;  // null in a free slot
  KeyFunction iht_pfKey = nullptr;

  // Buckets, first room and growth factor as the index hash table takes them
  // (each below 1 counts as 1). Empties the table.
  void Init(INDEX ctBuckets, INDEX ctFirstRoom, INDEX ctGrowth, KeyFunction pfKey);
  // Empties the table as Init with the numbers it was made with would, but
  // keeps its storage for the records to come.
  void Empty(void);
  void Add(void *pvRecord);
  void *Find(IDENT idKey);
  // FALSE when the record is not in the table.
  BOOL Remove(void *pvRecord);
  // How many times the record is in the table; the order in which equal
  // keys are found stays as it is.
  INDEX CountRecord(const void *pvRecord) const;
  INDEX Count(void) const { return iht_ihtIndex.Count(); }

  // The identifier's interned address folded to 32 bits, rotated right by 3.
  static ULONG Hash(IDENT idKey);
};
