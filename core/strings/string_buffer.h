#pragma once
// Buffers of CString, shared by its source files.

#include "core/strings/string.h"
#include "core/strings/string_tracking.h"

// The shared empty text: a single terminator, never written, never freed.
CHAR *strSharedEmpty(void);

// A buffer for ctChars characters and the terminator, charged to the string
// data type; ctChars must be positive.
CHAR *strAllocateBuffer(INDEX ctChars);
// Frees a buffer unless it is the shared empty text.
void strFreeBuffer(CHAR *pchBuffer);

// A buffer stays while it fits without wasting more than about half of
// itself, which also spares a copy for every small growth.
inline BOOL strBufferKeeps(size_t sizeOld, size_t sizeNeeded) {
  return sizeNeeded <= sizeOld && sizeOld <= 2 * sizeNeeded + 32;
}

inline void strTrackIfOn(const CHAR *pchText, INDEX ctChars) {
  if (mmt_bTrackStrings) strTrackText(pchText, ctChars);
}
