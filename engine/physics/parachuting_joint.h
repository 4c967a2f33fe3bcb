#pragma once
// A parachute: a one-sided drag on the source body along one of its own
// axes, growing with the square of its speed. One row against the world.

#include "engine/physics/joint.h"

class CParachutingJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fParachuteCoefficient = 13.3f;

  CJoint *CreateJoint(void) override;
};

class CParachutingJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // its Y axis is the drag axis
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  FLOAT jo_fParachuteCoefficient = 0.0f;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 1; }
  INDEX GetBilateralEquations(void) override { return 1; }
  INDEX BuildEquations(CJointEquations &je) override;
  void SetTargetOrientation(const Quaternion4f &) override {}
  void KeepAwake(void) override {}
  void StoreSolution(const CFloatVector &, INDEX) override {}
  void LoadSolution(CFloatVector &, INDEX) override {}
};
