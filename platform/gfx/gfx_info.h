#pragma once
// The graphics information reports: the API in use with its capabilities
// and settings, and the memory of the API's texture objects.

#include "core/types.h"

// Set around graphics start-up's own call: the brief form.
extern BOOL gfx_bBriefInfo;
// Read only by these reports here (the hardware back ends use them too).
extern FLOAT gfx_fSubPixelPrecision;
extern BOOL gfx_bNoStaticGeometry;
extern BOOL d3d_bForcePixelProgramPartialPrecision;
extern BOOL ogl_bForcePixelProgramPartialPrecision;

void gfxInfo(void);
void texInfo(void);
