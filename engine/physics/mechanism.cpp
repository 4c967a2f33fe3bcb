/*
 * Feeds simulated part placements into a model's animation query, and takes a mechanism apart when
 * it is destroyed. For each envelope that names a part, the motion handler gets the world
 * placements of the part and its parent, forms the relative placement, and mixes it with the
 * animated one until the blend is complete. It reaches the parts, the renderable and the take-over
 * state through its mechanism pointer, so the start time, origin and velocity must describe the
 * same moment. The destructor depends on its order of deletion, and the ignore lists must stay
 * symmetric because a collision check searches only one.
 */
#include "engine/physics/mechanism.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_envelope.h"
#include "engine/model/anim_time.h"
#include "engine/model/evaluation_query.h"
#include "engine/model/model_instance.h"
#include "engine/physics/body.h"
#include "engine/physics/hull.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/mechanism_template.h"
#include "engine/render/model_renderable.h"
#include "engine/world/placement.h"

BOOL phy_bDisableSphereInertiaForcing = FALSE;

namespace {
// The physics takes over within a fifth of a second.
constexpr FLOAT BLEND_RATE = 5.0f;

DOUBLE SecondsSince(Time tmStart) { return timTimeToSeconds(timSubTime(anmGetCurrentTime(), tmStart)); }

// Whether deleting the tree of pasRoot takes pas along: the tree keeps only
// the children that belong to the same entity as their parent.
BOOL DeletedWithTree(const CAspect *pasRoot, const CAspect *pas) {
  if (pasRoot == nullptr || pas == nullptr) return FALSE;
  // The walk goes up from pas, so pas equal to pasRoot is TRUE at once. A change of owner on the
  // way, or reaching the top without meeting pasRoot, gives FALSE.
  for (const CAspect *pasAt = pas; pasAt != pasRoot; pasAt = pasAt->as_pasParent) {
    const CAspect *pasParent = pasAt->as_pasParent;
    if (pasParent == nullptr || pasParent->as_penOwner != pasAt->as_penOwner) return FALSE;
  }
  return TRUE;
}

template <class T> void DeleteObject(T *&pt) {
  if (pt != nullptr) memDeleteObject(pt);
  pt = nullptr;
}
}  // namespace

// ---- parts

QuatVect CMechanismPart::GetPlacement(void) const {
  QuatVect qvAspect = ASP_IDENTITYPLACEMENT;
  if (mp_pboBody != nullptr) {
    qvAspect = mp_pboBody->as_qvAbsPlacement;
  } else if (mp_phuHull != nullptr) {
    qvAspect = mp_phuHull->as_qvAbsPlacement;
  }
  QuatVect qvPart;
  // The aspect's placement is the part's followed by the offset, so the rotation is undone first
  // and the position then uses the result. With no rotations, an aspect at (5, 0, 0) with offset
  // (1, 0, 0) puts the part at (4, 0, 0).
  qvPart.q = phyNormalisedOrIdentity(qvAspect.q * mthQuatConjugate(mp_qvAspectOffset.q));
  qvPart.v = qvAspect.v - aspRotate(qvPart.q, mp_qvAspectOffset.v);
  return qvPart;
}

// ---- motion handler

CMechanismPart *CMechanismMotionHandler::FindPart(IDENT idName) {
  if (CODEGUARD_FAILS(mmh_pmchMechanism != nullptr)) return nullptr;
  CStaticStackArray<CMechanismPart> &aptParts = mmh_pmchMechanism->mch_aptMechanismParts;
  for (INDEX i = 0; i < aptParts.Count(); i++) {
    // The result points into the mechanism's own array and is not a copy; the array still owns the
    // part.
    if (aptParts[i].mp_idPartName == idName) return &aptParts[i];
  }
  return nullptr;
}

