/*
 * Reads the values of a metadata file through its current reader, and measures a load's time and
 * bytes. References are stored as integers that the loader's tables turn into objects, types or
 * identifiers, so the tables must be sized and filled first. Statistics are a snapshot of global
 * counters taken at the start and subtracted when described, so bytes that nested reads add in
 * between count too.
 */
#include "core/errors/exception.h"
#include "core/files/file_buffer_pool.h"
#include "core/files/file_settings.h"
#include "core/files/stream.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/time/timer.h"

BOOL md_bLoadMiscasedTypes = FALSE;
BOOL md_bReportReadStats = FALSE;
// 0 reports nothing, above 0 traces the total of a read, and 2 also logs each unused object with
// its type.
INDEX md_iReportUnusedObjects = 0;
BOOL md_bPrecaching = TRUE;

// clang-format off
MD_DECLARATIONS(Core) {
  MD_VARIABLE(BOOL, md_bAllowRawLoading, MGF_COMPLETION)
  MD_VARIABLE(BOOL, md_bLoadMiscasedTypes, MGF_COMPLETION)
  MD_VARIABLE(BOOL, md_bReportReadStats, MGF_COMPLETION)
  MD_VARIABLE(INDEX, md_iReportUnusedObjects, MGF_COMPLETION)
  MD_VARIABLE(BOOL, md_bPrecaching, MGF_COMPLETION)
}  // clang-format on

void mdFailNoCurrentMetaReader(void) { throw QuorvelEngine::CSimpleException("No metadata file is being read."); }

// An index of -1 is a null reference and gives an empty pair. Marking the object used keeps
// mdEndLoaderTables from posting it for deletion.
CMetaPointer mdReadObjectReference(const char *strLabel) {
  const SLONG slIndex = mdReadInteger(strLabel);
  const CMetaPointer mp = mdGetLoaderObject(slIndex);
  mdMarkLoaderObjectUsed(slIndex);
  return mp;
}

// Gives null when the entry is an external type that the program does not know.
CDataType *mdReadTypeReference(const char *strLabel) { return mdGetLoaderType(mdReadInteger(strLabel)); }

void mdReadRawBytes(const char *strLabel, void *pvBuffer, SLONG ctBytes) {
  mdGetCurrentMetaReader().ReadRaw(strLabel, pvBuffer, ctBytes);
}

IDENT mdReadIdentifier(const char *strLabel) { return mdGetLoaderIdent(mdReadInteger(strLabel)); }

CString mdReadStringValue(const char *strLabel) {
  CString str;
  mdGetCurrentMetaReader().ReadString(strLabel, str);
  return str;
}

void mdSkipInteger(const char *strLabel) { mdGetCurrentMetaReader().TakeInt(strLabel); }

CMetaLoadStatistics mdStartLoadStatistics(void) {
  CMetaLoadStatistics mls;
  mls.mls_slStreamBytes = filBytesRead.load(std::memory_order_relaxed);
  mls.mls_slDiskBytes = filDiskBytesRead.load(std::memory_order_relaxed);
  mls.mls_tmStart = timGetCurrentTime();
  return mls;
}

Time mdGetLoadStatisticsElapsed(const CMetaLoadStatistics &mls) {
  return timSubTime(timGetCurrentTime(), mls.mls_tmStart);
}

namespace {
struct Figures {
  DOUBLE f_dSeconds;
  DOUBLE f_dStreamMB;
  DOUBLE f_dDiskMB;
};

Figures Measure(const CMetaLoadStatistics &mls) {
  const SQUAD llElapsed = mdGetLoadStatisticsElapsed(mls).value;
  // The counters wrap around; their differences do not.
  const ULONG ulStream = ULONG(filBytesRead.load(std::memory_order_relaxed)) - ULONG(mls.mls_slStreamBytes);
  const ULONG ulDisk = ULONG(filDiskBytesRead.load(std::memory_order_relaxed)) - ULONG(mls.mls_slDiskBytes);
  // Time is fixed-point with 32 fraction bits: a value of 6442450944 is 1.5 seconds.
  return Figures{DOUBLE(llElapsed) / 4294967296.0, DOUBLE(ulStream) / 1048576.0, DOUBLE(ulDisk) / 1048576.0};
}

// Gives zero when no time has passed, which avoids a division by zero. The disk speed is also
// taken over the whole elapsed time, not just the time spent on the disk.
DOUBLE Rate(DOUBLE dMB, DOUBLE dSeconds) { return dSeconds > 0 ? dMB / dSeconds : 0.0; }
}  // namespace

CString mdDescribeReadStatistics(const CMetaLoadStatistics &mls) {
  const Figures f = Measure(mls);
  return strPrintF("%1 seconds, %2MB, %3MB/s (%4MB/s disk speed)", strFmt(f.f_dSeconds, ".2f"),
                   strFmt(f.f_dStreamMB, ".1f"), strFmt(Rate(f.f_dStreamMB, f.f_dSeconds), ".1f"),
                   strFmt(Rate(f.f_dDiskMB, f.f_dSeconds), ".1f"));
}

CString mdDescribeLoadStatistics(const CMetaLoadStatistics &mls) {
  const Figures f = Measure(mls);
  return strPrintF("%1 seconds, %2MB effective, %3MB disk, %4MB/s effective, %5MB/s disk speed",
                   strFmt(f.f_dSeconds, ".2f"), strFmt(f.f_dStreamMB, ".1f"), strFmt(f.f_dDiskMB, ".1f"),
                   strFmt(Rate(f.f_dStreamMB, f.f_dSeconds), ".1f"), strFmt(Rate(f.f_dDiskMB, f.f_dSeconds), ".1f"));
}
