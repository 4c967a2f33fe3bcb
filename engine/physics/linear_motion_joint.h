#pragma once
// A linear motion joint: moves the source body along a world direction at a
// wanted speed, with separate limits for the accelerating and the braking
// force, and holds it sideways (and, with a third row, vertically) within the
// braking force. Its rows act on linear velocities only.

#include "engine/physics/joint.h"

class CLinearMotionJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
};

class CLinearMotionJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  // The source's position relative to the destination in the source's axes
  // (or in the world), as SetPositions found it; the rows do not read it.
  Vector3f jo_vOffset = {0, 0, 0};
  Vector3f jo_vDirectionAxis = {0, 0, 0};  // world directions
  Vector3f jo_vSideAxis = {0, 0, 0};
  Vector3f jo_vUpAxis = {0, 0, 0};
  // The limit of the braking force. Stored as "jo_fBreakForce", the name the
  // base's breaking force also has; the two are different things.
  FLOAT jo_fBrakingForce = 0.0f;
  FLOAT jo_fAccelForce = 0.0f;
  FLOAT jo_fVelocity = 0.0f;  // wanted speed along the direction
  INDEX jo_im = 2;            // rows: 2, or 3 with the vertical row

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  // The rows reserved and the rows written: 3 when jo_im asks for the
  // vertical row, else 2, whatever jo_im was set to.
  INDEX GetRowCount(void) const { return jo_im == 3 ? 3 : 2; }
  INDEX GetMaxEquations(void) override { return GetRowCount(); }
  // 2 and 3 are the counts a joint may be given, by a file or at run time.
  static BOOL IsValidRowCount(INDEX ctRows) { return ctRows == 2 || ctRows == 3; }
  // FALSE, with jo_im unchanged, for any other count.
  BOOL SetRowCount(INDEX ctRows);
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
};
