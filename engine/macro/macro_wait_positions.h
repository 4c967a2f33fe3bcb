#pragma once
// Where the record of each registered wait lies, by the wait's ID: an
// open-addressed table (linear probing; a removal moves the entries behind
// it back), so that entering and leaving a wait allocates nothing once the
// table has grown to the number of waits.

#include <vector>

#include "core/types.h"

class CWaitPositions {
public:
  // The position kept for the ID; -1 when there is none.
  INDEX Find(ULONG ulID) const;
  // Keeps the position for an ID not in the table yet; FALSE (and nothing
  // kept) when the ID is in it already.
  BOOL Insert(ULONG ulID, INDEX iPosition);
  // Keeps the position for the ID, in the table or not.
  void Set(ULONG ulID, INDEX iPosition);
  void Erase(ULONG ulID);
  // Empties the table; it keeps its room.
  void Clear(void);
  INDEX Count(void) const { return wp_ctEntries; }

private:
  struct Entry {
    ULONG e_ulID;
    INDEX e_iPosition;  // -1: an empty entry
  };
  std::vector<Entry> wp_aeEntries;  // a power of two long, at most half full
  INDEX wp_ctEntries = 0;

  size_t HomeOf(ULONG ulID) const;
  // The entry of the ID, else the empty entry where it would go; the table
  // must not be empty.
  size_t EntryOf(ULONG ulID) const;
  void Grow(void);
};
