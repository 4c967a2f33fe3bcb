#pragma once
// A turret: a common anchor point, turning about a heading axis (the
// destination frame's Y axis) and a pitch axis (the source frame's X axis),
// each with its own stops, friction and motor. No warm start, no targets.

#include "engine/physics/joint.h"

class CTurretJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fLimitLo_H = -185.0f;  // degrees
  FLOAT jt_fLimitHi_H = 185.0f;
  FLOAT jt_fLimitLo_P = -10.0f;
  FLOAT jt_fLimitHi_P = 10.0f;

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  Box3f GetGizmoBox(void) override;
};

class CTurretJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  CTurretJoint(void);
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  CJointLimit jo_jolAxisLimit[2];  // heading, pitch; locked at 0 until set
  FLOAT jo_afSolution[10] = {};    // kept for the stored form only
  // Bits 0-3 anchor and axis rows, 4-6 heading limit, 7-9 pitch limit.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 10; }
  INDEX GetBilateralEquations(void) override { return 4; }
  INDEX BuildEquations(CJointEquations &je) override;
  void SetTargetOrientation(const Quaternion4f &) override {}
  void KeepAwake(void) override {}
  void StoreSolution(const CFloatVector &, INDEX) override {}
  void LoadSolution(CFloatVector &, INDEX) override {}
};
