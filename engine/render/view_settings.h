#pragma once
// Console switches of the renderer's views and effects.

#include "core/types.h"

// Whether fog is drawn at all.
extern BOOL efx_bFog;
