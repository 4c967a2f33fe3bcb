#pragma once
// The replacement list "ReplaceHistory.txt": pairs of old and new resource
// names, one pair a line, applied before resource files are opened. A name
// may end in "*" on both sides to move a whole folder.

#include "core/strings/string.h"

// Reads the list from the root folder (or the archives); malformed lines are
// logged with their line number and skipped.
void filLoadReplaceHistory(void);
// The name after the replacement list and the raw-loading rule.
CString filApplyReplacements(const CHAR *strName);
// The same into a string the caller keeps, whose buffer is reused when the
// name fits: every stock lookup asks, and most names are not replaced.
void filApplyReplacementsTo(const CHAR *strName, CString &strResult);
// Pairs kept.
INDEX filGetReplacementCount(void);
