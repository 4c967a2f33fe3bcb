#include "core/ident/ident.h"

#include <cstring>
#include <new>

#include "core/containers/sort.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/ident/hash_index.h"
#include "core/ident/ident_table.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/strings/string.h"
#include "core/text/text.h"
#include "core/threads/mutex.h"

namespace {
const INDEX _ctTextStep = 16384;      // room of the text array, first and each growth
const INDEX _ctIndexBuckets = 16384;  // buckets of the hash index, first and each growth

class CIdentTable {
public:
  CIdentTable();

  // The interned text equal to the text; a new one is kept as given or as a copy.
  const char *Intern(const char *strText, BOOL bCopy);
  IdentTableStats Stats(void);
  void Dump(void);

private:
  static BOOL Equals(void *pvTable, const void *pvStoredKey, const void *pvKey);
  static ULONG Hash(void *pvTable, const void *pvKey);
  static void Rebuild(void *pvTable, CHashIndex &hi);

  CStaticStackArray<const char *> it_astrTexts;  // an identifier's number is its index here
  CHashIndex it_hiIndex;
  CMutex it_mxTable;
};

CIdentTable::CIdentTable() : it_hiIndex(_ctIndexBuckets, _ctIndexBuckets, this, &Equals, &Hash, &Rebuild) {
  it_astrTexts.SetGrowStep(_ctTextStep);
  it_astrTexts.Reserve(_ctTextStep);
}

// The index keeps every entry's interned text as its stored key. Equal
// under strCompare means the same bytes, which the C library tells fastest.
BOOL CIdentTable::Equals(void *, const void *pvStoredKey, const void *pvKey) {
  return std::strcmp(static_cast<const char *>(pvStoredKey), static_cast<const char *>(pvKey)) == 0;
}

// Every lookup hashes the whole name, so this hash takes eight bytes at a
// step and mixes them by multiplication, where the text hash of stored
// tables chains one step per byte. Only this index sees its values.
ULONG HashText(const char *strText) {
  const UQUAD ulMul = 0x9E3779B97F4A7C15ull;
  const size_t ctChars = std::strlen(strText);
  UQUAD ulHash = UQUAD(ctChars) * ulMul;
  size_t i = 0;
  for (; i + 8 <= ctChars; i += 8) {
    UQUAD ulWord;
    std::memcpy(&ulWord, strText + i, 8);
    ulHash = (ulHash ^ ulWord) * ulMul;
    ulHash ^= ulHash >> 32;
  }
  if (i < ctChars) {
    UQUAD ulWord = 0;
    for (size_t iByte = 0; i + iByte < ctChars; iByte++) ulWord |= UQUAD(UBYTE(strText[i + iByte])) << (8 * iByte);
    ulHash = (ulHash ^ ulWord) * ulMul;
  }
  ulHash ^= ulHash >> 29;
  ulHash *= 0xBF58476D1CE4E5B9ull;
  return ULONG(ulHash >> 32);
}

ULONG CIdentTable::Hash(void *, const void *pvKey) { return HashText(static_cast<const char *>(pvKey)); }

void CIdentTable::Rebuild(void *pvTable, CHashIndex &hi) {
  CIdentTable &it = *static_cast<CIdentTable *>(pvTable);
  for (INDEX i = 0; i < it.it_astrTexts.Count(); i++) hi.Insert(it.it_astrTexts[i]);
}

const char *CIdentTable::Intern(const char *strText, BOOL bCopy) {
  // Most texts are known: found without the lock, as the index allows.
  const ULONG ulHash = HashText(strText);
  if (const void *pvFound = it_hiIndex.FindStoredKey(strText, ulHash)) return static_cast<const char *>(pvFound);
  CMutexLocker ml(&it_mxTable, TRUE);
  if (const void *pvFound = it_hiIndex.FindStoredKey(strText, ulHash)) return static_cast<const char *>(pvFound);

  const char *strInterned = strText;
  if (bCopy) {
    const size_t size = std::strlen(strText) + 1;
    CHAR *pchCopy = static_cast<CHAR *>(memAllocateTyped(size, strGetStringDataType()));
    std::memcpy(pchCopy, strText, size);
    strInterned = pchCopy;
  }
  // Indexed before it is appended, so that a growth of the index, which
  // re-inserts the whole array, does not insert the new entry twice.
  it_hiIndex.Insert(strInterned, ulHash);
  it_astrTexts.Push() = strInterned;
  return strInterned;
}

IdentTableStats CIdentTable::Stats(void) {
  CMutexLocker ml(&it_mxTable, TRUE);
  return IdentTableStats{it_astrTexts.Count(), it_hiIndex.BucketCount(), it_hiIndex.Count()};
}

// Created on the first interning, which happens while static objects are
// constructed; never destroyed, since identifiers outlive every static.
CIdentTable &GetTable(void) {
  alignas(CIdentTable) static unsigned char aubStorage[sizeof(CIdentTable)];
  static CIdentTable *pit = new (aubStorage) CIdentTable();
  return *pit;
}

// One report per process for a null text, whichever operation received it.
BOOL IsNullText(const char *strText) {
  if (CODEGUARD_FAILS(strText != nullptr)) return TRUE;
  return FALSE;
}

int CompareNoCase(const void *pv0, const void *pv1) {
  return strCompareNoCase(*static_cast<const char *const *>(pv0), *static_cast<const char *const *>(pv1));
}

void CIdentTable::Dump(void) {
  CStaticStackArray<const char *> astrSorted;
  {
    CMutexLocker ml(&it_mxTable, TRUE);
    for (INDEX i = 0; i < it_astrTexts.Count(); i++) astrSorted.Push() = it_astrTexts[i];
  }
  const INDEX ctIdents = astrSorted.Count();
  if (ctIdents > 0) sysSortArray(&astrSorted[0], ctIdents, sizeof(const char *), &CompareNoCase);
  conLog("\n---IDENT table dump------------------------\n\n");
  conLog("Total count: %1\n\n\n", ctIdents);
  for (INDEX i = 0; i < ctIdents; i++) conLog("%1: %2\n", strFmt(i, "05"), astrSorted[i]);
}
}  // namespace

IDENT IDENT::FromText(const char *strText) {
  if (IsNullText(strText) || strText[0] == 0) return IDENT();
  return IDENT(GetTable().Intern(strText, TRUE));
}

IDENT IDENT::FromStaticText(const char *strText) {
  if (IsNullText(strText) || strText[0] == 0) return IDENT();
  return IDENT(GetTable().Intern(strText, FALSE));
}

const char *IDENT::FindOrAddText(const char *strText) {
  if (IsNullText(strText)) return ident_strEmpty;
  if (strText[0] == 0) return strText;
  return GetTable().Intern(strText, FALSE);
}

void IDENT::SetFromString(IDENT &id, const char *strText) { id = FromText(strText); }

IdentTableStats identGetTableStats(void) { return GetTable().Stats(); }

void dbgDumpIDENTs(void) { GetTable().Dump(); }
