#pragma once
// Assembles mechanisms for tests as a builder from templates would: the
// mechanism made by type through the metadata, parts appended with their
// body, main hull and parent, and the motion handler made and registered with
// the model renderable at the take-over.

#include "core/math/quaternion.h"
#include "core/time/time.h"
#include "core/types.h"

class CBody;
class CHull;
class CJoint;
class CMechanism;
class CMechanismPart;
class CModelRenderable;

// An empty mechanism of that name.
CMechanism *tstNewMechanism(const char *strName);
// Deletes a mechanism as the metadata would (null is allowed).
void tstDeleteMechanism(CMechanism *pmch);

// What one part holds; the mechanism takes the body, hull and joint over.
struct TestMechanismPart {
  const char *tmp_strName = "";
  INDEX tmp_iParent = -1;
  CBody *tmp_pboBody = nullptr;
  CHull *tmp_phuHull = nullptr;  // its part index and mechanism are set
  CJoint *tmp_pjoJoint = nullptr;
  QuatVect tmp_qvAspectOffset = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  BOOL tmp_bDisableMotionHandler = FALSE;
};
// Appends the part; returns its index.
INDEX tstAddMechanismPart(CMechanism &mch, const TestMechanismPart &tmp);

// The physics takes the renderable over at the given animation time: the
// mechanism records the renderable with its placement and velocity, and its
// new motion handler is registered with the renderable.
void tstTakeOverRenderable(CMechanism &mch, CModelRenderable *pmr, Time tmStart,
                           const Vector3f &vVelocity = {0.0f, 0.0f, 0.0f});

// The two list each other to be ignored.
void tstIgnoreEachOther(CMechanism &mchA, CMechanism &mchB);
