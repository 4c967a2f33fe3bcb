#include "core/files/file_settings.h"

BOOL fil_bPreferZips = FALSE;
INDEX fil_iReportStats = 0;
BOOL fil_bReportFileOpen = FALSE;
SLONG fil_iWriteCacheSize = 32;
INDEX fil_iReadFailRange = -1;
INDEX md_bAllowRawLoading = 1;

BOOL (*fil_pfIsCoreOptionSet)(const CHAR *strOption) = nullptr;
CString (*fil_pfGetLocaleFolder)(void) = nullptr;

BOOL filIsCoreOptionSet(const CHAR *strOption) {
  return fil_pfIsCoreOptionSet != nullptr && fil_pfIsCoreOptionSet(strOption);
}

CString filGetLocaleFolder(void) {
  return fil_pfGetLocaleFolder != nullptr ? fil_pfGetLocaleFolder() : CString();
}
