#pragma once
// A slider: the bodies keep their relative rotation and move relative to
// each other along one axis only (the X axis of the destination joint frame);
// the travel is stopped, braked or driven through one linear limit.

#include "engine/physics/joint.h"

class CSliderJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fLoLimit = -1.0f;  // lengths along the slide
  FLOAT jt_fHiLimit = 1.0f;

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
};

class CSliderJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};  // its X axis is the slide axis
  CJointLimit jo_jolAxisLimit;
  FLOAT jo_afSolution[7] = {};
  // Bits 0-2 rotation rows, 3-4 side rows, 5 the stop row, 6 the motor row.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 7; }
  INDEX GetBilateralEquations(void) override { return 5; }
  INDEX BuildEquations(CJointEquations &je) override;
  void RenderDebug(void) override;
  void SetTargetOrientation(const Quaternion4f &) override {}
  void KeepAwake(void) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;
};
