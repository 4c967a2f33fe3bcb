#pragma once
// An aircraft joint flies its source body: three angular limits steer its
// heading about the world's up axis, its banking about its own front axis
// and its pitch about its own right axis, and three linear motor rows push it
// along three world directions with separate accelerating and decelerating
// force limits. A destination body takes the reaction of the angular rows
// only. Everything is set at run time by the joint's users.

#include "engine/physics/joint.h"

class CAircraftJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
  Box3f GetGizmoBox(void) override;
};

class CAircraftJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  QuatVect jo_qvPosInSrc = {{0, 0, 0, 1}, {0, 0, 0}};  // its rotation gives the flying frame
  QuatVect jo_qvPosInDst = {{0, 0, 0, 1}, {0, 0, 0}};  // kept, not used by the rows
  CJointLimit jo_jolHeadingLimit;
  CJointLimit jo_jolBankingLimit;
  CJointLimit jo_jolPitchLimit;
  // The world axes of the angular rows in the last substep.
  Vector3f jo_vHeadingAxis = {0, 0, 0};
  Vector3f jo_vBankingAxis = {0, 0, 0};
  Vector3f jo_vPitchAxis = {0, 0, 0};
  // Per motor direction: the largest force against the motion (the lower
  // bound, negated), the largest force along it, and the wanted speed.
  FLOAT jo_fUpAxisDeccelForce = 0.0f;
  FLOAT jo_fUpAxisAccelForce = 0.0f;
  FLOAT jo_fUpAxisVel = 0.0f;
  FLOAT jo_fFrontAxisDeccelForce = 0.0f;
  FLOAT jo_fFrontAxisAccelForce = 0.0f;
  FLOAT jo_fFrontAxisVel = 0.0f;
  Vector3f jo_vFrontAxis = {0, 0, 1};  // world directions of the motors
  Vector3f jo_vRightAxis = {1, 0, 0};
  Vector3f jo_vUpAxis = {0, 1, 0};
  FLOAT jo_fRightAxisDeccelForce = 0.0f;
  FLOAT jo_fRightAxisAccelForce = 0.0f;
  FLOAT jo_fRightAxisVel = 0.0f;
  FLOAT jo_afSolution[12] = {};  // not used
  // Bits 0-2 heading, 3-5 banking, 6-8 pitch, 9 right, 10 up, 11 front.
  UWORD jo_uwActiveEquation = 0;

  CAircraftJoint(void);
  void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) override;
  void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) override;
  QuatVect &GetPositionInSrc(QuatVect &qv) override;
  INDEX GetMaxEquations(void) override { return 12; }
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
  void KeepAwake(void) override;
};
