#include "installer/installing_progress.h"

// Neutral until the installing page exists.
BOOL insReportInstallingProgress(FLOAT, FLOAT) { return FALSE; }
