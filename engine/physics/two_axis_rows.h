#pragma once
// What joints turning about two axes share (a wheel's steering and drive, a
// turret's heading and pitch): the anchor rows, the row keeping the two axes
// at right angles, the two angles, and the gizmo of the two ranges.

#include "core/color/color.h"
#include "core/math/quaternion.h"
#include "core/types.h"

class CBody;
class CJointEquations;

struct TwoAxisState {
  Vector3f tas_vAxisH;  // world Y axis of the destination joint frame
  Vector3f tas_vAxisP;  // world X axis of the source joint frame
  FLOAT tas_fAngleH;    // both in [0, 2 pi)
  FLOAT tas_fAngleP;
};

// The two axes and angles of the world joint frames: heading about the
// destination frame's Y axis, pitch about the source frame's X axis.
TwoAxisState phyTwoAxisAngles(const Matrix33f &mFrameS, const Matrix33f &mFrameD);

// Rows je_iFirstRow .. +3: three anchor rows and the axis row, all with the
// right sides scaled by kA; the anchor rows' errors come back in vError.
TwoAxisState phyWriteTwoAxisRows(CJointEquations &je, const CBody *pboSrc, const CBody *pboDst, const QuatVect &qvInSrc,
                                 const QuatVect &qvInDst, FLOAT kA, BOOL bWriteSoftness, Vector3f &vError);

// A small sphere, the two axis plates, and the ranges about both axes (the
// pitch range drawn again at the two heading limits); radians.
void phyDrawTwoAxisGizmo(const QuatVect &qvPlacement, COLOR col, FLOAT fLoH, FLOAT fHiH, FLOAT fLoP, FLOAT fHiP);
