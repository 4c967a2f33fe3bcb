#pragma once
// Memory and reference diagnostics, run from the console: a summary of the
// engine heap, a report of the counters that the memory manager keeps in every
// data type, a set of marked types that such reports always include, and a
// snapshot and difference of the resource stock. The entry points of the
// memory tracker, the memory profiler and the reference-count tracker exist so
// that scripts and configuration files calling them keep working; this build
// has none of those trackers, and they say so.
//
// Everything here runs on the main thread, from the console.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/time/time.h"

// The marked type names, each written as a blank, the name and a comma. It is
// the lasting form of the marks: whenever the table of types is rebuilt, the
// marks are restored from it.
extern CString dbg_strMarkedDataTypes;

// Registered for the console; nothing reads them.
extern BOOL dbg_bShowFreeMemory;
extern BOOL dbg_bShowMemConsumption;
extern BOOL dbg_bShowReferences;
// The memory tracker's and the memory profiler's settings (mmt_bTrackStrings
// lives with the strings, which read it).
extern CString mmt_strTrackString;
extern BOOL mmt_bSortOnlyBySize;
extern SLONG mmt_slMinBlockSize;
extern SLONG mmp_slMinBlockSize;
extern SLONG mmp_bIgnoreBlocksWithDesc;
extern CString mmp_strAcceptedDescs;
extern CString mmp_strIgnoredDescs;
extern CString mmp_strAcceptedTypes;

// Where dbgDumpReferences writes: the first free number of this name.
inline constexpr const CHAR *DBG_REFERENCES_DUMP = "Temp/DebugInfo/dbgReferencesDump_0000.log";
// The log channel that the dumps write to.
inline constexpr INDEX DBG_DUMP_CHANNEL = 5;

// One row of a per-type report.
struct DbgTypeReportRow {
  CString trr_strName;
  SLONG trr_ctLive = 0;
  SLONG trr_ctArrays = 0;
  SLONG trr_ctChanges = 0;
  SQUAD trr_slBytes = 0;  // the type's bytes, or the "Unknown" type's when the name finds no type
  Time trr_tmChanged;     // when the counters last changed; 0 after a rebuild
  BOOL trr_bMarked = FALSE;
};

// Appends the rows of every marked type and, unless the age limit is
// negative, of every other type whose counters changed at most that long ago
// (with a negative limit, of every other type). The table of types is
// refreshed first.
void dbgCollectTypeReport(CStaticStackArray<DbgTypeReportRow> &atrr, Time tmAgeLimit);
// Marked rows first, then bytes, live count and array count descending, then
// name ascending.
void dbgSortTypeReport(CStaticStackArray<DbgTypeReportRow> &atrr);

// Console functions.
// The heap summary under a caption, appended to the file.
void dbgDumpMemoryInfo(const CString &strLogFileName, const CString &strDescription);
// The per-type report of every type into a new numbered file.
void dbgDumpReferences(void);
// Marks every type whose name matches the wildcard pattern; FALSE for a
// pattern with a blank.
BOOL dbgMarkDataType(const CString &strPattern);
// Unmarks the marked types whose names match; FALSE for a pattern with a blank
// or when the marks were found inconsistent.
BOOL dbgUnMarkDataType(const CString &strPattern);
void dbgClearMarkDataTypes(void);
// Prints every entry of dbg_strMarkedDataTypes on a line of its own.
void dbgDumpMarkDataTypes(void);
// The number of types now marked.
INDEX dbgGetMarkedDataTypeCount(void);

// The names of the resource files in the stock, sorted ignoring ASCII case,
// taken under the thread-list gate and the stock mutex; the caller owns
// the array.
CStaticStackArray<CString> *resCaptureStockState(void);
// Records the names of the resource files in the stock.
void resStoreStockState(void);
// Lists the resource files added to the stock since the record, with their
// resources.
void resDisplayStockDiff(void);

// The trackers that this build does not have.
void mmtDumpDescriptions(void);
void mmtDumpStackTrace(void);
void mmtDumpDataType(void);
void mmtSetTraceBeginAge(void);
void mmtSetTraceEndAge(void);
void mmtSetSpecificTraceBeginAge(INDEX iAge);
void mmtSetSpecificTraceEndAge(INDEX iAge);
INDEX mmtGetAllocationAge(void);
void mmpSetBeginTraceAge(void);
void mmpSetEndTraceAge(void);
void mmpDumpDescriptors(void);
void mmpDumpStackTrace(void);
void mmpDumpTracedDataTypes(void);
void resDumpRefHolderStack(void);
