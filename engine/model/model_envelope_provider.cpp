/*
 * Presents the bones of one model instance to editors as targets, with six position and rotation
 * channels for each bone. Lookups run from the instance through its configuration and skeleton to
 * the level for distance 0, and a gap on the way gives an empty, zero or unchanged answer. Rest
 * values and lengths are read from the skeleton, while current placements come from the instance,
 * whose bone query fills and resets the shared precache tables.
 */
#include "engine/model/model_envelope_provider.h"

#include "core/math/euler.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_configuration.h"
#include "engine/render/resolve_in_place.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/placement_marker.h"

namespace {
// The minimum lies above the maximum on each axis, so growing this box around a first point by min
// and max gives just that point.
constexpr Box3f mep_boxEmpty = {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};
// The channels of a bone, in the order editors list them.
const char *const mep_astrChannels[6] = {"Pos.X", "Pos.Y", "Pos.Z", "Rot.H", "Rot.P", "Rot.B"};

CSkeleton *SkeletonOf(CModelInstance *pmi) {
  if (pmi == nullptr) return nullptr;
  CModelConfiguration *pmc = renResolveInPlace(pmi->mi_pmcConfiguration);
  return pmc != nullptr ? renResolveInPlace(pmc->mc_psklSkeletion) : nullptr;
}

// The level editors see: the one for distance 0.
CSkeletonLOD *NearestLOD(CModelInstance *pmi) {
  CSkeleton *pskl = SkeletonOf(pmi);
  if (pskl == nullptr) return nullptr;
  const INDEX iLOD = CSkeleton::GetLODForDistance(pskl, 0.0f);
  // A negative index means that no level was found and gives null, so callers treat it like a
  // missing skeleton.
  return iLOD >= 0 ? CSkeleton::GetLOD(pskl, iLOD) : nullptr;
}

SkeletonBone *NearestBone(CModelInstance *pmi, IDENT idBone) {
  CSkeletonLOD *pslod = NearestLOD(pmi);
  return pslod != nullptr ? CSkeletonLOD::FindBone(pslod, idBone) : nullptr;
}
}  // namespace

// The host belongs to the configuration, so instances showing the same configuration get the same
// host.
CAnimHost *CModelEnvelopeProvider::GetAnimHost(void) {
  CModelConfiguration *pmc = maq_pmiModel != nullptr ? renResolveInPlace(maq_pmiModel->mi_pmcConfiguration) : nullptr;
  return pmc != nullptr ? pmc->mc_pmahAnimHost : nullptr;
}

CAnimQueue *CModelEnvelopeProvider::GetAnimQueue(void) {
  return maq_pmiModel != nullptr ? &maq_pmiModel->mi_aqAnimQueue : nullptr;
}

// Appends in the level's bone order. A bone found only in another level is not listed, although
// CollectChannelDefaults would still find its values.
void CModelEnvelopeProvider::CollectTargets(CStaticStackArray<CEnvelopeTarget> &aetTargets) {
  CSkeletonLOD *pslod = NearestLOD(maq_pmiModel);
  if (pslod == nullptr) return;
  for (INDEX i = 0; i < pslod->slod_asbBones.Count(); i++) {
    CEnvelopeTarget &et = aetTargets.Push();
    et.et_idTargetName = pslod->slod_asbBones[i].sb_idName;
    et.et_idParentTargetName = pslod->slod_asbBones[i].sb_idParent;
  }
}

