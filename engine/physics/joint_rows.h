#pragma once
// What the joint kinds share: the stabilisation factor, the three anchor
// rows that hold a point of the source body on a point of the destination
// body (or the world), the Y axis of a rotation, and the warm-start store
// that pairs the n-th set row bit with the n-th row of a joint.

#include "core/math/quaternion.h"
#include "core/types.h"

class CBody;
class CFloatVector;
class CJointEquations;

// The console variables of the anchor and contact rows.
extern FLOAT phy_fGlobalSp;
extern FLOAT phy_fBallCsp;

// k = phy_fGlobalSp / h.
FLOAT phyStabilisation(const CJointEquations &je);
// The softness 1 / (h c + k) and the spring factor c / (h c + k) of a row
// that a spring of constant c and a damper of constant k hold over a step h.
// Without spring and damper (both 0, as a template may say) there is no
// finite softness: the row is then rigid, without softness, and with no
// spring to pull it anywhere it holds the bodies as they are.
void phySpringRow(FLOAT h, FLOAT c, FLOAT k, FLOAT &fCfm, FLOAT &fSpring);
// Column 1 of the rotation: the frame's Y axis.
Vector3f phyYAxis(const Quaternion4f &q);

// Rows iRow .. iRow+2 holding the anchor points together, with the
// stabilised position error as their right side. With bWriteSoftness the
// rows get phy_fBallCsp as their relative softness. Returns the error itself:
// destination anchor minus source anchor, in the world.
Vector3f phyWriteAnchorRows(CJointEquations &je, INDEX iRow, const CBody *pboSrc, const CBody *pboDst,
                            const QuatVect &qvInSrc, const QuatVect &qvInDst, BOOL bWriteSoftness);

// Rows iRow .. iRow+2 on the relative angular velocity about the world axes
// (identity for the source, minus the identity for the destination when there
// is one), with right sides vC and bounds [fLo, fHi].
void phyWriteAngularRows(CJointEquations &je, INDEX iRow, const CBody *pboDst, const Vector3f &vC, FLOAT fLo,
                         FLOAT fHi);

// q at unit length; the identity when its length is 0.
Quaternion4f phyNormalisedOrIdentity(const Quaternion4f &q);
// q at unit length, the short way round: its vector part negated when w < 0.
Quaternion4f phyShortRotation(const Quaternion4f &q);

// What an orientation servo turns by: the vector part of the short rotation
// from the bodies' relative orientation conj(qA) qB to the wanted one.
Vector3f phyServoError(const Quaternion4f &qA, const Quaternion4f &qB, const Quaternion4f &qWanted);
// The angle still to turn: 2 asin |error|.
FLOAT phyServoAngle(const Vector3f &vError);
// The angular velocity turning along the error at a speed (zero when the
// error is too small to give a direction).
Vector3f phyServoVelocity(const Vector3f &vError, FLOAT fSpeed);

// Bits 0 .. ctBits-1 in order: a set bit puts its kept value at the next row.
void phyLoadSolution(const FLOAT *afSolution, UWORD uwActive, INDEX ctBits, CFloatVector &vLambda, INDEX iFirstRow);
// The reverse: a set bit keeps the next row's value, a clear bit keeps 0, and
// the bits are cleared.
void phyStoreSolution(FLOAT *afSolution, UWORD &uwActive, INDEX ctBits, const CFloatVector &vLambda, INDEX iFirstRow);
