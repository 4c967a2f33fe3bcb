#pragma once
// A manipulator: drags the source body's joint frame towards the
// destination's (a body held by a grabbing hand) with limited speed and
// limited force, so it gives way to larger forces. Three rows pull the
// anchors together and, unless the torque limit is 0, three turn the frames
// into line.

#include "engine/physics/joint.h"

class CManipulatorJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fMaxLinVel = 10.0f;
  FLOAT jt_fMaxAngVel = 6.2831855f;
  FLOAT jt_fMaxForce = PHY_PLUS_INFINITY;
  FLOAT jt_fMaxTorque = PHY_PLUS_INFINITY;

  CJoint *CreateJoint(void) override;
};

class CManipulatorJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  FLOAT jo_fMaxLinVel = 0.0f;
  FLOAT jo_fMaxAngVel = 0.0f;
  FLOAT jo_fMaxForce = 0.0f;
  FLOAT jo_fMaxTorque = 0.0f;  // about 0: the rotation is left free

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 6; }
  INDEX GetBilateralEquations(void) override { return 6; }
  INDEX BuildEquations(CJointEquations &je) override;
};
