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
UQUAD LoadWord(const char *pch) {
  UQUAD ulWord;
  std::memcpy(&ulWord, pch, 8);
  return ulWord;
}

ULONG LoadHalfWord(const char *pch) {
  ULONG ulWord;
  std::memcpy(&ulWord, pch, 4);
  return ulWord;
}
}  // namespace

// Every lookup hashes the whole name, so this hash takes eight bytes at a
// step and mixes them by multiplication, where the text hash of stored
// tables chains one step per byte. A tail shorter than a word is read as the
// last eight bytes of the text, overlapping the words before, so that no
// loop runs over single bytes. Only this index sees its values.
//
// The low byte is the length (255 for any longer text): texts that share a
// hash then have the same length, so equality can compare a known number of
// bytes.
namespace {
inline ULONG HashText(const IdentText &text) {
  const UQUAD ulMul = 0x9E3779B97F4A7C15ull;
  const char *str = text.it_strText;
  const size_t ctChars = text.it_ctChars;
  UQUAD ulHash = UQUAD(ctChars) * ulMul;
  if (ctChars >= 8) {
    size_t i = 0;
    for (; i + 8 < ctChars; i += 8) {
      ulHash = (ulHash ^ LoadWord(str + i)) * ulMul;
      ulHash ^= ulHash >> 32;
    }
    ulHash = (ulHash ^ LoadWord(str + ctChars - 8)) * ulMul;
  } else if (ctChars >= 4) {
    ulHash = (ulHash ^ (UQUAD(LoadHalfWord(str)) | UQUAD(LoadHalfWord(str + ctChars - 4)) << 32)) * ulMul;
  } else if (ctChars > 0) {
    const UQUAD ulWord =
        UQUAD(UBYTE(str[0])) | UQUAD(UBYTE(str[ctChars / 2])) << 8 | UQUAD(UBYTE(str[ctChars - 1])) << 16;
    ulHash = (ulHash ^ ulWord) * ulMul;
  }
  ulHash ^= ulHash >> 29;
  ulHash *= 0xBF58476D1CE4E5B9ull;
  const ULONG ulLength = ctChars < 255 ? ULONG(ctChars) : 255u;
  return (ULONG(ulHash >> 32) & ~0xFFu) | ulLength;
}

// Asked only when the hashes agree, so the lengths agree too: below 255 the
// stored text has exactly the key's length, and comparing that many bytes
// (a word at a time, the last word overlapping) is equality under strCompare.
inline BOOL SameText(const char *strStored, const IdentText &text) {
  const char *str = text.it_strText;
  const size_t ctChars = text.it_ctChars;
  if (ctChars >= 255) return std::strcmp(strStored, str) == 0;
  if (ctChars >= 8) {
    UQUAD ulDiff = 0;
    for (size_t i = 0; i + 8 < ctChars; i += 8) ulDiff |= LoadWord(strStored + i) ^ LoadWord(str + i);
    ulDiff |= LoadWord(strStored + ctChars - 8) ^ LoadWord(str + ctChars - 8);
    return ulDiff == 0;
  }
  if (ctChars >= 4) {
    return ((LoadHalfWord(strStored) ^ LoadHalfWord(str)) |
            (LoadHalfWord(strStored + ctChars - 4) ^ LoadHalfWord(str + ctChars - 4))) == 0;
  }
  for (size_t i = 0; i < ctChars; i++) {
    if (strStored[i] != str[i]) return FALSE;
  }
  return TRUE;
}
}  // namespace

ULONG identHashText(const IdentText &text) { return HashText(text); }

BOOL identSameText(const char *strStored, const IdentText &text) { return SameText(strStored, text); }

namespace {
const INDEX _ctTextStep = 16384;      // room of the text array, first and each growth
const INDEX _ctIndexBuckets = 16384;  // buckets of the hash index, first and each growth
// Copied texts are packed one after another into blocks of this size, so that
// names interned together (a module's functions, in source order) share cache
// lines and the text compare of a lookup that follows another one nearby
// usually finds its line loaded; a text too long to pack gets a block alone.
const size_t _slTextBlock = 16384;
const size_t _slMaxPackedText = 256;

class CIdentTable {
public:
  typedef IdentText Key;

  CIdentTable();

  // The interned text equal to the text; a new one is kept as given or as a copy.
  const char *Intern(const char *strText, BOOL bCopy);
  // The interned text equal to the text, or null; adds nothing.
  const char *Find(const char *strText);
  void Prefetch(const char *strText) const {
    it_hiIndex.PrefetchBucket(HashText(IdentText{strText, std::strlen(strText)}));
  }
  IdentTableStats Stats(void);
  void Dump(void);

