/*
 * Stores named texts in a growing array that is reached in two ways: through a hash index with
 * linear probing, and through a doubly linked list in order of assignment. Lookup, assignment and
 * expansion all go through the same probe on the case-folded name. Both ways refer to entries by
 * array index, which stays valid because nothing is removed.
 */
#include "installer/settings_store.h"

#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/text/compare.h"
#include "core/text/char_class.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {
// Must be a power of two: probing masks with the slot count minus 1, and doubling keeps it so.
constexpr INDEX STS_FIRST_SLOTS = 64;
constexpr INDEX STS_MAX_PASSES = 10;

// FNV-1a over the lower-case bytes.
constexpr ULONG STS_HASH_SEED = 2166136261u;
inline ULONG HashStep(ULONG ulHash, CHAR ch) { return (ulHash ^ str_aubLowerCase[UBYTE(ch)]) * 16777619u; }

// For names inside a longer text. Must hash the same bytes as insHashSettingName does, or
// ExpandOnce would miss settings that Find sees.
ULONG HashFolded(const CHAR *pch, INDEX ct) {
  ULONG ulHash = STS_HASH_SEED;
  for (INDEX i = 0; i < ct; i++) ulHash = HashStep(ulHash, pch[i]);
  return ulHash;
}

BOOL EqualFolded(const CHAR *pchA, const CHAR *pchB, INDEX ct) {
  // Names are mostly asked for as they were assigned.
  if (memcmp(pchA, pchB, size_t(ct)) == 0) return TRUE;
  for (INDEX i = 0; i < ct; i++) {
    if (str_aubLowerCase[UBYTE(pchA[i])] != str_aubLowerCase[UBYTE(pchB[i])]) return FALSE;
  }
  return TRUE;
}

BOOL IsTrimmed(CHAR ch) { return ch == ' ' || ch == '\n'; }

// Installers assign the same settings again and again: a new value keeps
// the old one's buffer where it fits. A value taken from the old one itself
// is copied before the old one goes.
void AssignValue(CString &str, const CHAR *strValue) {
  const INDEX ct = strLen(strValue);
  // Compared as integers, since the language does not define an order for pointers into unrelated
  // buffers.
  const uintptr_t uOld = uintptr_t(str.Text());
  const uintptr_t uNew = uintptr_t(strValue);
  if (str.IsEmpty() || ct == 0 || (uNew >= uOld && uNew <= uOld + uintptr_t(str.Length()))) {
    str = strValue;
    return;
  }
  strReallocBuffer(str, ct);
  memcpy(str.Buffer(), strValue, size_t(ct));
}
}  // namespace

ULONG insHashSettingName(const CHAR *strName, INDEX &ctName) {
  // One pass for both: names are short and looked up often.
  ULONG ulHash = STS_HASH_SEED;
  const CHAR *pch = strName;
  for (; *pch != 0; pch++) ulHash = HashStep(ulHash, *pch);
  ctName = INDEX(pch - strName);
  return ulHash;
}

CSettingsStore::CSettingsStore(void) {
  sts_assSlots.New(STS_FIRST_SLOTS);
  memset(static_cast<void *>(&sts_assSlots[0]), 0, sizeof(SettingSlot) * STS_FIRST_SLOTS);
}

INDEX CSettingsStore::FindEntry(const CHAR *pchName, INDEX ctName, ULONG ulHash) const {
  const ULONG ulMask = ULONG(sts_assSlots.Count() - 1);
  // With 64 slots, hash 130 starts at 130 & 63 = 2 and tries 3, 4 and on, wrapping from 63 to 0.
  // Only a match or a free slot ends the loop, so the index must never fill up.
  for (ULONG ulSlot = ulHash & ulMask;; ulSlot = (ulSlot + 1) & ulMask) {
    const SettingSlot &ss = sts_assSlots[INDEX(ulSlot)];
    // InsertSlot takes the first free slot on this same path, so the name cannot lie beyond one.
    if (ss.ss_iEntry == 0) return -1;
    if (ss.ss_ulHash != ulHash) continue;
    const SettingEntry &se = sts_aseEntries[ss.ss_iEntry - 1];
    if (se.se_ctName == ctName && EqualFolded(se.se_strName.Text(), pchName, ctName)) return ss.ss_iEntry - 1;
  }
}

