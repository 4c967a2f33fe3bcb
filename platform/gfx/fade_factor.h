#pragma once
// The global opacity that the next draws fade by: the model renderer sets
// it per mesh while a mesh fades out towards its cull distance, and back to
// 1 after each model.

#include "core/types.h"

// Clamped to 0..1.
void gfxSetFadeFactor(FLOAT fFactor);
FLOAT gfxGetFadeFactor(void);
