#include "core/strings/string.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/memory/memory_tally.h"
#include "core/strings/string_assign.h"
#include "core/strings/string_buffer.h"

const CHAR str_chSharedEmpty = 0;

namespace {
std::atomic<CDataType *> str_pdtString{nullptr};

// The buffers charged untyped while the string type is not set, minus those
// freed meanwhile, noted apart in per-thread counters. The type takes them
// over from the untyped charges when it is set, since those buffers will be
// freed against it; a buffer noted by a string that found no type just
// before counts with the type all the same. Never destroyed: strings live
// on while globals are destroyed.
union StrNoted {
  CDataTypeMemory sn_mc;
  constexpr StrNoted(void) : sn_mc() {}
  ~StrNoted() {}
};
constinit StrNoted str_noted;
}  // namespace

CDataType *strGetStringDataType(void) { return str_pdtString.load(std::memory_order_acquire); }

void strSetStringDataType(CDataType *pdt) {
  memTallyHandOver(str_noted.sn_mc, pdt);
  str_pdtString.store(pdt, std::memory_order_release);
}

CHAR *strAllocateBuffer(INDEX ctChars) {
  CDataType *pdt = strGetStringDataType();
  CHAR *pch = static_cast<CHAR *>(memAllocateTyped(size_t(ctChars) + 1, pdt));
  if (pdt == nullptr) memTallyAdd(str_noted.sn_mc, 1, 0, 0, SLONG(memGetUsableSize(pch)));
  return pch;
}

void strFreeBuffer(CHAR *pchBuffer) {
  if (pchBuffer == strSharedEmpty()) return;
  CDataType *pdt = strGetStringDataType();
  if (pdt == nullptr) memTallyAdd(str_noted.sn_mc, -1, 0, 0, -SLONG(memGetUsableSize(pchBuffer)));
  memFreeTyped(pchBuffer, pdt);
}

void strReallocBuffer(CString &str, INDEX ctChars) {
  if (CODEGUARD_FAILS(ctChars >= 0)) return;
  CHAR *pchOld = str.str_pchBuffer;
  if (ctChars == 0) {
    strFreeBuffer(pchOld);
    str.str_pchBuffer = strSharedEmpty();
    return;
  }
  if (pchOld == strSharedEmpty()) {
    str.str_pchBuffer = strAllocateBuffer(ctChars);
    str.str_pchBuffer[0] = 0;
    str.str_pchBuffer[ctChars] = 0;
    return;
  }
  // A new block rather than a heap reallocation keeps the string type's byte
  // count exact.
  const size_t sizeNeeded = size_t(ctChars) + 1;
  const size_t sizeOld = memGetUsableSize(pchOld);
  if (strBufferKeeps(sizeOld, sizeNeeded)) {
    pchOld[ctChars] = 0;
    return;
  }
  // A growing buffer gets twice the room, so that a string built by
  // appending moves a few times rather than at almost every append; that
  // room stays within the waste allowed above.
  const INDEX ctRoom = sizeNeeded > sizeOld && ctChars < INDEX(0x7FFFFFFF / 2) ? 2 * ctChars : ctChars;
  CHAR *pchNew = strAllocateBuffer(ctRoom);
  std::memcpy(pchNew, pchOld, sizeOld < sizeNeeded ? sizeOld : sizeNeeded);
  pchNew[ctChars] = 0;
  strFreeBuffer(pchOld);
  str.str_pchBuffer = pchNew;
}

CString::CString(void) : str_pchBuffer(strSharedEmpty()) { strTrackIfOn("", 0); }

CString::CString(const CHAR *pchText, INDEX ctChars) : str_pchBuffer(strSharedEmpty()) {
  if (CODEGUARD_FAILS(pchText != nullptr || ctChars <= 0)) ctChars = 0;
  if (ctChars > 0) {
    str_pchBuffer = strAllocateBuffer(ctChars);
    std::memcpy(str_pchBuffer, pchText, size_t(ctChars));
    str_pchBuffer[ctChars] = 0;
  }
  strTrackIfOn(str_pchBuffer, ctChars > 0 ? ctChars : 0);
}

