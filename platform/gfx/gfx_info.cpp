#include "platform/gfx/gfx_info.h"

BOOL gfx_bBriefInfo = FALSE;

// Neutral until the graphics diagnostics exist.
void gfxInfo(void) {}
