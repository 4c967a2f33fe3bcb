#pragma once
// The desktop's colour depth, resolution, virtual screen and monitors, as
// graphics start-up logs them once per process.

void gfxLogDesktopSettings(void);
