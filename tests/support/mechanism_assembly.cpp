/*
 * Fills in mechanisms field by field: make one, append its parts, then hand it a renderable. Parts
 * refer to each other by index, and each hull is told its mechanism and part index as it is added.
 * Mechanisms are created and deleted through the same metadata type.
 */
#include "tests/support/mechanism_assembly.h"

#include "core/ident/ident.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/hull.h"
#include "engine/physics/mechanism.h"
#include "engine/render/model_renderable.h"

CMechanism *tstNewMechanism(const char *strName) {
  CMechanism *pmch = static_cast<CMechanism *>(mdCreateObject(mdGetType<CMechanism>()).mp_pvObject);
  pmch->mch_idMechanismName = IDENT::FromText(strName);
  return pmch;
}

void tstDeleteMechanism(CMechanism *pmch) {
  if (pmch != nullptr) mdDeleteObject(mdGetType<CMechanism>(), pmch);
}

INDEX tstAddMechanismPart(CMechanism &mch, const TestMechanismPart &tmp) {
  // The count before the push is the index that the new part gets.
  const INDEX iPart = mch.mch_aptMechanismParts.Count();
  CMechanismPart &mp = mch.mch_aptMechanismParts.Push();
  mp.mp_idPartName = IDENT::FromText(tmp.tmp_strName);
  mp.mp_iParent = tmp.tmp_iParent;
  mp.mp_pboBody = tmp.tmp_pboBody;
  mp.mp_phuHull = tmp.tmp_phuHull;
  mp.mp_pjoJoint = tmp.tmp_pjoJoint;
  mp.mp_qvAspectOffset = tmp.tmp_qvAspectOffset;
  mp.mp_bDisableMotionHandler = tmp.tmp_bDisableMotionHandler;
  if (tmp.tmp_phuHull != nullptr) {
    tmp.tmp_phuHull->hu_pmchMechanism = &mch;
    tmp.tmp_phuHull->hu_iPartIndex = iPart;
  }
  return iPart;
}

void tstTakeOverRenderable(CMechanism &mch, CModelRenderable *pmr, Time tmStart, const Vector3f &vVelocity) {
  mch.mch_hre = pmr;
  mch.mch_qvRenderableOrg = pmr->as_qvAbsPlacement;
  mch.mch_vVelocity = vVelocity;
  // A handler that the mechanism already has is reused, with its start time set anew.
  if (mch.mch_pmmhMotionHandler == nullptr) {
    mch.mch_pmmhMotionHandler = new (mdGetType<CMechanismMotionHandler>()) CMechanismMotionHandler;
  }
  // Filled in before AddMotionHandler, so that the renderable receives a complete handler.
  mch.mch_pmmhMotionHandler->mmh_pmchMechanism = &mch;
  mch.mch_pmmhMotionHandler->mmh_timStartTime = tmStart;
  pmr->AddMotionHandler(mch.mch_pmmhMotionHandler);
}

// Entered on both sides, so it does not matter which mechanism's list is consulted.
void tstIgnoreEachOther(CMechanism &mchA, CMechanism &mchB) {
  mchA.mch_cmechIgnoreList.Add(&mchB);
  mchB.mch_cmechIgnoreList.Add(&mchA);
}
