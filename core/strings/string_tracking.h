#pragma once
// String tracking: while mmt_bTrackStrings is set, every text copied into a
// new CString is recorded (its first 249 bytes and a terminator) in one
// process-wide list that only grows, for inspection in a debugger or a test.

#include "core/containers/static_stack_array.h"

constexpr INDEX STR_TRACK_RECORD_SIZE = 250;

struct StrTrackRecord {
  CHAR str_achText[STR_TRACK_RECORD_SIZE];
};

// Records a text (called by CString when tracking is on).
void strTrackText(const CHAR *pchText, INDEX ctChars);
// The number of records, and a copy of one.
INDEX strGetTrackedCount(void);
StrTrackRecord strGetTrackedRecord(INDEX i);
