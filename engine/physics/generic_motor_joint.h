#pragma once
// A generic motor: drives the destination against the source along up to
// five axes, three translations along the destination joint frame's axes and
// the heading and pitch rotations, each through a limit of its own. An axis
// whose limit has no motor force is free, stops included.

#include "engine/physics/joint.h"

class CGenericMotorJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fLo_H = PHY_MINUS_INFINITY;  // degrees
  FLOAT jt_fHi_H = PHY_PLUS_INFINITY;
  FLOAT jt_fLo_P = PHY_MINUS_INFINITY;  // degrees
  FLOAT jt_fHi_P = PHY_PLUS_INFINITY;
  FLOAT jt_fLo_X = PHY_MINUS_INFINITY;  // lengths
  FLOAT jt_fHi_X = PHY_PLUS_INFINITY;
  FLOAT jt_fLo_Y = PHY_MINUS_INFINITY;
  FLOAT jt_fHi_Y = PHY_PLUS_INFINITY;
  FLOAT jt_fLo_Z = PHY_MINUS_INFINITY;
  FLOAT jt_fHi_Z = PHY_PLUS_INFINITY;

  CJoint *CreateJoint(void) override;
  // A box with the heading (green) and pitch (red) arrows.
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) override;
  Box3f GetGizmoBox(void) override;
};

class CGenericMotorJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  CJointLimit jo_jolXAxisLimit;  // along the destination joint frame's X axis
  CJointLimit jo_jolYAxisLimit;
  CJointLimit jo_jolZAxisLimit;
  CJointLimit jo_jolHeadingLimit;
  CJointLimit jo_jolPitchLimit;
  // The world heading and pitch axes of the last BuildEquations.
  Vector3f jo_avAxes[2] = {};
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  FLOAT jo_afSolution[12] = {};  // not used
  // Bits 0-2 heading, 3-5 pitch, 6-7 X, 8-9 Y, 10-11 Z.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 12; }
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
  void KeepAwake(void) override;
};

// One force, velocity and desired position per motor axis, as a registered
// value type.
class CGenericMotorJointValues {
public:
  FLOAT jov_afForce[5] = {};
  FLOAT jov_afVelocity[5] = {};
  FLOAT jov_afPosition[5] = {};
  UBYTE jov_ubNoDesiredPos = 0;
};