  // What the hash index asks of its owner.
  static ULONG Hash(const IdentText &text) { return HashText(text); }
  static BOOL Equals(const void *pvStoredKey, const IdentText &text) {
    return SameText(static_cast<const char *>(pvStoredKey), text);
  }
  static void Rebuild(void *pvTable, CHashIndex<CIdentTable> &hi);

private:
  // The same under the lock, after a search without it missed; apart, so
  // that the lock's work stays out of the searches that hit.
  const char *FindLocked(const IdentText &key, ULONG ulHash);
  const char *InternLocked(const IdentText &key, ULONG ulHash, BOOL bCopy);
  // A kept copy of the text; under the lock.
  const char *CopyLocked(const IdentText &key);

  CStaticStackArray<const char *> it_astrTexts;  // an identifier's number is its index here
  CHashIndex<CIdentTable> it_hiIndex;
  CMutex it_mxTable;
  CHAR *it_pchFreeText = nullptr;  // the rest of the current text block
  size_t it_slFreeText = 0;
};

CIdentTable::CIdentTable() : it_hiIndex(_ctIndexBuckets, _ctIndexBuckets, this) {
  it_astrTexts.SetGrowStep(_ctTextStep);
  it_astrTexts.Reserve(_ctTextStep);
}

void CIdentTable::Rebuild(void *pvTable, CHashIndex<CIdentTable> &hi) {
  CIdentTable &it = *static_cast<CIdentTable *>(pvTable);
  for (INDEX i = 0; i < it.it_astrTexts.Count(); i++) {
    const char *str = it.it_astrTexts[i];
    hi.Insert(str, HashText(IdentText{str, std::strlen(str)}));
  }
}

// The index bucket of this thread's last hit: a compile looks up the names
// of a source in the same order each time, so each hit asks for the bucket
// that followed it before.
thread_local const void *_pvLastHit = nullptr;

const char *CIdentTable::Find(const char *strText) {
  // Found without the lock, as the index allows; a miss may be an insertion
  // under way, so it is asked again under the lock.
  const IdentText key{strText, std::strlen(strText)};
  const ULONG ulHash = HashText(key);
  if (const void *pvFound = it_hiIndex.FindStoredKeyInOrder(key, ulHash, _pvLastHit)) {
    return static_cast<const char *>(pvFound);
  }
  return FindLocked(key, ulHash);
}

__attribute__((noinline)) const char *CIdentTable::FindLocked(const IdentText &key, ULONG ulHash) {
  CMutexLocker ml(&it_mxTable, TRUE);
  return static_cast<const char *>(it_hiIndex.FindStoredKey(key, ulHash));
}

const char *CIdentTable::Intern(const char *strText, BOOL bCopy) {
  // Most texts are known: found without the lock, as the index allows.
  const IdentText key{strText, std::strlen(strText)};
  const ULONG ulHash = HashText(key);
  if (const void *pvFound = it_hiIndex.FindStoredKeyInOrder(key, ulHash, _pvLastHit)) {
    return static_cast<const char *>(pvFound);
  }
  return InternLocked(key, ulHash, bCopy);
}

__attribute__((noinline)) const char *CIdentTable::InternLocked(const IdentText &key, ULONG ulHash, BOOL bCopy) {
  const char *strText = key.it_strText;
  CMutexLocker ml(&it_mxTable, TRUE);
  if (const void *pvFound = it_hiIndex.FindStoredKey(key, ulHash)) return static_cast<const char *>(pvFound);

  const char *strInterned = bCopy ? CopyLocked(key) : strText;
  // Indexed before it is appended, so that a growth of the index, which
  // re-inserts the whole array, does not insert the new entry twice.
  it_hiIndex.Insert(strInterned, ulHash);
  it_astrTexts.Push() = strInterned;
  return strInterned;
}

const char *CIdentTable::CopyLocked(const IdentText &key) {
  const size_t size = key.it_ctChars + 1;
  CHAR *pchCopy = nullptr;
  if (size > _slMaxPackedText) {
    pchCopy = static_cast<CHAR *>(memAllocateTyped(size, strGetStringDataType()));
  } else {
    if (size > it_slFreeText) {
      it_pchFreeText = static_cast<CHAR *>(memAllocateTyped(_slTextBlock, strGetStringDataType()));
      it_slFreeText = _slTextBlock;
    }
    pchCopy = it_pchFreeText;
    it_pchFreeText += size;
    it_slFreeText -= size;
  }
  std::memcpy(pchCopy, key.it_strText, size);
  return pchCopy;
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

BOOL IDENT::FindText(const char *strText, IDENT &idFound) {
  idFound = IDENT();
  if (IsNullText(strText) || strText[0] == 0) return TRUE;
  const char *strInterned = GetTable().Find(strText);
  if (strInterned == nullptr) return FALSE;
  idFound = IDENT(strInterned);
  return TRUE;
}

void IDENT::SetFromString(IDENT &id, const char *strText) { id = FromText(strText); }

IdentTableStats identGetTableStats(void) { return GetTable().Stats(); }

void identPrefetchText(const char *strText) {
  if (strText != nullptr && strText[0] != 0) GetTable().Prefetch(strText);
}

void dbgDumpIDENTs(void) { GetTable().Dump(); }
