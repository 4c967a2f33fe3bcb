#pragma once
// A hinge: a common anchor point, and turning about one axis only (the Y
// axis of the joint frame), bounded, driven and damped through one limit.

#include "engine/physics/joint.h"

class CHingeJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fLoLimit = -185.0f;  // degrees
  FLOAT jt_fHiLimit = 185.0f;

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
};

class CHingeJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // its Y axis is the hinge axis
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  CJointLimit jo_jolAxisLimit;
  FLOAT jo_afSolution[8] = {};
  // Bits 0-2 anchor rows, 3-4 axis rows, 5-7 the limit's rows.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 8; }
  INDEX GetBilateralEquations(void) override { return 5; }
  INDEX BuildEquations(CJointEquations &je) override;
  void SetTargetOrientation(const Quaternion4f &q) override;
  void KeepAwake(void) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;

  // The hinge angle of the bodies' current placements.
  FLOAT GetAngle(const CJointEquations &je) const;
  // The hinge angle, in [0, 2 pi), of an orientation of the destination
  // relative to the source.
  FLOAT GetAngleOfOrientation(const Quaternion4f &qRelative) const;
};

// Wakes a joint's bodies and stamps them as moving now, while a motor target
// is still being driven.
void phyKeepBodiesAwake(CJoint *pjo);
