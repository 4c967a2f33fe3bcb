#pragma once
// Drawing a model instance, and the per-render overrides the renderer sets
// around it.

#include "core/math/matrix.h"
#include "core/types.h"

class CModelInstance;

// 0: RenderModel draws (and precaches) nothing.
extern BOOL mdl_bAllowRendering;

// Draws the instance with all its children, then its dynamic shadow when
// asked, with the current shaders (the override shader when one is set).
void RenderModel(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance, BOOL bDynamicShadow);
// Draws what the precache tables hold.
void mdlRenderPrecachedModels(void);
// Draws every precached bone as a placement marker of its length.
void mdlRenderSkeletons(void);
// Overrides for the next render, -1 when not set: the fade length and cull
// distance (already divided by the instance's largest stretch), and the
// view distance the renderer draws the model at.
void mdlSetFadeLength(FLOAT fLength);
void mdlSetCullDistance(FLOAT fDistance);
void mdlSetFadeDistance(FLOAT fDistance);
FLOAT mdlGetFadeLength(void);
FLOAT mdlGetCullDistance(void);
FLOAT mdlGetFadeDistance(void);
