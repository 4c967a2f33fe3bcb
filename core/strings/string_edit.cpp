/*
 * Builds new strings out of parts of texts and edits strings in place. A null text argument is
 * first turned into the empty text, and counts and indices are in bytes. Edits that keep part of
 * the old text go through Splice, which resizes the buffer and shifts the tail; only an append of
 * a foreign text writes to the buffer directly. The cut functions copy a part and then delete it,
 * and the replace functions share one loop, differing in the search they pass in and in whether
 * they go on after the first hit.
 */
#include <cstring>
#include <functional>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/strings/string_buffer.h"

namespace {
// Guards a text argument: a null text reads as the empty text.
inline const CHAR *TextOrEmpty(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return "";
  return str;
}

// The lengths come from the caller, so neither text needs a terminator at its count. Nothing here
// writes one for the result either: that is left to strReallocBuffer.
CString Joined(const CHAR *pchA, INDEX ctA, const CHAR *pchB, INDEX ctB) {
  CString str;
  strReallocBuffer(str, ctA + ctB);
  if (ctA > 0) std::memcpy(str.str_pchBuffer, pchA, size_t(ctA));
  if (ctB > 0) std::memcpy(str.str_pchBuffer + ctA, pchB, size_t(ctB));
  // The text was copied into the buffer by hand, not by a constructor that takes a text, so it is
  // reported to the tracking here.
  strTrackIfOn(str.str_pchBuffer, ctA + ctB);
  return str;
}

// A text that lies in the string's own buffer is copied first, since editing
// the string moves or frees that buffer.
const CHAR *Detached(const CString &str, INDEX ctLength, const CHAR *pch, CString &strKeep) {
  // std::less orders pointers into unrelated blocks too, which the built-in comparison does not
  // promise.
  const std::less<const CHAR *> less;
  const CHAR *pchBegin = str.str_pchBuffer;
  // Both ends count as inside: with 5 characters the offsets 0 to 5 match, since a pointer to the
  // terminator is an empty text that still lies in the buffer.
  if (!less(pch, pchBegin) && !less(pchBegin + ctLength, pch)) {
    // The copy belongs to the caller's strKeep, so the returned pointer lives as long as that
    // string stays unchanged.
    strKeep = CString(pch);
    return strKeep.str_pchBuffer;
  }
  return pch;
}

// Replaces ctRemove characters at iStart of a string of ctOld characters by a
// text, in the string's own buffer.
void Splice(CString &str, INDEX ctOld, INDEX iStart, INDEX ctRemove, const CHAR *pchInsert, INDEX ctInsert) {
  // Putting "XYZW" over the 2 characters at index 1 of "abcdef" gives a tail of 6 - 1 - 2 = 3 and
  // a new length of 6 - 2 + 4 = 8; the tail "def" moves from index 3 to 5.
  const INDEX ctTail = ctOld - iStart - ctRemove;
  const INDEX ctNew = ctOld - ctRemove + ctInsert;
  CString strKeep;
  // A pure deletion passes a null text with the count 0, which must not reach Detached.
  if (ctInsert > 0) pchInsert = Detached(str, ctOld, pchInsert, strKeep);
  // Growing comes before the move so that the shifted tail fits. Shrinking waits until after it,
  // or the tail would be cut off while still at its old place.
  if (ctNew > ctOld) strReallocBuffer(str, ctNew);
  CHAR *pch = str.str_pchBuffer;
  // The old and new place of the tail may overlap, hence memmove. The inserted text cannot overlap
  // the buffer after Detached, so memcpy will do for it.
  if (ctTail > 0) std::memmove(pch + iStart + ctInsert, pch + iStart + ctRemove, size_t(ctTail));
  if (ctInsert > 0) std::memcpy(pch + iStart, pchInsert, size_t(ctInsert));
  if (ctNew < ctOld) {
    strReallocBuffer(str, ctNew);
  } else if (ctNew > 0) {
    // The tail was moved without its terminator. A length of 0 here means that the string was
    // empty and stays so; its buffer may be the shared empty text, which must not be written.
    str.str_pchBuffer[ctNew] = 0;
  }
}

typedef INDEX (*FindFunction)(const CHAR *str, const CHAR *strPattern);

// Replaces the occurrence at iFound; returns where a search may resume.
INDEX ReplaceAt(CString &str, INDEX iFound, INDEX ctFind, const CHAR *strReplace) {
  const INDEX ctReplace = strLen(strReplace);
  Splice(str, str.Length(), iFound, ctFind, strReplace, ctReplace);
  return iFound + ctReplace;
}

// Replaces the first occurrence that the search finds, or with bAll every
// occurrence, resuming after each inserted replacement.
BOOL Replace(CString &str, const CHAR *strFind, const CHAR *strReplace, FindFunction pfFind, BOOL bAll) {
  CString strKeepFind, strKeepReplace;
  const INDEX ct = str.Length();
  // Both texts are used again on each pass, while every Splice may move the buffer, so they are
  // detached once, before the loop.
  strFind = Detached(str, ct, TextOrEmpty(strFind), strKeepFind);
  strReplace = Detached(str, ct, TextOrEmpty(strReplace), strKeepReplace);
  // An empty search text could match without using up any characters, and the loop for all
  // occurrences might then never end.
  if (strFind[0] == 0) return FALSE;
  const INDEX ctFind = strLen(strFind);
  BOOL bReplaced = FALSE;
  for (INDEX iResume = 0;;) {
    const INDEX iFound = pfFind(str.str_pchBuffer + iResume, strFind);
    if (iFound < 0) return bReplaced;
    // The search starts at iResume, so its result is relative to that. Replacing "a" by "aa" in
    // "a-a" hits at 0 and resumes at 2; the rest "-a" gives 1, so the next hit is at 3, and the
    // inserted text is never searched.
    iResume = ReplaceAt(str, iResume + iFound, ctFind, strReplace);
    bReplaced = TRUE;
    if (!bAll) return TRUE;
  }
}
}  // namespace

