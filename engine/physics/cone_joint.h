#pragma once
// A cone joint: a ball joint whose swing about the joint frame's Z axis is
// bounded by an elliptic cone and whose twist about that axis is bounded by a
// limit; the relative orientation is either held stiff up to a torque or
// servoed towards a target. The anchor is pulled together at a fixed rate
// after a small slop, the correction speed capped.

#include "engine/physics/joint.h"

class CConeJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fSwingX = 30.0f;  // half-angles of the cone, degrees
  FLOAT jt_fSwingY = 30.0f;
  FLOAT jt_fTwistLimit_Lo = -30.0f;  // degrees
  FLOAT jt_fTwistLimit_Hi = 30.0f;
  FLOAT jt_fStiffnessTorque = 0.0f;
  FLOAT jt_fMotorForce = 0.0f;
  FLOAT jt_fMotorVelocity = 0.0f;

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  Box3f GetGizmoBox(void) override;
};

class CConeJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // Z axis: the cone's axis
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};
  CJointLimit jo_jolTwistLimit;
  // The last world twist axis and swing-stop axis; the third is not written.
  Vector3f jo_avAxes[3] = {};
  FLOAT jo_fSwingX = 0.0f;  // radians
  FLOAT jo_fSwingY = 0.0f;
  // The wanted orientation of the destination relative to the source; all
  // zero: no target.
  Quaternion4f jo_qDesiredDstInSrc = {0.0f, 0.0f, 0.0f, 0.0f};
  FLOAT jo_fStiffnessTorque = 0.0f;
  FLOAT jo_fMotorForce = 0.0f;
  FLOAT jo_fMotorVelocity = 0.0f;
  FLOAT jo_afSolution[11] = {};
  // Bits 0-2 anchor rows, 3-5 stiffness or servo rows, 6-8 the twist limit's
  // rows, 9 the swing stop, 10 the swing friction.
  UWORD jo_uwActiveEquation = 0;

  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 11; }
  INDEX GetBilateralEquations(void) override { return 3; }
  INDEX BuildEquations(CJointEquations &je) override;
  void SetTargetOrientation(const Quaternion4f &q) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;

  // Splits a rotation into its twist about Z and its swing, all radians.
  void DecomposeSwingTwist(const Quaternion4f &qT, FLOAT &fTwist, FLOAT &fSwingX, FLOAT &fSwingY) const;

private:
  // The swing stop and friction rows from iRow on; returns the rows written.
  INDEX AddSwingRows(CJointEquations &je, INDEX iRow, FLOAT fSwingX, FLOAT fSwingY, const Quaternion4f &qFrameD,
                     const Matrix33f &mRA);
};
