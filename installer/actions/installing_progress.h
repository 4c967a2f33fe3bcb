#pragma once
// The installing page's side of an action's progress report.

#include "core/types.h"

// Shows the running action's fraction (weighed by its length) on the current
// installing page; FALSE when the installation was cancelled or no
// installing page is current.
BOOL insReportInstallingProgress(FLOAT fActionLength, FLOAT fFraction);
