#pragma once
// The constraint of one contact between two touching bodies (or a body and
// the static world): a non-penetration row along the normal with depth
// correction and restitution, two friction rows and, on request, two
// rolling-friction rows. Contacts keep no warm-start state.

#include "engine/physics/joint.h"

class CMaterialAttributes;

class CContactJointTemplate : public CJointTemplate {
public:
  MD_DECLARE_TYPE()
  CJoint *CreateJoint(void) override;
};

class CContactJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  Vector3f jo_vPosition = {0, 0, 0};  // the contact point, world space
  Vector3f jo_vNormal = {0, 1, 0};    // unit; the destination separates along it
  FLOAT jo_fDepth = 0.0f;             // when the contact was made
  CMaterialAttributes *jo_pmaSrc = nullptr;
  CMaterialAttributes *jo_pmaDst = nullptr;
  Vector3f jo_vInSrc = {0, 0, 0};  // contact point minus the body's position, world axes
  Vector3f jo_vInDst = {0, 0, 0};  // the world point itself without a destination body
  BOOL jo_bUseRollingFriction = FALSE;

  // Unlinks without waking the bodies.
  void Detach(void) override;
  INDEX GetMaxEquations(void) override { return 5; }
  INDEX GetBilateralEquations(void) override { return 0; }
  INDEX BuildEquations(CJointEquations &je) override;
};

// Console variables of the contact rows.
extern BOOL phy_bDepthCorrection;
extern BOOL phy_bBouncing;
extern BOOL phy_bFrictionlessContact;
extern BOOL phy_bFrictionRandomized;
extern BOOL phy_bFrictionIndex;