CMechanismPart *CMechanismMotionHandler::GetParentPart(const CMechanismPart *pmp) {
  if (CODEGUARD_FAILS(mmh_pmchMechanism != nullptr && pmp != nullptr)) return nullptr;
  CStaticStackArray<CMechanismPart> &aptParts = mmh_pmchMechanism->mch_aptMechanismParts;
  // Any index outside the array names no part: a damaged file may hold
  // other negative indices than the root's -1.
  if (pmp->mp_iParent < 0 || pmp->mp_iParent >= aptParts.Count()) return nullptr;
  return &aptParts[pmp->mp_iParent];
}

FLOAT CMechanismMotionHandler::GetBlendFactor(void) const {
  // Half the blend is reached after 0.1 seconds. The clamp holds 0 for a time before the start and
  // 1 after the blend ends.
  const FLOAT f = FLOAT(SecondsSince(mmh_timStartTime)) * BLEND_RATE;
  return std::clamp(f, 0.0f, 1.0f);
}

BOOL CMechanismMotionHandler::ApplyToQuery(CEvaluationQuery &eq) {
  if (mmh_bEvaluatingAnim || mmh_pmchMechanism == nullptr) return FALSE;
  CMechanism &mch = *mmh_pmchMechanism;
  CModelRenderable *pmr = mch.mch_hre.Get();
  if (pmr == nullptr) return FALSE;
  // Rotations and positions are both written below, so a query without either is left alone.
  if (!eq.HasPositions() || !eq.HasRotations() || !eq.HasLengths()) return FALSE;
  if (CODEGUARD_FAILS(pmr->mr_pmiModelInstance != nullptr)) return FALSE;

  const Vector3f vStretch = pmr->mr_pmiModelInstance->mi_vStretch;
  const FLOAT f = GetBlendFactor();
  // Stays FALSE when no envelope was overridden, for example when none names a part or the parts
  // found have the handler disabled.
  BOOL bResult = FALSE;
  for (INDEX i = 0; i < eq.eq_aidEnvelopes.Count(); i++) {
    const CMechanismPart *pmp = FindPart(eq.eq_aidEnvelopes[i]);
    if (pmp == nullptr || pmp->mp_bDisableMotionHandler) continue;
    // Only -1 marks the root. Another index without a part gives no parent below, and that bone
    // keeps its animation.
    const BOOL bRoot = pmp->mp_iParent == -1;
    const QuatVect qvWorld = pmp->GetPlacement();
    // The root is measured against the renderable itself, other parts against their parent part.
    QuatVect qvParent = pmr->as_qvAbsPlacement;
    if (!bRoot) {
      const CMechanismPart *pmpParent = GetParentPart(pmp);
      if (pmpParent == nullptr) continue;
      qvParent = pmpParent->GetPlacement();
    }

    // The part relative to its parent, in the model's unstretched space.
    QuatVect qvRelative;
    qvRelative.q = phyNormalisedOrIdentity(mthQuatConjugate(qvParent.q) * qvWorld.q);
    const Vector3f vLocal = mthTransposeMatrix33(mthQuatToMatrix(qvParent.q)) * (qvWorld.v - qvParent.v);
    // With a stretch of 2, a part 3 units from its parent in the world gets 1.5 here. The stretch
    // components are divisors, so none may be 0.
    qvRelative.v = {vLocal.x / vStretch.x, vLocal.y / vStretch.y, vLocal.z / vStretch.z};

    CRotationEval &re = eq.eq_areRotations[i];
    CPositionEval &pe = eq.eq_apePositions[i];
    // Once the blend is complete the animated values are ignored and the physics result simply
    // replaces them.
    if (f >= 1.0f) {
      re.er_vResult = qvRelative.q;
      pe.er_vResult = qvRelative.v;
    } else {
      QuatVect qvAnimated = {re.er_vResult, pe.er_vResult};
      if (bRoot) {
        // The animation carries on from where the renderable was taken over,
        // moving on at the velocity it had, while the physics blends in.
        QuatVect qvOrigin = mch.mch_qvRenderableOrg;
        // With a take-over velocity of 2 along an axis, the origin has moved 0.2 after 0.1
        // seconds.
        qvOrigin.v = qvOrigin.v + mch.mch_vVelocity * FLOAT(SecondsSince(mmh_timStartTime));
        const QuatVect qvCurrent = pmr->as_qvAbsPlacement;
        // The animated root is relative to the renderable, which may have moved since the
        // take-over. Going through the relative placement expresses the pose carried on from
        // qvOrigin in the renderable's present frame, the same frame as qvRelative, so the two can
        // be mixed.
        qvAnimated = aspComposePlacement(aspRelativePlacement(qvCurrent, qvOrigin), qvAnimated);
      }
      // With f = 0.25, an animated 4 and a physical 8 give 5.
      pe.er_vResult = qvAnimated.v + f * (qvRelative.v - qvAnimated.v);
      re.er_vResult = anmSlerp(qvAnimated.q, qvRelative.q, f);
    }
    bResult = TRUE;
  }
  return bResult;
}

