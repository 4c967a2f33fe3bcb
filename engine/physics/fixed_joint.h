#pragma once
// A fixed joint: the destination body (or the world) welded to the source
// body, all six relative degrees of freedom removed.

#include "engine/physics/joint.h"

class CFixedJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
};

class CFixedJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  UWORD jo_uwActiveEquation = 0;  // bits 0-2 anchor rows, 3-5 orientation rows
  FLOAT jo_afSolution[6] = {};

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 6; }
  INDEX GetBilateralEquations(void) override { return 6; }
  INDEX BuildEquations(CJointEquations &je) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;
};
