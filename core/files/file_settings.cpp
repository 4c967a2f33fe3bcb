/*
 * Holds the file system's settings with their start values, registers five as console variables
 * and passes core option questions on to corIsOptionSet.
 */
#include "core/files/file_settings.h"
#include "core/meta/types/declare.h"
#include "core/modules/core_options.h"

BOOL fil_bPreferZips = FALSE;
INDEX fil_iReportStats = 0;
BOOL fil_bReportFileOpen = FALSE;
// CFileStreamWin32::Open clamps this to 0 ... 64 before it sizes a write cache.
SLONG fil_iWriteCacheSize = 32;
INDEX fil_iReadFailRange = -1;
INDEX md_bAllowRawLoading = 1;

BOOL filIsCoreOptionSet(const CHAR *strOption) { return corIsOptionSet(strOption); }

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) {
  MD_VARIABLE(BOOL, fil_bPreferZips, MGF_COMPLETION)
  MD_VARIABLE(INDEX, fil_iReportStats, MGF_COMPLETION)
  MD_VARIABLE(BOOL, fil_bReportFileOpen, MGF_COMPLETION)
  MD_VARIABLE(SLONG, fil_iWriteCacheSize, MGF_COMPLETION)
  MD_VARIABLE(INDEX, fil_iReadFailRange, MGF_COMPLETION)
}
