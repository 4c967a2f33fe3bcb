/*
 * Implements an owned UTF-16 string whose buffer is either a heap block or one static zero unit
 * that empty strings share. strReallocWideBuffer does the allocating and resizing and sets the
 * terminator; copies, parts and joins are built in a new string through it and then moved into
 * place. No length is stored, so it is measured up to the first zero. Counts are in units, so a
 * cut can separate the two halves of a surrogate pair.
 */
#include "core/strings/wstring.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"

namespace {
const WCHAR wstr_wcSharedEmpty = 0;

// The cast only makes the pointer fit the member's type; the unit itself is constant and must
// never be written.
WCHAR *SharedEmpty(void) { return const_cast<WCHAR *>(&wstr_wcSharedEmpty); }

void FreeBuffer(WCHAR *pwc) {
  if (pwc != SharedEmpty()) memFreeRaw(pwc);
}

inline const WCHAR *TextOrEmpty(const WCHAR *wstr) {
  if (CODEGUARD_FAILS(wstr != nullptr)) return u"";
  return wstr;
}

CWString FromUnits(const WCHAR *pwc, INDEX ct) {
  CWString wstr;
  if (ct <= 0) return wstr;
  strReallocWideBuffer(wstr, ct);
  std::memcpy(wstr.wstr_pwcBuffer, pwc, sizeof(WCHAR) * size_t(ct));
  return wstr;
}
}  // namespace

// Keeps the old text up to the new size. After growing, the units between the old end and the new
// terminator are for the caller to fill.
void strReallocWideBuffer(CWString &wstr, INDEX ctUnits) {
  if (CODEGUARD_FAILS(ctUnits >= 0)) return;
  WCHAR *pwcOld = wstr.wstr_pwcBuffer;
  if (ctUnits == 0) {
    FreeBuffer(pwcOld);
    wstr.wstr_pwcBuffer = SharedEmpty();
    return;
  }
  // The terminator needs a unit of its own: 5 units take 12 bytes.
  const size_t sizeNew = sizeof(WCHAR) * (size_t(ctUnits) + 1);
  // The shared empty text did not come from the heap, so it cannot be reallocated.
  if (pwcOld == SharedEmpty()) {
    wstr.wstr_pwcBuffer = static_cast<WCHAR *>(memAllocateRaw(sizeNew));
    wstr.wstr_pwcBuffer[0] = 0;
  } else {
    wstr.wstr_pwcBuffer = static_cast<WCHAR *>(memReallocateRaw(pwcOld, sizeNew));
  }
  wstr.wstr_pwcBuffer[ctUnits] = 0;
}

CWString::CWString(void) : wstr_pwcBuffer(SharedEmpty()) {}

// The member starts as the shared empty text because the move assignment below frees whatever it
// holds.
CWString::CWString(const WCHAR *wstr) : wstr_pwcBuffer(SharedEmpty()) {
  wstr = TextOrEmpty(wstr);
  *this = FromUnits(wstr, strWideLen(wstr));
}

CWString::CWString(const CWString &wstr) : CWString(wstr.wstr_pwcBuffer) {}

CWString::CWString(CWString &&wstr) noexcept : wstr_pwcBuffer(wstr.wstr_pwcBuffer) {
  wstr.wstr_pwcBuffer = SharedEmpty();
}

CWString::~CWString(void) { FreeBuffer(wstr_pwcBuffer); }

// The copy is made before the old buffer is freed, so wstr may point into this string.
CWString &CWString::operator=(const WCHAR *wstr) {
  CWString wstrNew(wstr);
  return *this = std::move(wstrNew);
}

CWString &CWString::operator=(const CWString &wstr) {
  if (this != &wstr) *this = wstr.wstr_pwcBuffer;
  return *this;
}

CWString &CWString::operator=(CWString &&wstr) noexcept {
  if (this != &wstr) {
    FreeBuffer(wstr_pwcBuffer);
    wstr_pwcBuffer = wstr.wstr_pwcBuffer;
    wstr.wstr_pwcBuffer = SharedEmpty();
  }
  return *this;
}

CWString CWString::FromChar(WCHAR wc) { return FromUnits(&wc, wc != 0 ? 1 : 0); }

