#pragma once
// Per-object lighting: every light that reaches the object being drawn is
// reduced to one dominant directional light (for its shadow and its main
// shading) and an irradiance term in second-order spherical harmonics, nine
// coefficients of four FLOATs (red, green, blue, unused) for the basis
// 1, x, y, z, xz, yz, xy, 3z^2 - 1, x^2 - y^2.

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/types.h"

class CTexture;

constexpr INDEX REN_SH_FLOATS = 36;

// Weights of the basis functions.
constexpr FLOAT REN_SH_K0 = 0.23529445f;
constexpr FLOAT REN_SH_K1 = 0.47058919f;
constexpr FLOAT REN_SH_K2 = 0.88235235f;
constexpr FLOAT REN_SH_K3 = 0.07352961f;
constexpr FLOAT REN_SH_K4 = 0.22058809f;

// The object being lit: its placement (object to world) and local box.
void renSetLightingObject(const Matrix34f &mPlacement, const Box3f &box);
void renGetLightingObject(Matrix34f &mPlacement, Box3f &box);

// Lights add themselves to the object. Directions of directional lights are
// the way the light travels, in world space; dark lights multiply.
void renAddDirectionalLight(COLOR col, COLOR colAmbient, const Vector3f &vDirection, BOOL bDark);
// Limited to an influence box in the light's frame; FALSE when the object
// lies out of its reach.
BOOL renAddBoxedDirectionalLight(COLOR col, COLOR colAmbient, const Vector3f &vDirection,
                                 const Vector3f &vLightPosition, const Box3f &boxInfluence, BOOL bDark);
// FALSE when the object's box centre lies beyond the fall-off.
BOOL renAddPointLight(COLOR col, COLOR colAmbient, const Vector3f &vPosition, FLOAT fHotSpot, FLOAT fFallOff,
                      BOOL bDark);
// Angles in radians; an inner angle of 2 pi is a point light.
BOOL renAddSpotLight(COLOR col, COLOR colAmbient, const Vector3f &vPosition, const Vector3f &vAxis, FLOAT fHotSpot,
                     FLOAT fFallOff, FLOAT fInnerAngle, FLOAT fOuterAngle, BOOL bDark);
void renAddAmbient(COLOR col, BOOL bDark);
// Adds baked harmonics (36 FLOATs).
void renAddObjectSH(const FLOAT *pfSH);

// Lets the light-collection hook gather the object's lights (without one,
// the default light alone) and computes the dominant light and harmonics.
void renGatherObjectLights(void);
// Fills the light list and the accumulators for the current object; when it
// also sets the dominant light, gathering leaves its results as they are.
extern void (*ren_pfCollectObjectLights)(void);
// Empties the light list, the ambient, the baked accumulator and the
// dominant light: where a collection hook starts.
void renClearObjectLights(void);
// The dominant light of the last gathering, its direction pointing towards
// the light in the object's frame.
COLOR renGetDominantLight(Vector3f &vDirection);
// Without the dominant light, or with all lights.
void renGetObjectSH(FLOAT *pfSH, BOOL bWithoutDominant);

// Operations on the result harmonics.
void renClearSH(void);
void renCopySH(FLOAT *pfSH);
void renAddColorToSH(COLOR col, BOOL bMultiply);
void renAddSH(const FLOAT *pfSH);
void renAddLightToSH(COLOR col, const Vector3f &vDirection, BOOL bDark);
void renRemoveLightFromSH(COLOR col, const Vector3f &vDirection);
// Projects a cube texture's light onto the result harmonics; anything but a
// cube texture is refused.
void renProjectCubeToSH(CTexture *ptex, FLOAT fScale);
