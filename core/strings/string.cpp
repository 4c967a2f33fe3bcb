#include "core/strings/string.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/strings/string_buffer.h"

namespace {
const CHAR str_chSharedEmpty = 0;
std::atomic<CDataType *> str_pdtString{nullptr};

// The buffers charged untyped while the string type is not set, minus those
// freed meanwhile, in one word so that a string changes it with one atomic
// step and never waits for another: the live count in bits 32-62 and their
// bytes in bits 0-31. When the type is set, the word closes (bit 63) and the
// type takes over what it held, since those buffers will be freed against it;
// a string that finds the word closed books its own buffer with the type.
constexpr UQUAD STR_UNTYPED_CLOSED = UQUAD(1) << 63;
std::atomic<UQUAD> str_ulUntyped{0};

// Adds one buffer of the given bytes (slSign 1) or takes it away (-1); the
// bytes wrap within their half like the type's own 32-bit counters. FALSE
// when the word is closed; nothing is changed then.
BOOL ChangeUntyped(SLONG slSign, ULONG ulBytes) {
  UQUAD ulOld = str_ulUntyped.load(std::memory_order_acquire);
  UQUAD ulNew;
  do {
    if (ulOld & STR_UNTYPED_CLOSED) return FALSE;
    const UQUAD ulCount = (ulOld & ~STR_UNTYPED_CLOSED) >> 32;
    ulNew =
        ((ulCount + UQUAD(SQUAD(slSign))) << 32 & ~STR_UNTYPED_CLOSED) | ULONG(ULONG(ulOld) + ULONG(slSign) * ulBytes);
  } while (!str_ulUntyped.compare_exchange_weak(ulOld, ulNew, std::memory_order_acq_rel, std::memory_order_acquire));
  return TRUE;
}
}  // namespace

CDataType *strGetStringDataType(void) { return str_pdtString.load(std::memory_order_acquire); }

// The type is published before the word closes, so that whoever finds the
// word closed finds the type too.
void strSetStringDataType(CDataType *pdt) {
  str_pdtString.store(pdt, std::memory_order_release);
  if (pdt == nullptr) {
    // Counting starts afresh unless it still runs.
    UQUAD ulClosed = STR_UNTYPED_CLOSED;
    str_ulUntyped.compare_exchange_strong(ulClosed, 0, std::memory_order_acq_rel);
    return;
  }
  const UQUAD ulHeld = str_ulUntyped.exchange(STR_UNTYPED_CLOSED, std::memory_order_acq_rel);
  if (ulHeld & STR_UNTYPED_CLOSED) return;
  // The count is 31 bits wide and may have wrapped below zero.
  const SLONG ctLive = SLONG(ULONG(ulHeld >> 32) << 1) >> 1;
  memMoveUntypedCharges(pdt, ctLive, SLONG(ULONG(ulHeld)));
}

CHAR *strSharedEmpty(void) { return const_cast<CHAR *>(&str_chSharedEmpty); }

CHAR *strAllocateBuffer(INDEX ctChars) {
  CDataType *pdt = strGetStringDataType();
  CHAR *pch = static_cast<CHAR *>(memAllocateTyped(size_t(ctChars) + 1, pdt));
  if (pdt != nullptr) return pch;
  // Charged untyped: noted for the type, or handed to it if it came meanwhile.
  const ULONG ulBytes = ULONG(memGetUsableSize(pch));
  if (!ChangeUntyped(1, ulBytes)) memMoveUntypedCharges(strGetStringDataType(), 1, SLONG(ulBytes));
  return pch;
}

void strFreeBuffer(CHAR *pchBuffer) {
  if (pchBuffer == strSharedEmpty()) return;
  CDataType *pdt = strGetStringDataType();
  // Booked untyped only while the type has not taken the untyped charges.
  if (pdt == nullptr && !ChangeUntyped(-1, ULONG(memGetUsableSize(pchBuffer)))) pdt = strGetStringDataType();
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

// A text that fits the string's own buffer goes into it, as the buffer
// would stay for an edit to that length; it may be a part of the string
// itself, hence the move.
void CString::AssignText(const CHAR *str) {
  if (str != nullptr && str_pchBuffer != strSharedEmpty()) {
    const INDEX ctChars = strLen(str);
    if (ctChars > 0 && strBufferKeeps(memGetUsableSize(str_pchBuffer), size_t(ctChars) + 1)) {
      std::memmove(str_pchBuffer, str, size_t(ctChars) + 1);
      strTrackIfOn(str_pchBuffer, ctChars);
      return;
    }
  }
  CString strNew(str);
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
