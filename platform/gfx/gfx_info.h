#pragma once
// The graphics information report.

#include "core/types.h"

// Set around graphics start-up's own call: the brief form.
extern BOOL gfx_bBriefInfo;
void gfxInfo(void);
