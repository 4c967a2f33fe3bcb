#pragma once
// Buffers of CString, shared by its source files.

#include "core/strings/string.h"
#include "core/strings/string_tracking.h"

#include <cstring>

// The shared empty text: a single terminator, never written, never freed.
extern const CHAR str_chSharedEmpty;
inline CHAR *strSharedEmpty(void) { return const_cast<CHAR *>(&str_chSharedEmpty); }

// A buffer for ctChars characters and the terminator, charged to the string
// data type; ctChars must be positive.
CHAR *strAllocateBuffer(INDEX ctChars);
// Frees a buffer unless it is the shared empty text.
void strFreeBuffer(CHAR *pchBuffer);

// A buffer stays while it fits without wasting more than about half of
// itself, which also spares a copy for every small growth.
constexpr BOOL strBufferKeeps(size_t sizeOld, size_t sizeNeeded) {
  return sizeNeeded <= sizeOld && sizeOld <= 2 * sizeNeeded + 32;
}

// Copies ct bytes where the two ranges may overlap. The texts of names and
// operators are a few bytes long, for which a call into the C library costs
// more than the copy: they are read whole before anything is written.
[[gnu::always_inline]] inline void strMoveShortText(CHAR *pchTo, const CHAR *pchFrom, INDEX ct) {
  if (ct > 16) {
    std::memmove(pchTo, pchFrom, size_t(ct));
  } else if (ct >= 8) {
    UQUAD uqHead, uqTail;
    std::memcpy(&uqHead, pchFrom, 8);
    std::memcpy(&uqTail, pchFrom + ct - 8, 8);
    std::memcpy(pchTo, &uqHead, 8);
    std::memcpy(pchTo + ct - 8, &uqTail, 8);
  } else if (ct >= 4) {
    ULONG ulHead, ulTail;
    std::memcpy(&ulHead, pchFrom, 4);
    std::memcpy(&ulTail, pchFrom + ct - 4, 4);
    std::memcpy(pchTo, &ulHead, 4);
    std::memcpy(pchTo + ct - 4, &ulTail, 4);
  } else if (ct > 0) {
    const CHAR chFirst = pchFrom[0], chMiddle = pchFrom[ct / 2], chLast = pchFrom[ct - 1];
    pchTo[0] = chFirst;
    pchTo[ct / 2] = chMiddle;
    pchTo[ct - 1] = chLast;
  }
}

inline void strTrackIfOn(const CHAR *pchText, INDEX ctChars) {
  if (mmt_bTrackStrings) strTrackText(pchText, ctChars);
}
