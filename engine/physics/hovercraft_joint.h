#pragma once
// The hovercraft joint: two jets, in front and at the rear of the joint
// frame, cast rays down through the ray query and push the source body up
// with a spring and damper while the ground is nearer than their maximum
// height; while a jet reaches the ground the joint also steers and levels the
// body (heading and banking limits) and drives it with a propulsion jet and
// a side jet. Every row acts between the source body and the world.

#include "core/ident/ident.h"
#include "engine/physics/joint.h"

class CHovercraftJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  FLOAT jt_fMaxHeightFront = 1.0f;
  FLOAT jt_fJetFrontOffset = -1.0f;
  FLOAT jt_fMaxHeightRear = 1.0f;
  FLOAT jt_fJetRearOffset = 1.0f;
  FLOAT jt_fMaxSlopeAngle = 60.0f;  // degrees

  CJoint *CreateJoint(void) override;
  void RenderGizmo(const QuatVect &qvPlacement, COLOR col) override;
  Box3f GetGizmoBox(void) override;
};

class CHovercraftJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};  // kept, not used by the rows
  CJointLimit jo_jolHeadingLimit;
  CJointLimit jo_jolBankingLimit;
  Vector3f jo_vHeadingAxis = {0, 1, 0};
  Vector3f jo_vBankingAxis = {1, 0, 0};
  FLOAT jo_fMaxFrontHeight = 1.0f;
  FLOAT jo_fJetFrontOffset = -1.0f;
  FLOAT jo_fMaxRearHeight = 1.0f;
  FLOAT jo_fJetRearOffset = 1.0f;
  FLOAT jo_fPropulsionJetVel = 0.0f;
  FLOAT jo_fMaxPropulsionJetForce = 0.0f;
  BOOL jo_bPropulsionVelUpdated = FALSE;
  FLOAT jo_fMaxSideJetForce = 0.0f;
  FLOAT jo_fSideJetVel = 0.0f;
  BOOL jo_bSideJetVelUpdated = FALSE;
  FLOAT jo_fc = 60000.0f;  // jet spring
  FLOAT jo_fk = 5000.0f;   // jet damping
  BOOL jo_bTouchingGround = FALSE;
  IDENT jo_idCategory;
  FLOAT jo_fMaxSlopeAngle = 1.0471976f;  // radians
  FLOAT jo_fFrontJetHitDist = 0.0f;
  FLOAT jo_fRearJetHitDist = 0.0f;
  FLOAT jo_afSolution[10] = {};
  // Bits 0-2 heading friction, stop, motor; 3-5 banking; bit 8 propulsion.
  UWORD jo_uwActiveEquation = 0;

  CHovercraftJoint(void);
  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 10; }
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
  void RenderDebug(void) override;
  void KeepAwake(void) override;

  // The distance to the ground below one jet, or its maximum height.
  FLOAT CastJet(const Matrix33f &mFrame, const Vector3f &vOrigin, FLOAT fOffset, FLOAT fMaxHeight,
                const Vector3f &vDirection);

private:
  // The joint frame of the last rows, for the debug drawing.
  Matrix33f hj_mFrame = MTH_IDENTITY33;
  Vector3f hj_vOrigin = {0, 0, 0};
};
