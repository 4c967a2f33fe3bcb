// The memory tracker, the memory profiler and the reference-count tracker are
// not part of this build. Their console functions and settings stay
// registered, so that scripts and configuration files that use them still run;
// each function only says that its tracker is missing.

#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory_report.h"
#include "core/meta/types/declare.h"

CString mmt_strTrackString;
BOOL mmt_bSortOnlyBySize = FALSE;
SLONG mmt_slMinBlockSize = 0;
SLONG mmp_slMinBlockSize = 0;
SLONG mmp_bIgnoreBlocksWithDesc = 0;
CString mmp_strAcceptedDescs;
CString mmp_strIgnoredDescs;
CString mmp_strAcceptedTypes;

namespace {
void ReportNoMemoryTracker(void) {
  conInfo(strTranslate("ZODUMemoryTracker.Disabled=Memory tracking is not enabled.\n"));
}
void ReportNoMemoryProfiler(void) { conError("Memory profiler isn't enabled.\n"); }
}  // namespace

void mmtDumpDescriptions(void) { ReportNoMemoryTracker(); }
void mmtDumpStackTrace(void) { ReportNoMemoryTracker(); }
void mmtDumpDataType(void) { ReportNoMemoryTracker(); }
void mmtSetTraceBeginAge(void) { ReportNoMemoryTracker(); }
void mmtSetTraceEndAge(void) { ReportNoMemoryTracker(); }
void mmtSetSpecificTraceBeginAge(INDEX) { ReportNoMemoryTracker(); }
void mmtSetSpecificTraceEndAge(INDEX) { ReportNoMemoryTracker(); }

INDEX mmtGetAllocationAge(void) {
  ReportNoMemoryTracker();
  return 0;
}

void mmpSetBeginTraceAge(void) { ReportNoMemoryProfiler(); }
void mmpSetEndTraceAge(void) { ReportNoMemoryProfiler(); }
void mmpDumpDescriptors(void) { ReportNoMemoryProfiler(); }
void mmpDumpStackTrace(void) { ReportNoMemoryProfiler(); }
void mmpDumpTracedDataTypes(void) { ReportNoMemoryProfiler(); }

void resDumpRefHolderStack(void) { conError("Reference count tracker isn't enabled.\n"); }

MD_DECLARATIONS(Core) {
  MD_VARIABLE(BOOL, mmt_bTrackStrings, 0)
  MD_VARIABLE(CString, mmt_strTrackString, 0)
  MD_VARIABLE(BOOL, mmt_bSortOnlyBySize, 0)
  MD_VARIABLE(SLONG, mmt_slMinBlockSize, 0)
  MD_VARIABLE(SLONG, mmp_slMinBlockSize, 0)
  MD_VARIABLE(SLONG, mmp_bIgnoreBlocksWithDesc, 0)
  MD_VARIABLE(CString, mmp_strAcceptedDescs, 0)
  MD_VARIABLE(CString, mmp_strIgnoredDescs, 0)
  MD_VARIABLE(CString, mmp_strAcceptedTypes, 0)
}