// ---- mechanism

CMechanism::CMechanism(void) {
  mch_aptMechanismParts.SetGrowStep(1);
  mch_aubIntercollisionTable.SetGrowStep(16);
  mch_cmechIgnoreList.SetGrowStep(16);
}

CMechanism::~CMechanism() {
  CModelRenderable *pmr = mch_hre.Get();
  // Detached before the bodies are deleted, so a renderable hanging below one of them is no longer
  // part of the tree being deleted.
  if (pmr != nullptr) pmr->SetParent(nullptr);

  for (INDEX i = mch_aptMechanismParts.Count() - 1; i >= 0; i--) {
    CMechanismPart &mp = mch_aptMechanismParts[i];
    // The joint refers to bodies, so it goes while this part's body still exists.
    DeleteObject(mp.mp_pjoJoint);
    // The main hull usually hangs below the body: the body's tree then takes
    // it along, and deleting it again would free it twice.
    if (DeletedWithTree(mp.mp_pboBody, mp.mp_phuHull)) mp.mp_phuHull = nullptr;
    // The hull test above has to come before this call, because it follows parent pointers that
    // may lead through the body's tree.
    if (mp.mp_pboBody != nullptr) mp.mp_pboBody->DeleteTree();
    mp.mp_pboBody = nullptr;
    // A hull is still set here only if it lies outside the body's tree, has a different owner on
    // the way up, or belongs to a part without a body.
    if (mp.mp_phuHull != nullptr) mp.mp_phuHull->DeleteTree();
    mp.mp_phuHull = nullptr;
    DeleteObject(mp.mp_pmppParameters);
  }

  if (mch_pmmhMotionHandler != nullptr) {
    // The handle is read again, so the pointer taken before the bodies were deleted is not relied
    // on.
    pmr = mch_hre.Get();
    // The renderable must let go of the handler before it is deleted, or it could go on calling a
    // freed object.
    if (pmr != nullptr) pmr->RemoveMotionHandler(mch_pmmhMotionHandler);
    DeleteObject(mch_pmmhMotionHandler);
  }

  for (INDEX i = 0; i < mch_cmechIgnoreList.Count(); i++) {
    CMechanism *pmchOther = mch_cmechIgnoreList[i];
    // An entry for this mechanism itself is skipped, since removing it would change the list being
    // walked.
    if (pmchOther == nullptr || pmchOther == this) continue;
    // Only the mechanisms in this list are visited, so one that lists this mechanism without being
    // listed here would keep a dangling pointer.
    if (pmchOther->mch_cmechIgnoreList.Find(this) >= 0) pmchOther->mch_cmechIgnoreList.Remove(this);
  }
  mch_cmechIgnoreList.Clear();
  mch_aubIntercollisionTable.Clear();
  mch_pma.Reset();
  mch_aptMechanismParts.Clear();
}