void CModelEnvelopeProvider::CollectChannelDefaults(IDENT idTarget, CStaticStackArray<CChannelDefault> &acdDefaults) {
  // The array may already hold entries, so the six new ones are addressed from here.
  const INDEX iFirst = acdDefaults.Count();
  for (const char *strChannel : mep_astrChannels) {
    CChannelDefault &cd = acdDefaults.Push();
    cd.cd_idName = IDENT::FromText(strChannel);
    // The zeros stay when there is no skeleton or no level has the bone, so a caller gets six
    // channels either way.
    cd.cd_fValue = 0.0f;
  }
  CSkeleton *pskl = SkeletonOf(maq_pmiModel);
  if (pskl == nullptr) return;
  // Every level that has the bone overwrites the values: the last one wins.
  for (INDEX iLOD = 0; iLOD < pskl->skl_aslodSkeletonLODs.Count(); iLOD++) {
    const SkeletonBone *psb = CSkeletonLOD::FindBone(&pskl->skl_aslodSkeletonLODs[iLOD], idTarget);
    if (psb == nullptr) continue;
    const Vector3f vAngles = mthQuatToEuler(psb->sb_qvRelPlacement.q);
    // Values and names are paired by index, so this order must match mep_astrChannels. With four
    // entries already in the array, the first angle has index 3 here and lands in entry 7,
    // "Rot.H".
    const FLOAT afValues[6] = {psb->sb_qvRelPlacement.v.x,
                               psb->sb_qvRelPlacement.v.y,
                               psb->sb_qvRelPlacement.v.z,
                               vAngles.x,
                               vAngles.y,
                               vAngles.z};
    for (INDEX i = 0; i < 6; i++) acdDefaults[iFirst + i].cd_fValue = afValues[i];
  }
}

Matrix34f CModelEnvelopeProvider::GetTargetMatrix(IDENT idTarget) {
  Matrix34f m = MTH_IDENTITY34;
  // An instance without a configuration has no bones to gather, so the precache is not run and the
  // identity stays.
  if (maq_pmiModel != nullptr && maq_pmiModel->GetConfiguration() != nullptr) maq_pmiModel->GetBoneMatrix(idTarget, m);
  return m;
}

// Expects m in the model's space, as GetTargetMatrix gives it, and returns it unchanged when the
// bone is unknown or has no usable parent.
Matrix34f CModelEnvelopeProvider::GetTargetRelativeMatrix(IDENT idTarget, const Matrix34f &m) {
  const SkeletonBone *psb = NearestBone(maq_pmiModel, idTarget);
  if (psb == nullptr || psb->sb_idParent.GetText()[0] == 0 || NearestBone(maq_pmiModel, psb->sb_idParent) == nullptr)
    return m;
  Matrix34f mParent;
  // A parent present in the level can still be missing from the gather, which drops bones whose
  // own parent is missing or listed later, so the result is tested again.
  if (!maq_pmiModel->GetBoneMatrix(psb->sb_idParent, mParent)) return m;
  return mthInvertRigidMatrix34(mParent) * m;
}

Box3f CModelEnvelopeProvider::GetTargetBox(IDENT idTarget) {
  const SkeletonBone *psb = NearestBone(maq_pmiModel, idTarget);
  if (psb == nullptr) return mep_boxEmpty;
  // The bone lies along its negative z axis.
  const FLOAT fLength = psb->sb_fLength, fWidth = fLength * 0.055555556f;
  // The half width is an eighteenth of the length: a bone 1.8 long gives a box from (-0.1, -0.1,
  // -1.8) to (0.1, 0.1, 0).
  return {-fWidth, -fWidth, -fLength, fWidth, fWidth, 0.0f};
}

void CModelEnvelopeProvider::RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected,
                                          BOOL bHighlighted) {
  const SkeletonBone *psb = NearestBone(maq_pmiModel, idTarget);
  if (psb == nullptr) return;
  // The placement is handed to the marker call itself, so the model matrix is the identity and not
  // the placement.
  gfxSetModelMatrix(MTH_IDENTITY34);
  gfx_ulMatrixFlags &= ~(GFX_MF_MODELVIEW | GFX_MF_PROJECTIONVIEWMODEL | GFX_MF_SIMPLESHADER);
  COLOR col = 0xFF000000;
  // The case of both states comes first, since either single test would also accept it and hide
  // its colour.
  if (bSelected && bHighlighted) {
    col = 0xFFFFFFC0;
  } else if (bSelected) {
    col = 0xFFFF0000;
  } else if (bHighlighted) {
    col = 0xFF003080;
  }
  gfuDrawPlacementMarker(mPlacement, psb->sb_fLength, col);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CModelEnvelopeProvider, CEnvelopeProvider, 1)
    MD_MEMBER(CModelInstance *, maq_pmiModel, 1, SMF_TEMPORARY)
  MD_END_CLASS()
}
