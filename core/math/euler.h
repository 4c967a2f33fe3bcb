#pragma once
// Euler angles are a Vector3f (heading, pitch, banking) in radians. They
// describe R = R_Y(heading)·R_X(pitch)·R_Z(banking) with right-handed rotations
// about the coordinate axes, and likewise q = q_Y·q_X·q_Z for quaternions.

#include "core/math/matrix.h"
#include "core/math/quaternion.h"

Matrix33f mthEulerToMatrix(const Vector3f &vAngles);
Quaternion4f mthEulerToQuat(const Vector3f &vAngles);
// The angles of a unit quaternion. Near pitch ±90° heading and banking cannot
// be told apart; all of the turn is then given to the heading.
Vector3f mthQuatToEuler(const Quaternion4f &q);
