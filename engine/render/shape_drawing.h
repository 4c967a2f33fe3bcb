#pragma once
// Immediate drawing of simple 3D shapes in the current model space: physics
// primitives, joints, debug and visibility boxes, sectors and pie slices.
// Curved shapes are centred on the origin around the y axis and shaded by a
// fixed light from one side; every curved shape and the shape box leave
// back-face culling on.

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/primitive.h"
#include "core/math/vector.h"
#include "core/types.h"

void gfuDrawPrimitive(const CPrimitiveDesc &pd, COLOR col, BOOL bTwoSided);
// Full sizes.
void gfuDrawShapeBox(COLOR col, FLOAT fSizeX, FLOAT fSizeY, FLOAT fSizeZ, BOOL bTwoSided);
void gfuDrawEllipsoid(FLOAT fRadiusX, FLOAT fRadiusY, FLOAT fRadiusZ, COLOR col, BOOL bTwoSided);
void gfuDrawCylinder(COLOR col, FLOAT fRadius, FLOAT fHeight, BOOL bTwoSided);
void gfuDrawCone(FLOAT fRadius, FLOAT fHeight, COLOR col, BOOL bTwoSided);
void gfuDrawCapsule(FLOAT fRadius, FLOAT fLength, COLOR col, BOOL bTwoSided);
// A colour of 0 leaves out the faces or the edges.
void gfuDrawAlignedBox(const Box3f &box, COLOR colFill, COLOR colEdges);
// The library's unit cube scaled to the box, placed; the placement times the
// box's scale and centre becomes the model matrix. Colour 0 keeps the
// current colour.
void gfuDrawSolidBox(const Matrix34f &mPlacement, const Box3f &box, COLOR col);
// Arcs from the start to the end angle in 32 steps, point(a) = centre +
// fRadiusU cos a U - fRadiusV sin a V; an end below the start draws white.
void gfuDrawSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU, FLOAT fRadiusV,
                   FLOAT fStart, FLOAT fEnd, COLOR col);
void gfuFillSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU, FLOAT fRadiusV,
                   FLOAT fStart, FLOAT fEnd, COLOR col);
// The arc moved by fOffset along U x V; the radius lines start at the
// undisplaced centre.
void gfuDrawOffsetSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU,
                         FLOAT fRadiusV, FLOAT fOffset, FLOAT fStart, FLOAT fEnd, COLOR col);
void gfuFillOffsetSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU,
                         FLOAT fRadiusV, FLOAT fOffset, FLOAT fStart, FLOAT fEnd, COLOR col);
void gfuDrawRectangle(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fSizeU, FLOAT fSizeV,
                      COLOR col);
void gfuFillRectangle(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fSizeU, FLOAT fSizeV,
                      COLOR col);
// An annular sector extruded along V x U, point(a, r) = centre + r (sin a U -
// cos a V); angles in radians.
void gfuDrawPieSlice(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fInnerRadius,
                     FLOAT fOuterRadius, FLOAT fStart, FLOAT fEnd, FLOAT fHeight, COLOR col);
