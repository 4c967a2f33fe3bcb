/*
 * Reports memory per data type and for the whole process. A table holds one record per registered
 * type, in registry order, and each collecting, marking or unmarking call first brings it up to
 * date under the type registry mutex. Marks live in three places that change together: a flag in
 * the record, a list of record indices, and a text of names from which a rebuilt table gets its
 * marks back. Reports are copied into rows, sorted, and printed through a console channel that has
 * the dump file open meanwhile.
 */
#include "core/memory/memory_report.h"

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/log/console.h"
#include "core/log/console_globals.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/text/wildcard.h"
#include "core/threads/mutex.h"
#include "core/time/timer.h"
#include "os/os_crash.h"

// Holds one entry per marked type, a space, the name and a comma, as in " CFoo, CBar,".
// RebuildTable reads each entry as a wildcard pattern.
CString dbg_strMarkedDataTypes;
BOOL dbg_bShowFreeMemory = FALSE;
BOOL dbg_bShowMemConsumption = FALSE;
BOOL dbg_bShowReferences = FALSE;

namespace {

// The counters of one registered type as last seen, in registry order.
struct TypeStatRecord {
  CString tsr_strName;
  SLONG tsr_ctLive = 0;
  SLONG tsr_ctArrays = 0;
  SLONG tsr_ctChanges = 0;
  // The time of the refresh that noticed a new change counter, not of the allocation behind it.
  Time tsr_tmChanged;
  BOOL tsr_bMarked = FALSE;
};

struct TypeStatistics {
  CStaticStackArray<TypeStatRecord> ts_atsrRecords;
  // An index holds only as long as the records keep their places, so both arrays are cleared and
  // refilled together.
  CStaticStackArray<SLONG> ts_aslMarked;  // record indices of the marked types