CString::CString(const CHAR *str) : CString(str, strLen(str)) {}

CString::CString(const CString &str) : CString(str.str_pchBuffer, strLen(str.str_pchBuffer)) {}

CString::CString(CString &&str) noexcept : str_pchBuffer(str.str_pchBuffer) { str.str_pchBuffer = strSharedEmpty(); }

CString::~CString(void) { strFreeBuffer(str_pchBuffer); }

CString &CString::operator=(CString &&str) noexcept {
  if (this != &str) {
    strFreeBuffer(str_pchBuffer);
    str_pchBuffer = str.str_pchBuffer;
    str.str_pchBuffer = strSharedEmpty();
  }
  return *this;
}

CString CString::FromWide(const WCHAR *wstr) {
  if (CODEGUARD_FAILS(wstr != nullptr)) return CString();
  const INDEX ctUnits = strWideLen(wstr);
  if (ctUnits == 0) return CString();
  // Three bytes per unit at most; then a copy of the exact length.
  CHAR *pchWork = static_cast<CHAR *>(memAllocateRaw(size_t(ctUnits) * 3 + 1));
  INDEX iWrite = 0;
  for (INDEX i = 0; i < ctUnits; i++) {
    WCHAR wc = wstr[i];
    // A pair is kept unit by unit; a surrogate without its partner cannot be
    // represented.
    if (strIsHighSurrogate(wc)) {
      if (strIsLowSurrogate(wstr[i + 1])) {
        strEncodeUTF8Char(wc, pchWork, iWrite);
        wc = wstr[++i];
      } else {
        wc = WCHAR(STR_REPLACEMENT_CHAR);
      }
    } else if (strIsLowSurrogate(wc)) {
      wc = WCHAR(STR_REPLACEMENT_CHAR);
    }
    strEncodeUTF8Char(wc, pchWork, iWrite);
  }
  CString strResult(pchWork, iWrite);
  memFreeRaw(pchWork);
  return strResult;
}

void CString::AssignText(const CHAR *str) {
  // A null text is reported by the measuring and becomes the empty string.
  AssignText(str, strLen(str));
}

// A text that fits the string's own buffer goes into it, as the buffer
// would stay for an edit to that length; it may be a part of the string
// itself, hence the move.
void CString::AssignText(const CHAR *pchText, INDEX ctChars) {
  if (CODEGUARD_FAILS(pchText != nullptr || ctChars <= 0)) ctChars = 0;
  if (strAssignIntoBuffer(*this, pchText, ctChars)) return;
  CString strNew(pchText, ctChars);
  *this = std::move(strNew);
}

void CString::AssignString(const CString &str) {
  if (this == &str) return;
  AssignText(str.str_pchBuffer);
}

void CString::Clear(void) { strReallocBuffer(*this, 0); }

void CString::Allocate(INDEX ctChars) {
  Clear();
  if (ctChars > 0) strReallocBuffer(*this, ctChars);
}

void CString::Fill(INDEX ct, CHAR ch) {
  if (ct <= 0 || ch == 0) return Clear();
  Allocate(ct);
  std::memset(str_pchBuffer, ch, size_t(ct));
}

BOOL CString::EqualsString(const CString &str) const { return strCompareNoCase(str_pchBuffer, str.str_pchBuffer) == 0; }

BOOL CString::EqualsText(const CHAR *str) const { return strCompareNoCase(str_pchBuffer, str) == 0; }

CHAR CString::CharAt(INDEX i) const { return strCharAt(str_pchBuffer, i); }

CString strFromChar(CHAR ch) { return CString(&ch, ch != 0 ? 1 : 0); }

CString strFromIndex(INDEX i) {
  CHAR ach[16];
  const int ct = std::snprintf(ach, sizeof(ach), "%d", int(i));
  return CString(ach, ct);
}

void strPrintToStdout(const CHAR *str) {
  if (CODEGUARD_FAILS(str != nullptr)) return;
  std::fputs(str, stdout);
  std::fflush(stdout);
}
