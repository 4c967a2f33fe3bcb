/*
 * Keeps copies of texts in one list for the whole process, which several threads may fill and
 * read. Each function holds the list's mutex while it works, and records are returned by value, so
 * no caller keeps a reference into the list.
 */
#include "core/strings/string_tracking.h"

#include <cstring>
#include <mutex>

#include "core/strings/string.h"

BOOL mmt_bTrackStrings = FALSE;

namespace {
struct TrackingList {
  std::mutex tl_mx;  // strings are made on every thread
  CStaticStackArray<StrTrackRecord> tl_astr;
};

// Built on first use and never destroyed: strings die during exit too.
TrackingList &GetList(void) {
  static TrackingList *ptl = new TrackingList;
  return *ptl;
}
}  // namespace

void strTrackText(const CHAR *pchText, INDEX ctChars) {
  TrackingList &tl = GetList();
  std::lock_guard<std::mutex> lock(tl.tl_mx);
  StrTrackRecord &str = tl.tl_astr.Push();
  const INDEX ctCopy = ctChars < STR_TRACK_RECORD_SIZE - 1 ? ctChars : STR_TRACK_RECORD_SIZE - 1;
  if (ctCopy > 0) std::memcpy(str.str_achText, pchText, size_t(ctCopy));
  str.str_achText[ctCopy] = 0;
}

INDEX strGetTrackedCount(void) {
  TrackingList &tl = GetList();
  std::lock_guard<std::mutex> lock(tl.tl_mx);
  return tl.tl_astr.Count();
}

// The index is not checked here: it must be below strGetTrackedCount(). Nothing removes records,
// so a valid index stays valid.
StrTrackRecord strGetTrackedRecord(INDEX i) {
  TrackingList &tl = GetList();
  std::lock_guard<std::mutex> lock(tl.tl_mx);
  return tl.tl_astr[i];
}