  TypeStatistics(void) {
    ts_atsrRecords.SetGrowStep(16);
    ts_aslMarked.SetGrowStep(16);
  }
};

// Built on first use. Callers hold the registry mutex while they use the contents.
TypeStatistics &Statistics(void) {
  static TypeStatistics ts;
  return ts;
}

constexpr DOUBLE MEGABYTE = 1048576.0;
constexpr const CHAR *DUMP_RULE = "------------------------------\n";

BOOL HasBlank(const CString &strPattern) { return std::strchr(strPattern.Text(), ' ') != nullptr; }

// The space and the comma delimit the name, so that a search for " CAnim," does not hit inside "
// CAnimObject,".
CString MarkEntry(const CString &strName) { return strPrintF(" %1,", strName); }

// Marks every unmarked record that matches; the lasting text gets each newly
// marked name unless it holds it already.
void MarkMatching(const CHAR *strPattern) {
  TypeStatistics &ts = Statistics();
  for (INDEX i = 0; i < ts.ts_atsrRecords.Count(); i++) {
    TypeStatRecord &tsr = ts.ts_atsrRecords[i];
    // Skipping marked records keeps each index in the list once, which the swap removal in
    // dbgUnMarkDataType relies on.
    if (tsr.tsr_bMarked || !strMatchWildcards(tsr.tsr_strName.Text(), strPattern)) continue;
    ts.ts_aslMarked.Push(SLONG(i));
    tsr.tsr_bMarked = TRUE;
    const CString strEntry = MarkEntry(tsr.tsr_strName);
    if (std::strstr(dbg_strMarkedDataTypes.Text(), strEntry.Text()) == nullptr) {
      dbg_strMarkedDataTypes += strEntry.Text();
    }
  }
}

// One record per registered type with its current counters, then the marks
// that the lasting text names.
void RebuildTable(void) {
  TypeStatistics &ts = Statistics();
  CDynamicContainer<CDataType> &cdt = mdGetDataTypeList();
  ts.ts_atsrRecords.Clear();
  for (INDEX i = 0; i < cdt.Count(); i++) {
    const CDataType *pdt = cdt[i];
    TypeStatRecord &tsr = ts.ts_atsrRecords.Push();
    tsr.tsr_strName = pdt->GetName().GetText();
    const CDataTypeMemory mc = memReadCounters(pdt->dt_mcMemory);
    tsr.tsr_ctLive = mc.dtm_ctLive;
    tsr.tsr_ctArrays = mc.dtm_ctArrays;
    tsr.tsr_ctChanges = mc.dtm_ctChanges;
  }
  ts.ts_aslMarked.Clear();
  // A copy, because MarkMatching may append to the global text, which could move its characters
  // away from under pch.
  const CString strMarks = dbg_strMarkedDataTypes;
  const CHAR *pch = strMarks.Text();
  while (*pch != 0) {
    const CHAR *pchComma = std::strchr(pch, ',');
    // With " CA, CB," the first piece is the three characters " CA", trimmed to "CA"; the comma is
    // then stepped over and " CB" follows. A last piece without a comma runs to the end of the
    // text, and empty pieces are skipped.
    const INDEX ctChars = pchComma != nullptr ? INDEX(pchComma - pch) : strLen(pch);
    CString strName(pch, ctChars);
    strTrimSpaces(strName);
    if (!strName.IsEmpty()) MarkMatching(strName.Text());
    pch += ctChars;
    if (*pch == ',') pch++;
  }
}

// Brings the table up to date with the registry. Called with the registry
// mutex held.
void RefreshTable(void) {
  TypeStatistics &ts = Statistics();
  CDynamicContainer<CDataType> &cdt = mdGetDataTypeList();
  // A differing count shows that types were added or removed. A replacement that leaves the count
  // the same is caught by the name comparison below.
  if (ts.ts_atsrRecords.Count() != cdt.Count()) RebuildTable();
  const Time tmNow = timGetCurrentTime();
  for (INDEX i = 0; i < ts.ts_atsrRecords.Count(); i++) {
    TypeStatRecord &tsr = ts.ts_atsrRecords[i];
    const CDataType *pdt = cdt[i];
    if (tsr.tsr_strName != pdt->GetName().GetText()) {
      // A type was replaced in the list: its position no longer describes it.
      RebuildTable();
      // The loop's increment makes this 0, so the check starts over on the new records. They were
      // just filled from the same list, whose names now match, so the restart does not repeat.
      i = -1;
      continue;
    }
    const CDataTypeMemory mc = memReadCounters(pdt->dt_mcMemory);
    // The change counter alone decides; live and array counts are copied only when it has moved.
    if (mc.dtm_ctChanges != tsr.tsr_ctChanges) {
      tsr.tsr_ctLive = mc.dtm_ctLive;
      tsr.tsr_ctArrays = mc.dtm_ctArrays;
      tsr.tsr_ctChanges = mc.dtm_ctChanges;
      tsr.tsr_tmChanged = tmNow;
    }
  }
}

// Bytes are not kept in the table but read when a row is made, so they may be slightly newer than
// the row's counts. A name that is not found yields the bytes of the unknown type, or 0 when there
// is none.
SQUAD BytesOfType(const CString &strName) {
  const CDataType *pdt = mdFindDataTypeByName(strName.Text());
  if (pdt == nullptr) pdt = mdGetUnknownType();
  return pdt != nullptr ? SQUAD(memReadCounters(pdt->dt_mcMemory).dtm_slBytes) : 0;
}

// Marked types come first, then larger bytes, live counts and array counts, then names in
// ascending order. A marked type of 10 bytes thus precedes an unmarked one of 5000. Equal rows
// give false both ways, as std::sort requires.
bool ComesFirst(const DbgTypeReportRow &trrA, const DbgTypeReportRow &trrB) {
  if (trrA.trr_bMarked != trrB.trr_bMarked) return trrA.trr_bMarked != FALSE;
  if (trrA.trr_slBytes != trrB.trr_slBytes) return trrA.trr_slBytes > trrB.trr_slBytes;
  if (trrA.trr_ctLive != trrB.trr_ctLive) return trrA.trr_ctLive > trrB.trr_ctLive;
  if (trrA.trr_ctArrays != trrB.trr_ctArrays) return trrA.trr_ctArrays > trrB.trr_ctArrays;
  return std::strcmp(trrA.trr_strName.Text(), trrB.trr_strName.Text()) < 0;
}

// The file for the next references dump; the bare name when no number is free.
CString ReferencesDumpFile(void) {
  try {
    return filGetNumberedFileName(DBG_REFERENCES_DUMP, 4);
  } catch (QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    return DBG_REFERENCES_DUMP;
  }
}

// The console mutex is let go on return, so OpenDumpChannel does not hold it through this check
// when it prints its error.
BOOL DumpChannelHasFile(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  return cg.cg_apfileChannel[DBG_DUMP_CHANNEL] != nullptr;
}

// A file that cannot be opened is reported; the dump still reaches the other
// channels.
void OpenDumpChannel(const CString &strFile, const char *strMode) {
  conOpenLogFileSafe(DBG_DUMP_CHANNEL, strFile, strMode);
  if (!DumpChannelHasFile()) conError("Cannot open the dump file \"%1\".\n", strFile);
  conDisableChannelPrefix(DBG_DUMP_CHANNEL);
}

}  // namespace

