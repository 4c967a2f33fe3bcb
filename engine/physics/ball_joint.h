#pragma once
// A ball joint: a point of the source body held on a point of the
// destination body (or the world), the three rotations free.

#include "engine/physics/joint.h"

class CBallJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
  Box3f GetGizmoBox(void) override;
};

class CBallJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // only the position is used
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  FLOAT jo_afSolution[3] = {};
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 3; }
  INDEX GetBilateralEquations(void) override { return 3; }
  INDEX BuildEquations(CJointEquations &je) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;
};
