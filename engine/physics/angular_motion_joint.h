#pragma once
// A torque-limited angular velocity motor: drives the source body's angular
// velocity relative to the destination (or the world) towards a speed about
// a world axis, with at most a torque on each world axis; translations free.
// Set at run time by its users; keeps no warm-start state.

#include "engine/physics/joint.h"

class CAngularMotionJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
};

class CAngularMotionJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // kept, not used by the rows
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  FLOAT jo_fAngVelocity = 0.0f;      // radians per second
  FLOAT jo_fTorque = 0.0f;           // per row
  Vector3f jo_vRotAxis = {1, 0, 0};  // normalised when used

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 3; }
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
};