// Rows are added to whatever the array already holds. The registry mutex is held to the end, since
// the records and the type lookups must describe the same list.
void dbgCollectTypeReport(CStaticStackArray<DbgTypeReportRow> &atrr, Time tmAgeLimit) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  RefreshTable();
  const Time tmNow = timGetCurrentTime();
  TypeStatistics &ts = Statistics();
  for (INDEX i = 0; i < ts.ts_atsrRecords.Count(); i++) {
    const TypeStatRecord &tsr = ts.ts_atsrRecords[i];
    // A negative limit takes every type. With a limit of 5 seconds a type seen to change 3 seconds
    // ago is taken, and one of 7 seconds ago only if it is marked.
    const BOOL bTaken =
        tsr.tsr_bMarked || tmAgeLimit.value < 0 || timSubTime(tmNow, tsr.tsr_tmChanged).value <= tmAgeLimit.value;
    if (!bTaken) continue;
    DbgTypeReportRow &trr = atrr.Push();
    trr.trr_strName = tsr.tsr_strName;
    trr.trr_ctLive = tsr.tsr_ctLive;
    trr.trr_ctArrays = tsr.tsr_ctArrays;
    trr.trr_ctChanges = tsr.tsr_ctChanges;
    trr.trr_slBytes = BytesOfType(tsr.tsr_strName);
    trr.trr_tmChanged = tsr.tsr_tmChanged;
    trr.trr_bMarked = tsr.tsr_bMarked;
  }
}

void dbgSortTypeReport(CStaticStackArray<DbgTypeReportRow> &atrr) {
  // Also keeps the element access below off an empty array.
  if (atrr.Count() < 2) return;
  DbgTypeReportRow *ptrr = &atrr[0];
  std::sort(ptrr, ptrr + atrr.Count(), &ComesFirst);
}

// Appends, so that successive dumps to one name collect in one file.
void dbgDumpMemoryInfo(const CString &strLogFileName, const CString &strDescription) {
  OpenDumpChannel(strLogFileName, "a");
  const MemStatistics ms = memGetStatistics();
  const DOUBLE dFree = DOUBLE(osGetAvailableMemorySafe()) / MEGABYTE;
  const DOUBLE dPeak = DOUBLE(ms.ms_slMaxTotal) / MEGABYTE;
  // Heap growth plus mapped blocks, the same sum whose highest value is the peak: 30 MB grown and
  // 2 MB mapped print as 32.00. It includes free chunks, which the allocated tally leaves out.
  const DOUBLE dUsed = DOUBLE(ms.ms_slSbrkBytes + ms.ms_slMappedBytes) / MEGABYTE;
  const DOUBLE dAlloc = DOUBLE(ms.ms_slAllocated) / MEGABYTE;
  const DOUBLE dExtern = DOUBLE(ms.ms_slExternal) / MEGABYTE;
  conInfo(DUMP_RULE);
  conInfo("%1\n", strDescription);
  conInfo(DUMP_RULE);
  conInfo("Free: %1 MB\n", strFmt(dFree, ".2f"));
  conInfo("Peak: %1 MB\n", strFmt(dPeak, ".2f"));
  conInfo("Used: %1 MB\n", strFmt(dUsed, ".2f"));
  conInfo("Alloc: %1 MB\n", strFmt(dAlloc, ".2f"));
  conInfo("Extern: %1 MB\n", strFmt(dExtern, ".2f"));
  // Added before rounding, so the last digit can differ from the sum of the printed lines: 1.004
  // and 1.004 print as 1.00 each, but their total as 2.01.
  conInfo("Total: %1 MB\n", strFmt(dAlloc + dExtern, ".2f"));
  conInfo("------------------------------\n\n\n");
  conCloseLogFile(DBG_DUMP_CHANNEL);
}