CString strConcat(const CHAR *strA, const CHAR *strB) {
  strA = TextOrEmpty(strA);
  strB = TextOrEmpty(strB);
  return Joined(strA, strLen(strA), strB, strLen(strB));
}

CString strConcatStrings(const CString &strA, const CString &strB) {
  return strConcat(strA.str_pchBuffer, strB.str_pchBuffer);
}

CString strConcatStringText(const CString &strA, const CHAR *strB) { return strConcat(strA.str_pchBuffer, strB); }

CString strConcatTextString(const CHAR *strA, const CString &strB) { return strConcat(strA, strB.str_pchBuffer); }

CString strMid(const CHAR *str, INDEX iStart, INDEX ctChars) {
  str = TextOrEmpty(str);
  const INDEX ct = strLen(str);
  if (iStart < 0 || ctChars <= 0 || iStart >= ct) return CString();
  // Comparing with what is left avoids the sum iStart + ctChars, which could overflow. For
  // "abcdef" from 4 with a count of 10, 2 characters are left and the result is "ef".
  return CString(str + iStart, ctChars < ct - iStart ? ctChars : ct - iStart);
}

CString strLeft(const CHAR *str, INDEX ctChars) { return strMid(str, 0, ctChars); }

CString strRight(const CHAR *str, INDEX ctChars) {
  str = TextOrEmpty(str);
  const INDEX ct = strLen(str);
  if (ctChars <= 0) return CString();
  // Without this limit a count of 5 on a text of 3 would start at -2, and strMid would return the
  // empty text instead of the whole one.
  if (ctChars > ct) ctChars = ct;
  return strMid(str, ct - ctChars, ctChars);
}

void strSplitAt(const CHAR *str, INDEX i, CString &strLeftPart, CString &strRightPart) {
  str = TextOrEmpty(str);
  const INDEX ct = strLen(str);
  // A negative index empties both parts; it does not put the whole text on the right.
  if (ct == 0 || i < 0) {
    strLeftPart.Clear();
    strRightPart.Clear();
    return;
  }
  if (i > ct) i = ct;
  // The outputs may be the text's own string.
  CString strLeftNew(str, i);
  CString strRightNew(str + i, ct - i);
  strLeftPart = std::move(strLeftNew);
  strRightPart = std::move(strRightNew);
}