void CSettingsStore::InsertSlot(ULONG ulHash, INDEX iEntry) {
  const ULONG ulMask = ULONG(sts_assSlots.Count() - 1);
  ULONG ulSlot = ulHash & ulMask;
  while (sts_assSlots[INDEX(ulSlot)].ss_iEntry != 0) ulSlot = (ulSlot + 1) & ulMask;
  sts_assSlots[INDEX(ulSlot)] = SettingSlot{ulHash, iEntry + 1};
}

void CSettingsStore::GrowSlots(void) {
  const INDEX ctSlots = sts_assSlots.Count() * 2;
  sts_assSlots.Clear();
  sts_assSlots.New(ctSlots);
  memset(static_cast<void *>(&sts_assSlots[0]), 0, sizeof(SettingSlot) * size_t(ctSlots));
  // Slots depend on the mask, so each entry is placed afresh from its stored hash. That includes
  // the one Assign has just pushed, which it therefore does not insert again.
  for (INDEX i = 0; i < sts_aseEntries.Count(); i++) InsertSlot(sts_aseEntries[i].se_ulHash, i);
}

void CSettingsStore::Unlink(INDEX iEntry) {
  SettingEntry &se = sts_aseEntries[iEntry];
  if (se.se_iPrev >= 0)
    sts_aseEntries[se.se_iPrev].se_iNext = se.se_iNext;
  else
    sts_iFirst = se.se_iNext;
  if (se.se_iNext >= 0)
    sts_aseEntries[se.se_iNext].se_iPrev = se.se_iPrev;
  else
    sts_iLast = se.se_iPrev;
  se.se_iPrev = se.se_iNext = -1;
}

// The entry must not be in the list already, or its old neighbours would keep pointing at it. In
// an empty list it becomes both first and last.
void CSettingsStore::LinkLast(INDEX iEntry) {
  SettingEntry &se = sts_aseEntries[iEntry];
  se.se_iPrev = sts_iLast;
  se.se_iNext = -1;
  if (sts_iLast >= 0)
    sts_aseEntries[sts_iLast].se_iNext = iEntry;
  else
    sts_iFirst = iEntry;
  sts_iLast = iEntry;
}

void CSettingsStore::Assign(const CHAR *strName, const CHAR *strValue) {
  INDEX ctName;
  const ULONG ulHash = insHashSettingName(strName, ctName);
  INDEX iEntry = FindEntry(strName, ctName, ulHash);
  if (iEntry >= 0) {
    SettingEntry &se = sts_aseEntries[iEntry];
    // A match differs in case at most, so the stored hash and length hold for the new spelling
    // too.
    if (strcmp(se.se_strName.Text(), strName) != 0) se.se_strName = strName;
    AssignValue(se.se_strValue, strValue);
    if (iEntry != sts_iLast) {
      Unlink(iEntry);
      LinkLast(iEntry);
    }
    return;
  }
  // Entries never go away, so the array grows by doubling and the index stays
  // at most half full.
  iEntry = sts_aseEntries.Count();
  if (iEntry == sts_aseEntries.ssa_saStorage.Count()) sts_aseEntries.Reserve(iEntry < 16 ? 16 : iEntry * 2);
  SettingEntry &se = sts_aseEntries.Push();
  se.se_strName = strName;
  se.se_strValue = strValue;
  se.se_ulHash = ulHash;
  se.se_ctName = ctName;
  LinkLast(iEntry);
  // With 64 slots the 32nd entry still fits (64 > 64 fails); the 33rd gives 66 and doubles the
  // index to 128.
  if ((iEntry + 1) * 2 > sts_assSlots.Count())
    GrowSlots();
  else
    InsertSlot(ulHash, iEntry);
}

