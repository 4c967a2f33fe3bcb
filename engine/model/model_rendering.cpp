#include "engine/model/model_rendering.h"

namespace {
FLOAT mdl_fFadeLength = -1.0f;
FLOAT mdl_fCullDistance = -1.0f;
FLOAT mdl_fFadeDistance = -1.0f;
}  // namespace

// Neutral until model rendering exists.
void RenderModel(CModelInstance *, const Matrix34f &, FLOAT, BOOL) {}

void mdlSetFadeLength(FLOAT fLength) { mdl_fFadeLength = fLength; }
void mdlSetCullDistance(FLOAT fDistance) { mdl_fCullDistance = fDistance; }
void mdlSetFadeDistance(FLOAT fDistance) { mdl_fFadeDistance = fDistance; }
FLOAT mdlGetFadeLength(void) { return mdl_fFadeLength; }
FLOAT mdlGetCullDistance(void) { return mdl_fCullDistance; }
FLOAT mdlGetFadeDistance(void) { return mdl_fFadeDistance; }

// Neutral until model ray tests exist.
BOOL mdlCheckRayOnModel(CModelInstance *, const Matrix34f &, BOOL) { return FALSE; }
