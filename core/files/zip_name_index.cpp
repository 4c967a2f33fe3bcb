/*
 * Looks entries up by name through an open-addressed hash table with linear probing. Build must
 * run before Find, and again when the entries change: slots hold only hashes and indices, and
 * names are compared in the table passed in.
 */
#include "core/files/zip_name_index.h"

#include "core/text/char_class.h"
#include "core/text/compare.h"

ULONG zipHashFoldedName(const CHAR *strName) {
  // FNV-1a.
  ULONG ulHash = 2166136261u;
  for (; *strName != 0; strName++) ulHash = (ulHash ^ UBYTE(strToLower(*strName))) * 16777619u;
  return ulHash;
}

void CZipNameIndex::Clear(void) {
  zni_aslot.clear();
  zni_aslot.shrink_to_fit();
  zni_ulMask = 0;
  zni_iShift = 28;
  zni_bUsable = FALSE;
}

void CZipNameIndex::Build(const CStaticStackArray<CZipEntry> &aze) {
  Clear();
  size_t ctSlots = 16;
  zni_iShift = 28;
  // Doubling the slots takes one off the shift, so FirstSlot stays below the slot count: 100
  // entries give 256 slots and shift 24.
  while (ctSlots < size_t(aze.Count()) * 2) {
    ctSlots *= 2;
    zni_iShift--;
  }
  zni_aslot.assign(ctSlots, Slot{0, -1});
  zni_ulMask = ULONG(ctSlots - 1);
  for (INDEX i = 1; i < aze.Count(); i++) {
    const CHAR *strName = aze[i].ze_strName;
    const ULONG ulHash = zipHashFoldedName(strName);
    ULONG iSlot = FirstSlot(ulHash);
    for (; zni_aslot[iSlot].s_iEntry >= 0; iSlot = (iSlot + 1) & zni_ulMask) {
      const Slot &slot = zni_aslot[iSlot];
      // Files are kept once and folders are records of their own, so names
      // do not repeat; should two ever agree, the search decides as before.
      if (slot.s_ulHash == ulHash && strCompareNoCase(aze[slot.s_iEntry].ze_strName, strName) == 0) {
        // Clearing makes Find return -1 for every name, so callers must ask IsUsable before taking
        // that as absence.
        Clear();
        return;
      }
    }
    zni_aslot[iSlot] = Slot{ulHash, i};
  }
  zni_bUsable = TRUE;
}

INDEX CZipNameIndex::Find(const CStaticStackArray<CZipEntry> &aze, const CHAR *strName, ULONG ulHash) const {
  if (!zni_bUsable) return -1;
  // Ends at a free slot, which exists because Build leaves at least half of them free.
  for (ULONG iSlot = FirstSlot(ulHash);; iSlot = (iSlot + 1) & zni_ulMask) {
    const Slot &slot = zni_aslot[iSlot];
    if (slot.s_iEntry < 0) return -1;
    if (slot.s_ulHash == ulHash && slot.s_iEntry < aze.Count() &&
        strCompareNoCase(aze[slot.s_iEntry].ze_strName, strName) == 0) {
      return slot.s_iEntry;
    }
  }
}
