#pragma once
// Settings of the file system (console variables, registered with the other
// metadata globals) and the hooks through which higher layers answer what
// the file system asks of them. An empty hook gives the neutral answer.

#include "core/strings/string.h"

extern BOOL fil_bPreferZips;       // archive entries before disk files
extern INDEX fil_iReportStats;     // 2 or more: every open is logged
extern BOOL fil_bReportFileOpen;   // every open on disk or from an archive is logged
extern SLONG fil_iWriteCacheSize;  // write cache of file streams in KB (0 ... 64)
extern INDEX fil_iReadFailRange;   // registered; nothing reads it

// Lowest bit set: a ".wld" name is loaded as ".tex" (the metadata loader
// owns the setting; engine start-up turns the rule off by setting 2).
extern INDEX md_bAllowRawLoading;

BOOL filIsCoreOptionSet(const CHAR *strOption);
