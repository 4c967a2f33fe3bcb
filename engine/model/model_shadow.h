#pragma once
// Dynamic shadows of models, drawn right after the model: a blob laid on the
// ground found straight below it, the blob texture projected straight down,
// or the model's own silhouette seen from the dominant light, projected onto
// the solid model geometry nearby. Which one follows
// ren_iDynamicShadowQuality (1, 2, 3 and above).

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/types.h"

class CModelInstance;

extern FLOAT shd_fClipOffset;   // shifts where the projection is cut off near the caster; 0..1
extern BOOL shd_bShowPolys;     // receivers drawn plain instead of shadowed
extern BOOL shd_bShowLightbox;  // the shadow volume drawn as a box
extern BOOL shd_bShowTexture;   // the shadow image drawn on the screen

// The shadow programs, as handed to the graphics layer.
extern const char *const shd_strVertexProgram;
extern const char *const shd_strPixelProgram;

// Draws the instance's shadow; the model renderer calls it with the
// (mirrored) placement while the precache tables hold the instance.
void RenderModelShadow(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance);
// A round spot on the ground below the box under the placement.
void shdRenderBlobShadow(const Box3f &box, COLOR col, const Matrix34f &mPlacement);
// Projects the shadow image (or the blob texture) through the light box of
// the light frame onto the receivers that RenderModelShadow found.
void shdRenderProjectedShadow(const Box3f &boxLight, const Matrix34f &mLight, const Matrix44f &mProjection, COLOR col);

// Start and stop of the shadow service: the programs, and the image.
void shdCreatePrograms(void);
void shdReleasePrograms(void);
// Program-table handles of the shadow programs; 0 when there are none.
INDEX shdGetVertexProgram(void);
INDEX shdGetPixelProgram(void);