CWString CWString::FromUTF8(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return CWString();
  // Never more units than bytes.
  CWString wstr;
  const INDEX ctBytes = strLen(str);
  if (ctBytes == 0) return wstr;
  // Room is taken for the worst case and cut down to the units really decoded at the end.
  strReallocWideBuffer(wstr, ctBytes);
  WCHAR *pwc = wstr.wstr_pwcBuffer;
  INDEX ctUnits = 0;
  INDEX iRead = 0;
  for (;;) {
    const WCHAR wc = strDecodeUTF8Char(str, iRead);
    if (wc == 0) break;
    pwc[ctUnits++] = wc;
  }
  // Surrogates stand only in pairs.
  for (INDEX i = 0; i < ctUnits; i++) {
    // A high unit followed by a low one is stepped over as a pair: D83D DE00 stays, while in D83D
    // 0041 the first unit is replaced.
    if (strIsHighSurrogate(pwc[i]) && i + 1 < ctUnits && strIsLowSurrogate(pwc[i + 1])) {
      i++;
    } else if (strIsHighSurrogate(pwc[i]) || strIsLowSurrogate(pwc[i])) {
      pwc[i] = WCHAR(STR_REPLACEMENT_CHAR);
    }
  }
  strReallocWideBuffer(wstr, ctUnits);
  return wstr;
}

void CWString::Clear(void) { strReallocWideBuffer(*this, 0); }

WCHAR CWString::CharAt(INDEX i) const {
  if (i < 0 || i >= Length()) return 0;
  return wstr_pwcBuffer[i];
}

CWString CWString::ToLowerCopy(void) const {
  CWString wstr(*this);
  for (WCHAR *pwc = wstr.wstr_pwcBuffer; *pwc != 0; pwc++) *pwc = strWideToLower(*pwc);
  return wstr;
}

CWString CWString::Mid(INDEX iStart, INDEX ctUnits) const {
  const INDEX ct = Length();
  if (iStart < 0 || ctUnits <= 0 || iStart >= ct) return CWString();
  return FromUnits(wstr_pwcBuffer + iStart, ctUnits < ct - iStart ? ctUnits : ct - iStart);
}

CWString CWString::Left(INDEX ctUnits) const { return Mid(0, ctUnits); }

CWString CWString::Right(INDEX ctUnits) const {
  const INDEX ct = Length();
  if (ctUnits <= 0) return CWString();
  if (ctUnits > ct) ctUnits = ct;
  return Mid(ct - ctUnits, ctUnits);
}

void CWString::SplitAt(INDEX i, CWString &wstrLeft, CWString &wstrRight) const {
  const INDEX ct = Length();
  if (ct == 0 || i < 0) {
    wstrLeft.Clear();
    wstrRight.Clear();
    return;
  }
  if (i > ct) i = ct;
  // Both parts are copied before either output changes, since an output may be this string.
  CWString wstrLeftNew = FromUnits(wstr_pwcBuffer, i);
  CWString wstrRightNew = FromUnits(wstr_pwcBuffer + i, ct - i);
  wstrLeft = std::move(wstrLeftNew);
  wstrRight = std::move(wstrRightNew);
}

void CWString::Remove(INDEX iStart, INDEX ctUnits) {
  const INDEX ct = Length();
  if (iStart < 0 || ctUnits <= 0 || iStart >= ct) return;
  // Comparing with what is left avoids an overflow of iStart + ctUnits for a very large count.
  if (ctUnits >= ct - iStart) {
    strReallocWideBuffer(*this, iStart);
    return;
  }
  // Removing 2 units at 1 from "abcdef" moves the 3 units "def" to index 1. Only then may the
  // buffer shrink to 4, which also sets the new terminator.
  std::memmove(wstr_pwcBuffer + iStart, wstr_pwcBuffer + iStart + ctUnits,
               sizeof(WCHAR) * size_t(ct - iStart - ctUnits));
  strReallocWideBuffer(*this, ct - ctUnits);
}

void CWString::Insert(INDEX i, const WCHAR *wstr) {
  // For a negative index both parts are empty, so the string becomes the inserted text alone.
  CWString wstrLeft, wstrRight;
  SplitAt(i, wstrLeft, wstrRight);
  // wstr may be this string's own text.
  CWString wstrJoined = Concat(Concat(wstrLeft, wstr), wstrRight);
  *this = std::move(wstrJoined);
}

CWString CWString::Concat(const WCHAR *wstrA, const WCHAR *wstrB) {
  wstrA = TextOrEmpty(wstrA);
  wstrB = TextOrEmpty(wstrB);
  const INDEX ctA = strWideLen(wstrA);
  const INDEX ctB = strWideLen(wstrB);
  CWString wstr;
  if (ctA + ctB == 0) return wstr;
  strReallocWideBuffer(wstr, ctA + ctB);
  std::memcpy(wstr.wstr_pwcBuffer, wstrA, sizeof(WCHAR) * size_t(ctA));
  std::memcpy(wstr.wstr_pwcBuffer + ctA, wstrB, sizeof(WCHAR) * size_t(ctB));
  return wstr;
}
