#pragma once
// Projection matrices and the planes of their view frustum. Parameters come in
// the order left, right, top, bottom, near, far: top maps to y = +1 and bottom
// to y = −1; the depth −near maps to −1 and −far to +1.

#include "core/math/matrix.h"
#include "core/math/plane.h"

Matrix44f mthOrthoProjection(FLOAT fLeft, FLOAT fRight, FLOAT fTop, FLOAT fBottom, FLOAT fNear, FLOAT fFar);
// A perspective projection of the frustum given at the near plane.
Matrix44f mthFrustumProjection(FLOAT fLeft, FLOAT fRight, FLOAT fTop, FLOAT fBottom, FLOAT fNear, FLOAT fFar);
// m with its depth row replaced so that −near maps to −1 and −far to +1 for
// m's own projective row (perspective or orthographic alike).
Matrix44f mthSetProjectionDepthRange(const Matrix44f &m, FLOAT fNear, FLOAT fFar);

// The frustum's planes, normalised; the inside is in front of every one.
Plane4f mthFrustumNearPlane(const Matrix44f &m);
Plane4f mthFrustumFarPlane(const Matrix44f &m);
Plane4f mthFrustumLeftPlane(const Matrix44f &m);
Plane4f mthFrustumRightPlane(const Matrix44f &m);
Plane4f mthFrustumTopPlane(const Matrix44f &m);
Plane4f mthFrustumBottomPlane(const Matrix44f &m);

// Distances of the near and far planes from the eye.
FLOAT mthGetNearDistance(const Matrix44f &m);
FLOAT mthGetFarDistance(const Matrix44f &m);
