/*
 * Turns the precached bones and models into matrices. Bone placements are chained from parent to
 * child and stored as skinning matrices in the current cache record. Weight maps, and models that
 * hang on a bone, read them back from there, so mdlComputeBoneMatrices has to run first.
 */
#include "engine/model/precache_matrices.h"

#include "engine/model/collision_mesh.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/precache_tables.h"
#include "engine/render/renderable.h"

namespace {
// The current record's transform of a bone; a bone past the transforms (or
// no record yet) answers the identity.
const Matrix34f &BoneTransform(INDEX iBone) {
  const CModelInstanceCache *pmic = mdlPrecacheState().ps_pmicCurrent;
  if (pmic == nullptr || iBone < 0 || iBone >= pmic->mic_amBoneTransform.Count()) return MTH_IDENTITY34;
  return pmic->mic_amBoneTransform[iBone];
}
}  // namespace

void mdlComputeBoneMatrices(void) {
  PrecacheState &ps = mdlPrecacheState();
  CModelInstanceCache *pmic = ps.ps_pmicCurrent;
  if (pmic == nullptr) return;
  CStaticStackArray<Matrix34f> &aC = pmic->mic_amBoneTransform;
  const INDEX ctBones = ps.ps_apbBones.Count();
  mdlSetPrecacheCount(aC, ctBones);
  if (ctBones > 0) aC[0] = MTH_IDENTITY34;
  for (INDEX i = 1; i < ps.ps_apmModels.Count(); i++) {
    const PrecachedModel &pm = ps.ps_apmModels[i];
    for (INDEX b = pm.pm_iFirstBone; b < pm.pm_iFirstBone + pm.pm_ctBones; b++) {
      const PrecachedBone &pb = ps.ps_apbBones[b];
      const Matrix34f mL = renPlacementToMatrix({pb.pb_qRotation, pb.pb_vPosition});
      // A child model's root bones start from the child's own placement.
      const BOOL bRoot = pb.pb_iParent == -1 || (pb.pb_psb->sb_idParent == IDENT() && pm.pm_pmccChild != nullptr);
      // The parent's entry must already be filled, so parents come earlier in the table. At this
      // stage the entries are posed placements, not yet skinning matrices.
      aC[b] = bRoot ? mL : aC[pb.pb_iParent] * mL;
    }
  }
  // This needs its own pass, because children build on the parent's placement as it was before
  // this step. A bone resting at x = 2 and posed at x = 5, unrotated, ends as a shift of 3, so a
  // vertex at 2.5 moves to 5.5.
  for (INDEX b = 1; b < ctBones; b++) aC[b] = aC[b] * ps.ps_apbBones[b].pb_psb->sb_mInvAbsPlacement;
}

void mdlGetBoneAbsoluteMatrix(INDEX iBone, Matrix34f &m) {
  const CStaticStackArray<PrecachedBone> &apb = mdlPrecacheState().ps_apbBones;
  const SkeletonBone *psb = iBone >= 0 && iBone < apb.Count() ? apb[iBone].pb_psb : nullptr;
  m = BoneTransform(iBone);
  // Multiplying by the rest placement undoes the last step of mdlComputeBoneMatrices: a shift of 3
  // on a rest position of 2 gives 5 again.
  if (psb != nullptr) m = m * mthInvertRigidMatrix34(psb->sb_mInvAbsPlacement);
}

void mdlComputeModelMatrices(void) {
  CStaticStackArray<PrecachedModel> &apm = mdlPrecacheState().ps_apmModels;
  for (INDEX i = 1; i < apm.Count(); i++) {
    PrecachedModel &pm = apm[i];
    // The parent's placement comes from the same table, so model 0 must already have one and
    // parents must precede their children.
    const Matrix34f &mP = apm[pm.pm_iParentModel].pm_mPlacement;
    const Vector3f &vStretch = pm.pm_pmi->mi_vStretch;
    if (pm.pm_pmccChild == nullptr) {
      pm.pm_mPlacement = mdlStretchedMatrix(mP, vStretch);
      continue;
    }
    const Matrix34f mT = renPlacementToMatrix(pm.pm_pmccChild->mcc_qvTargetOffset);
    if (pm.pm_iParentBone < 1) {
      pm.pm_mPlacement = mdlStretchedMatrix(mP * mT, vStretch);
    } else {
      Matrix34f mB;
      mdlGetBoneAbsoluteMatrix(pm.pm_iParentBone, mB);
      // The product applies from right to left: the offset, then the bone, then the parent's
      // placement, whose stretch thus carries over to the child.
      pm.pm_mPlacement = mdlStretchedMatrix(mP * mB * mT, vStretch);
    }
  }
}

void mdlComputeWeightMapMatrices(void) {
  PrecacheState &ps = mdlPrecacheState();
  const INDEX ct = ps.ps_apwmWeightMaps.Count();
  mdlSetPrecacheCount(ps.ps_amWeightMapMatrices, ct);
  for (INDEX k = 0; k < ct; k++) {
    const INDEX iBone = ps.ps_apwmWeightMaps[k].pwm_iBone;
    ps.ps_amWeightMapMatrices[k] = iBone == -1 ? MTH_IDENTITY34 : BoneTransform(iBone);
  }
}