void strSplitAtBar(const CHAR *strText, CString &strFirst, CString &strSecond) {
  strText = TextOrEmpty(strText);
  INDEX iBar = 0;
  while (strText[iBar] != 0 && strText[iBar] != '|') iBar++;
  // The outputs may be the text's own string.
  CString strFirstNew(strText, iBar);
  // Only the first bar splits: "a|b|c" gives "a" and "b|c". Without a bar the second part is
  // empty.
  CString strSecondNew = strText[iBar] == '|' ? CString(strText + iBar + 1) : CString();
  strFirst = std::move(strFirstNew);
  strSecond = std::move(strSecondNew);
}

CString strJoinAtBar(const CHAR *strFile, const CHAR *strName) {
  strFile = TextOrEmpty(strFile);
  strName = TextOrEmpty(strName);
  // No bar is written for an empty name, so "a" split by strSplitAtBar and joined again stays "a";
  // "a|" also comes back as "a".
  if (strName[0] == 0) return CString(strFile);
  return CString(strFile) + "|" + strName;
}

void strDeleteRange(CString &str, INDEX iStart, INDEX ctChars) {
  const INDEX ct = str.Length();
  if (iStart < 0 || ctChars <= 0 || iStart >= ct) return;
  if (ctChars > ct - iStart) ctChars = ct - iStart;
  Splice(str, ct, iStart, ctChars, nullptr, 0);
}

void strDeleteHead(CString &str, INDEX ctChars) { strDeleteRange(str, 0, ctChars); }

void strDeleteTail(CString &str, INDEX ctChars) {
  if (ctChars < 0) return;
  const INDEX ct = str.Length();
  // A count of 0 passes on as a start at the end of the string, which strDeleteRange ignores.
  if (ctChars > ct) ctChars = ct;
  strDeleteRange(str, ct - ctChars, ctChars);
}

// The copy has to come first. strMid and strDeleteRange apply the same limits, so what is returned
// is exactly what is removed.
CString strCutMid(CString &str, INDEX iStart, INDEX ctChars) {
  CString strCut = strMid(str, iStart, ctChars);
  strDeleteRange(str, iStart, ctChars);
  return strCut;
}

CString strCutHead(CString &str, INDEX ctChars) {
  CString strCut = strLeft(str, ctChars);
  strDeleteHead(str, ctChars);
  return strCut;
}

CString strCutTail(CString &str, INDEX ctChars) {
  CString strCut = strRight(str, ctChars);
  strDeleteTail(str, ctChars);
  return strCut;
}

// The line feed is removed but not returned: "a\n\nb" gives "a", then "", then "b". An empty
// result therefore does not show that the string has run out.
CString strCutLine(CString &str) {
  const INDEX iLineFeed = strFindCharExact(str, '\n');
  if (iLineFeed < 0) {
    CString strLine(str);
    str.Clear();
    return strLine;
  }
  CString strLine(str.str_pchBuffer, iLineFeed);
  strDeleteHead(str, iLineFeed + 1);
  return strLine;
}

void strDeleteCharAt(CString &str, INDEX i) { strDeleteRange(str, i, 1); }

void strInsertCharAt(CString &str, INDEX i, CHAR ch) {
  // The character 0 makes this an empty text.
  const CHAR ach[2] = {ch, 0};
  strInsertTextAt(str, i, ach);
}

void strInsertTextAt(CString &str, INDEX i, const CHAR *strInsert) {
  strInsert = TextOrEmpty(strInsert);
  const INDEX ct = str.Length();
  // As split at the index: nothing stays before a negative index or in an
  // empty string, everything before an index past the end.
  if (ct == 0 || i < 0) {
    // With a negative index the whole old text is replaced. The new string is complete before the
    // assignment, so strInsert may lie in the old buffer.
    str = CString(strInsert);
    return;
  }
  Splice(str, ct, i < ct ? i : ct, 0, strInsert, strLen(strInsert));
}

void strPrepend(CString &str, const CHAR *strHead) { strInsertTextAt(str, 0, strHead); }