const CString *CSettingsStore::Find(const CHAR *strName) const {
  INDEX ctName;
  const ULONG ulHash = insHashSettingName(strName, ctName);
  const INDEX iEntry = FindEntry(strName, ctName, ulHash);
  return iEntry < 0 ? nullptr : &sts_aseEntries[iEntry].se_strValue;
}

CString CSettingsStore::Get(const CHAR *strName) const {
  const CString *pstr = Find(strName);
  return pstr == nullptr ? CString() : *pstr;
}

BOOL CSettingsStore::ExpandOnce(const CString &strText, CString &strResult, BOOL bNativePaths) const {
  const CHAR *pch = strText.Text();
  const INDEX ct = strText.Length();
  std::string strBuilt;
  INDEX iCopied = 0;  // text before this index is in the result
  // For "Dir <A>!" with A set to "x", the brackets are at 4 and 6: "Dir " and "x" are appended,
  // iCopied becomes 7, and "!" follows after the loop. Inserted values are left for Expand's next
  // pass.
  for (INDEX i = 0; i < ct; i++) {
    if (pch[i] != '<') continue;
    const CHAR *pchClose = static_cast<const CHAR *>(memchr(pch + i + 1, '>', size_t(ct - i - 1)));
    // Without a ">" from here on, no later "<" can be closed either.
    if (pchClose == nullptr) break;
    const INDEX iClose = INDEX(pchClose - pch);
    INDEX iBegin = i + 1, iEnd = iClose;
    while (iBegin < iEnd && IsTrimmed(pch[iBegin])) iBegin++;
    while (iEnd > iBegin && IsTrimmed(pch[iEnd - 1])) iEnd--;
    if (iBegin == iEnd) continue;
    const ULONG ulHash = HashFolded(pch + iBegin, iEnd - iBegin);
    const INDEX iEntry = FindEntry(pch + iBegin, iEnd - iBegin, ulHash);
    // An unknown name stays as written, and the scan resumes right after this "<", not after the
    // ">": in "<a<Name>" the inner reference is still found.
    if (iEntry < 0) continue;
    const CString &strStored = sts_aseEntries[iEntry].se_strValue;
    const CString strValue =
        bNativePaths && strHasPrefixExact(strStored, "$/") ? filVirtualToNativePath(strStored) : strStored;
    if (strBuilt.size() + size_t(i - iCopied) + size_t(strValue.Length()) > size_t(STS_MAX_EXPANDED)) return FALSE;
    strBuilt.append(pch + iCopied, size_t(i - iCopied));
    strBuilt.append(strValue.Text(), size_t(strValue.Length()));
    iCopied = iClose + 1;
    i = iClose;
  }
  if (iCopied == 0) {
    strResult = strText;
    return TRUE;
  }
  if (strBuilt.size() + size_t(ct - iCopied) > size_t(STS_MAX_EXPANDED)) return FALSE;
  strBuilt.append(pch + iCopied, size_t(ct - iCopied));
  strResult = CString(strBuilt.c_str(), INDEX(strBuilt.size()));
  return TRUE;
}

CString CSettingsStore::Expand(const CHAR *strText, BOOL bNativePaths) const {
  CString strCurrent = strText;
  // The limit also ends references that grow slowly: with A set to "<A>x", the text "<A>" comes
  // back as "<A>" followed by ten "x".
  for (INDEX iPass = 0; iPass < STS_MAX_PASSES; iPass++) {
    CString strExpanded;
    if (!ExpandOnce(strCurrent, strExpanded, bNativePaths)) {
      if (!sts_bReportedTooLong) {
        sts_bReportedTooLong = TRUE;
        conWarning("Setting text expands to more than %1 bytes; kept unexpanded: %2\n", STS_MAX_EXPANDED,
                   strFmt(CString(strText, strLen(strText) < 80 ? strLen(strText) : 80), "q"));
      }
      // The caller's text as given, not the result of the passes that still fitted.
      return strText;
    }
    if (strExpanded == strCurrent) break;
    strCurrent = std::move(strExpanded);
  }
  return strCurrent;
}