BOOL CMechanism::IgnoresCollisionWith(CMechanism *pmchOther) {
  if (CODEGUARD_FAILS(pmchOther != nullptr)) return FALSE;
  // This covers direct parent and child only; a grandparent and its grandchild need an entry in
  // the ignore lists.
  if (pmchOther->mch_hmchParentMechanism.Get() == this || mch_hmchParentMechanism.Get() == pmchOther) return TRUE;
  // The lists are symmetric, so the shorter one answers as well as both.
  if (mch_cmechIgnoreList.Count() <= pmchOther->mch_cmechIgnoreList.Count()) {
    return mch_cmechIgnoreList.Find(pmchOther) >= 0;
  }
  return pmchOther->mch_cmechIgnoreList.Find(this) >= 0;
}

MD_DECLARATIONS(Engine) {
  // The owned flag is on the joint, body, hull and parameters, the same four pointers that
  // ~CMechanism deletes for each part. The parent is stored as an index into the parts array, so
  // reordering that array means updating mp_iParent.
  MD_STRUCT(CMechanismPart, 10)
    MD_MEMBER(IDENT, mp_idPartName, 1, 0, "Name")
    MD_MEMBER(CJoint *, mp_pjoJoint, 2, SMF_OWNED, "Joint")
    MD_MEMBER(CBody *, mp_pboBody, 3, SMF_OWNED, "Body")
    MD_MEMBER(INDEX, mp_iParent, 7, 0, "Parent part")
    MD_MEMBER(CHull *, mp_phuHull, 5, SMF_OWNED, "Main hull")
    MD_MEMBER(QuatVect, mp_qvAspectOffset, 12, 0, "Aspect offset")
    MD_MEMBER(CMechanismPartParameters *, mp_pmppParameters, 8, SMF_OWNED, "Parameters")
    MD_MEMBER(BOOL, mp_bDisableMotionHandler, 11, 0, "Disable motion handler")
  MD_END_CLASS()

  MD_STRUCT(CMechanismPartMassProperties, 2)
    MD_MEMBER(CStaticStackArray<FLOAT>, mpmp_afShapeMass, 1, 0)
    MD_MEMBER(FLOAT, mpmp_fMass, 2, 0)
    MD_MEMBER(Vector3f, mpmp_vInertia, 3, 0)
    MD_MEMBER(QuatVect, mpmp_qvOffset, 6, 0)
    MD_MEMBER(CMechanismPartTemplate *, mpmp_pmpTemplate, 5, 0)
  MD_END_CLASS()

  MD_CLASS(CMechanismMotionHandler, CMotionHandler, 4)
    MD_MEMBER(CMechanism *, mmh_pmchMechanism, 1, 0)
    MD_MEMBER(Time, mmh_timStartTime, 2, 0)
    MD_MEMBER(BOOL, mmh_bEvaluatingAnim, 3, 0)
  MD_END_CLASS()

  MD_STRUCT(CMechanism, 13)
    MD_MEMBER(CStaticStackArray<CMechanismPart>, mch_aptMechanismParts, 1, 0)
    MD_MEMBER(QuatVect, mch_qvRenderableOrg, 10, 0)
    MD_MEMBER(CMechanismMotionHandler *, mch_pmmhMotionHandler, 3, 0)
    MD_MEMBER(FLOAT, mch_fMass, 4, 0)
    MD_MEMBER(Handle<CMechanism>, mch_hmchParentMechanism, 5, 0)
    MD_MEMBER(Handle<CModelRenderable>, mch_hre, 6, 0)
    MD_MEMBER(Ptr<CMaterialAttributes>, mch_pma, 7, 0)
    MD_MEMBER(CStaticStackArray<UBYTE>, mch_aubIntercollisionTable, 8, 0)
    MD_MEMBER(IDENT, mch_idMechanismName, 9, 0)
    MD_MEMBER(Vector3f, mch_vVelocity, 12, 0)
    MD_MEMBER(CDynamicContainer<CMechanism>, mch_cmechIgnoreList, 11, 0)
  MD_END_CLASS()

  MD_VARIABLE(BOOL, phy_bDisableSphereInertiaForcing, MGF_COMPLETION)
}