// As an insertion at the end. Strings are built by appending, so the usual
// case goes straight to the buffer: each text measured once, the buffer
// enlarged only when the text does not fit.
void strAppendText(CString &str, const CHAR *strTail) {
  strTail = TextOrEmpty(strTail);
  const INDEX ct = INDEX(std::strlen(str.str_pchBuffer));
  // An empty string may hold the shared empty text, which is no heap block to measure or extend.
  if (ct == 0) {
    str = CString(strTail);
    return;
  }
  const INDEX ctTail = INDEX(std::strlen(strTail));
  const std::less<const CHAR *> less;
  // Enlarging the buffer could free the text that is being appended, and a copy in place would
  // overwrite its terminator, so Splice detaches it first.
  if (!less(strTail, str.str_pchBuffer) && !less(str.str_pchBuffer + ct, strTail)) {
    Splice(str, ct, ct, 0, strTail, ctTail);  // a part of itself
    return;
  }
  if (ctTail == 0) return;
  // The terminator comes with the text when the buffer stays.
  if (strBufferKeeps(memGetUsableSize(str.str_pchBuffer), size_t(ct) + size_t(ctTail) + 1)) {
    std::memcpy(str.str_pchBuffer + ct, strTail, size_t(ctTail) + 1);
    return;
  }
  strReallocBuffer(str, ct + ctTail);
  std::memcpy(str.str_pchBuffer + ct, strTail, size_t(ctTail));
}

void strTrimLeft(CString &str) {
  INDEX ct = 0;
  while (strIsSpace(str.str_pchBuffer[ct])) ct++;
  // The count loop has no length check: it relies on strIsSpace being false for the terminator.
  strDeleteHead(str, ct);
}

void strTrimRight(CString &str) {
  const INDEX ctLength = str.Length();
  INDEX ct = 0;
  while (ct < ctLength && strIsSpace(str.str_pchBuffer[ctLength - 1 - ct])) ct++;
  // Nothing marks the front of the buffer, so the loop is bounded by the length; a string of
  // spaces only would otherwise be read before its start.
  strDeleteTail(str, ct);
}

void strTrimSpaces(CString &str) {
  strTrimLeft(str);
  strTrimRight(str);
}

namespace {
CString MappedCopy(const CHAR *str, CHAR (*pfMap)(CHAR)) {
  CString strCopy(TextOrEmpty(str));
  // An empty copy ends the loop at once, so the shared empty text is never written.
  for (CHAR *pch = strCopy.str_pchBuffer; *pch != 0; pch++) *pch = pfMap(*pch);
  return strCopy;
}
}  // namespace

CString strToLowerCopy(const CHAR *str) { return MappedCopy(str, strToLower); }
CString strToUpperCopy(const CHAR *str) { return MappedCopy(str, strToUpper); }

BOOL strReplaceFirst(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  return Replace(str, strFind, strReplace, strFindSubstring, FALSE);
}

BOOL strReplaceFirstExact(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  return Replace(str, strFind, strReplace, strFindSubstringExact, FALSE);
}

BOOL strReplaceAll(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  return Replace(str, strFind, strReplace, strFindSubstring, TRUE);
}

BOOL strReplaceAllExact(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  return Replace(str, strFind, strReplace, strFindSubstringExact, TRUE);
}

BOOL strReplaceLast(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  // The reverse search covers the whole string and gives the last hit, so a single pass is enough.
  return Replace(str, strFind, strReplace, strFindSubstringReverse, FALSE);
}

// An empty prefix counts as not found. sysParseRegistryPath uses the result to tell which root key
// name a path begins with.
BOOL strRemovePrefix(CString &str, const CHAR *strPrefix) {
  strPrefix = TextOrEmpty(strPrefix);
  if (strPrefix[0] == 0 || !strHasPrefix(str, strPrefix)) return FALSE;
  strDeleteHead(str, strLen(strPrefix));
  return TRUE;
}

BOOL strRemoveSuffix(CString &str, const CHAR *strSuffix) {
  strSuffix = TextOrEmpty(strSuffix);
  if (strSuffix[0] == 0 || !strHasSuffix(str, strSuffix)) return FALSE;
  strDeleteTail(str, strLen(strSuffix));
  return TRUE;
}
