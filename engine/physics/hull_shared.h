#pragma once
// What the hull kinds share: the primitive ray test and the debug colours.

#include "core/color/color.h"
#include "core/math/primitive.h"
#include "core/math/quaternion.h"
#include "core/types.h"

class CHull;

// The current ray query against the primitive at the placement, grown by the
// thickness when it is positive; a hit takes the primitive's surface normal.
BOOL phyCheckRayOnPrimitive(const QuatVect &qvPlacement, const CPrimitiveDesc &pd, FLOAT fThickness);
// The colour of a hull by the state of its body (or of itself without one),
// with the alpha of the kind; clears the one-shot flags it shows.
COLOR phyHullDebugColour(CHull *phu, COLOR colAlpha);
