#pragma once
// Finds entries of the built entry table by name, ignoring ASCII case, with
// one look into a flat table of hashes and indices: every entry opened is
// looked up (twice: whether it exists, then to open it), an installer opens
// thousands one after another, and inflating each one in between leaves
// little of a node-based table in the caches.

#include "core/containers/static_stack_array.h"
#include "core/files/zip_entry.h"

#include <vector>

// The hash of a name folded to lower case; names that equal ignoring ASCII
// case hash alike.
ULONG zipHashFoldedName(const CHAR *strName);

class CZipNameIndex {
public:
  // Indexes every entry but the root record (index 0). Names that repeat
  // leave the index unusable, so that the caller's search decides.
  void Build(const CStaticStackArray<CZipEntry> &aze);
  void Clear(void);
  BOOL IsUsable(void) const { return zni_bUsable; }
  // The index of the entry of that name and hash (zipHashFoldedName) in the
  // table it was built from, or -1.
  INDEX Find(const CStaticStackArray<CZipEntry> &aze, const CHAR *strName, ULONG ulHash) const;

private:
  struct Slot {
    ULONG s_ulHash;
    INDEX s_iEntry;  // -1: free
  };
  // The top bits of the hash multiplied: they depend on all of its bits.
  ULONG FirstSlot(ULONG ulHash) const { return (ulHash * 0x9E3779B1u) >> zni_iShift; }

  std::vector<Slot> zni_aslot;  // a power of two, at most half full
  ULONG zni_ulMask = 0;
  INDEX zni_iShift = 28;  // takes a hash's top bits as its first slot
  BOOL zni_bUsable = FALSE;
};
