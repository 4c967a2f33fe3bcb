#pragma once
// A balance joint: an orientation servo without anchor. It keeps the
// destination (or, without one, the source against the world) at a wanted
// orientation relative to the source with a limited torque; translations
// stay free.

#include "engine/physics/joint.h"

class CBalanceJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fMotorForce = 10000.0f;
  FLOAT jt_fMotorVelocity = 1000.0f;  // the speed cap is twice this

  CJoint *CreateJoint(void) override;
};

class CBalanceJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // kept, not used by the rows
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  Vector3f jo_vOffset = {0, 0, 0};  // kept, not used by the rows
  // The wanted orientation of the destination relative to the source.
  Quaternion4f jo_qDesiredDstInSrc = MTH_IDENTITYQUAT;
  FLOAT jo_fMotorForce = 0.0f;  // rows only above 0
  FLOAT jo_fMotorVelocity = 0.0f;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 3; }
  INDEX GetBilateralEquations(void) override { return 3; }
  INDEX BuildEquations(CJointEquations &je) override;
  void SetTargetOrientation(const Quaternion4f &q) override;
};
