#pragma once
// A wheel on a vehicle: a common anchor point with an optional sprung play
// along the world vertical, the wheel's X axis kept across the vehicle's Y
// axis, and a steering and a drive angle, each limited, driven or servoed.

#include "engine/physics/joint.h"

class CWheelJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fLimitLo_Steer = -185.0f;  // degrees
  FLOAT jt_fLimitHi_Steer = 185.0f;
  FLOAT jt_fLimitLo_Drive = -185.0f;
  FLOAT jt_fLimitHi_Drive = 185.0f;
  FLOAT jt_fc = 10000.0f;
  FLOAT jt_fk = 5000.0f;
  FLOAT jt_fSpringOffset = 0.2f;
  BOOL jt_bFixedSuspension = FALSE;

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  Box3f GetGizmoBox(void) override;
};

class CWheelJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  CWheelJoint(void);
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  CJointLimit jo_jolSteerLimit;
  CJointLimit jo_jolDriveLimit;
  Vector3f jo_avAxes[2] = {{0, 1, 0}, {1, 0, 0}};  // steering, drive; world
  FLOAT jo_fc = 10000.0f;
  FLOAT jo_fk = 5000.0f;
  FLOAT jo_fSpringOffset = 0.2f;
  BOOL jo_bFixedSuspension = FALSE;
  FLOAT jo_afSolution[10] = {};
  // Bits 0-2 anchor rows, 3 the axis row, 4-6 steering limit, 7-9 drive limit.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 10; }
  INDEX GetBilateralEquations(void) override { return 4; }
  INDEX BuildEquations(CJointEquations &je) override;
  void RenderDebug(void) override;
  void SetTargetOrientation(const Quaternion4f &q) override;
  void KeepAwake(void) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;
};