void dbgDumpReferences(void) {
  const CString strFile = ReferencesDumpFile();
  OpenDumpChannel(strFile, "w");

  CStaticStackArray<DbgTypeReportRow> atrr;
  // The negative limit asks for all types. The rows are copies, so sorting and printing go on
  // without the registry mutex.
  dbgCollectTypeReport(atrr, Time::FromSeconds(-1.0f));
  dbgSortTypeReport(atrr);

  CString strRule;
  strRule.Fill(85, '-');
  conInfo("%1 %2 %3 %4 %5\n", strFmt("DataType name", "-34"), strFmt("Age", "12"), strFmt("Refs", "12"),
          strFmt("ArrayRefs", "12"), strFmt("Approx. bytes", "12"));
  conInfo("%1\n", strRule);
  SQUAD ctObjects = 0, ctArrays = 0, slBytes = 0;
  for (INDEX i = 0; i < atrr.Count(); i++) {
    const DbgTypeReportRow &trr = atrr[i];
    conInfo("%1 %2 %3 %4 %5\n", strFmt(trr.trr_strName, "-34"), strFmt(trr.trr_ctChanges, "12"),
            strFmt(trr.trr_ctLive, "12"), strFmt(trr.trr_ctArrays, "12"), strFmt(trr.trr_slBytes, "12"));
    ctObjects += trr.trr_ctLive;
    ctArrays += trr.trr_ctArrays;
    slBytes += trr.trr_slBytes;
  }
  conInfo("%1\n", strRule);
  conInfo("Number of datatypes:        %1\n", atrr.Count());
  conInfo("Number of objects:          %1\n", ctObjects);
  conInfo("Number of arrays:           %1\n", ctArrays);
  conInfo("Memory used by objects:     %1\n", slBytes);
  // The heap's own tally of usable block sizes, read after the rows were collected; it need not
  // equal the sum over the types above.
  conInfo("Memory used by application: %1\n", memGetTallies().mt_slAllocated);
  conCloseLogFile(DBG_DUMP_CHANNEL);
}

BOOL dbgMarkDataType(const CString &strPattern) {
  if (HasBlank(strPattern)) return FALSE;
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  // Types registered since the last call get their records first, so that the pattern can match
  // them. The text receives the matched names and not the pattern, so types registered later are
  // not marked by it.
  RefreshTable();
  MarkMatching(strPattern.Text());
  return TRUE;
}

// Returns TRUE also when no marked type matches. FALSE means a blank in the pattern, a failed
// guard, or a name that the text did not hold.
BOOL dbgUnMarkDataType(const CString &strPattern) {
  if (HasBlank(strPattern)) return FALSE;
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  RefreshTable();
  TypeStatistics &ts = Statistics();
  BOOL bResult = TRUE;
  // No increment here: a removal moves the last index into place i, which must then be tested too.
  // Removing the first of 4, 7, 9 leaves 9, 7 with i still 0.
  for (INDEX i = 0; i < ts.ts_aslMarked.Count();) {
    TypeStatRecord &tsr = ts.ts_atsrRecords[ts.ts_aslMarked[i]];
    if (!strMatchWildcards(tsr.tsr_strName.Text(), strPattern.Text())) {
      i++;
      continue;
    }
    // The list and the flags must agree. On a failure, the types handled before this one stay
    // unmarked.
    if (CODEGUARD_FAILS(tsr.tsr_bMarked)) return FALSE;
    // A name missing from the lasting text is reported, but the type is still
    // unmarked, so that the table and the text agree again.
    if (!strReplaceFirstExact(dbg_strMarkedDataTypes, MarkEntry(tsr.tsr_strName).Text(), "")) bResult = FALSE;
    tsr.tsr_bMarked = FALSE;
    const INDEX iLast = ts.ts_aslMarked.Count() - 1;
    ts.ts_aslMarked[i] = ts.ts_aslMarked[iLast];
    ts.ts_aslMarked.RemoveAt(iLast);
  }
  return bResult;
}

void dbgClearMarkDataTypes(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  TypeStatistics &ts = Statistics();
  // The flags are reached through the index list, so they are reset before it is cleared.
  for (INDEX i = 0; i < ts.ts_aslMarked.Count(); i++) ts.ts_atsrRecords[ts.ts_aslMarked[i]].tsr_bMarked = FALSE;
  ts.ts_aslMarked.Clear();
  // Without this the next rebuild would mark the same types again.
  dbg_strMarkedDataTypes.Clear();
}

void dbgDumpMarkDataTypes(void) {
  const CString strMarks = dbg_strMarkedDataTypes;
  CString strWord;
  for (INDEX iAt = 0;;) {
    const INDEX ctRead = strScanF(strMarks.Text() + iAt, "%1", &strWord);
    // The scan's result is also the step to the next word, so stopping at zero or less keeps the
    // loop from standing still.
    if (ctRead <= 0) break;
    conInfo("%1\n", strWord);
    iAt += ctRead;
  }
}

// Counts the marks of the table as last updated, without a refresh; names in the text that no
// rebuild has applied yet are not included.
INDEX dbgGetMarkedDataTypeCount(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return Statistics().ts_aslMarked.Count();
}

MD_DECLARATIONS(Core) {
  // The text is declared, and the table is not, because RebuildTable can derive the marks from it.
  MD_VARIABLE(CString, dbg_strMarkedDataTypes, 0)
  MD_VARIABLE(BOOL, dbg_bShowFreeMemory, 0)
  MD_VARIABLE(BOOL, dbg_bShowMemConsumption, 0)
  MD_VARIABLE(BOOL, dbg_bShowReferences, 0)
}
