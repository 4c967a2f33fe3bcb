/*
 * Places a model in the world: culls it, sorts it as opaque or fading, draws it and exposes its
 * envelopes in world space. Collect makes the command and picks its sort key from the distance;
 * Render later takes the distances from that command and passes them to the model renderer. The
 * cull and fade settings of the renderable are world distances and are divided by the largest
 * stretch on the way. The envelope provider looks up the instance's own provider on each use and
 * converts matrices with the owner's placement.
 */
#include "engine/render/model_renderable.h"

#include <algorithm>
#include <cmath>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_queue.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_ray.h"
#include "engine/model/model_rendering.h"
#include "engine/render/object_culling.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/gfx_api.h"

namespace {
constexpr ULONG MR_KEY_OPAQUE = 0x30000;
constexpr ULONG MR_KEY_OPAQUE_SHADOWED = 0x40000;
constexpr ULONG MR_KEY_FADING = 0x80000;

// A model stretched to nothing passes no override rather than dividing by 0.
FLOAT PerStretch(FLOAT f, FLOAT fStretch) { return fStretch > 0.0f ? f / fStretch : -1.0f; }
}  // namespace

CModelRenderable::CModelRenderable(void) { mr_pmiModelInstance = mdlNewModelInstance(); }

CModelRenderable::~CModelRenderable() {
  mdlDeleteModelInstance(mr_pmiModelInstance);
  mr_pmiModelInstance = nullptr;
  if (mr_pepEnvelopeProvider != nullptr) memDeleteObject(mr_pepEnvelopeProvider);
  mr_pepEnvelopeProvider = nullptr;
}

FLOAT CModelRenderable::GetLargestStretch(void) const {
  if (mr_pmiModelInstance == nullptr) return 0.0f;
  const Vector3f &v = mr_pmiModelInstance->mi_vStretch;
  // Absolute values, because a mirrored model has a negative stretch: {-2, 1, 1} gives 2.
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The renderable's own limit can shorten the configuration's distance but not extend it. With
// stretch 2 and a maximum of 50 the model reaches 100; a limit of 80 gives 80, while 150 or a
// negative one gives 100. Without a configuration the limit is returned as it stands, negative by
// default.
FLOAT CModelRenderable::GetCullDistance(void) {
  CModelConfiguration *pmc = mr_pmiModelInstance != nullptr ? mr_pmiModelInstance->GetConfiguration() : nullptr;
  if (pmc == nullptr) return mr_fCullDistance;
  const FLOAT d = GetLargestStretch() * pmc->mc_fMaxDistance;
  return (mr_fCullDistance >= 0.0f && d > mr_fCullDistance) ? mr_fCullDistance : d;
}

Box3f CModelRenderable::GetLocalBox(void) {
  if (mr_pmiModelInstance != nullptr && mr_pmiModelInstance->GetConfiguration() != nullptr) {
    return mdlGetModelInstanceBox(mr_pmiModelInstance);
  }
  // A placeholder cube with sides of 1.1, so that a model without a configuration still has a box
  // to be culled by.
  return {-0.55f, -0.55f, -0.55f, 0.55f, 0.55f, 0.55f};
}

void CModelRenderable::Collect(void) {
  CModelConfiguration *pmc = mr_pmiModelInstance != nullptr ? mr_pmiModelInstance->GetConfiguration() : nullptr;
  if (pmc == nullptr) {
    // Without a configuration there is no distance to cull by; 3.0e38 in effect lifts the limit.
    CreateRenCmd(3.0e38f, TRUE);
    return;
  }
  const FLOAT d = GetCullDistance();
  CRenderableRenCmd *prc = CreateRenCmd(d, mr_bBoxDistance);
  if (prc == nullptr) return;
  // Fading starts at the nearer of two distances: the configuration's, stretched, and the cull
  // distance less the fade length. With stretch 2, a fade start of 40, a cull distance of 100 and
  // a fade length of 30, that is min(80, 70) = 70.
  FLOAT fFade = GetLargestStretch() * pmc->mc_fFadeOutStart;
  if (mr_fFadeLength >= 0.0f) fFade = std::min(fFade, d - mr_fFadeLength);
  const CModelMutator *pmm = mr_pmiModelInstance->mi_pmmMutator;
  // No distance is below zero, so a translucent model takes the fading branch even at the camera.
  if (pmm != nullptr && pmm->mm_bForceTranslucent) fFade = 0.0f;
  // Render hands the same product to mdlSetFadeDistance; the two must stay alike, or a model would
  // fade while sorted as opaque.
  if (prc->rrc_fSizeFactor * prc->rrc_fLODDistance < fFade) {
    prc->SetSortKey(HasFlags(ASF_DYNAMICSHADOW) ? MR_KEY_OPAQUE_SHADOWED : MR_KEY_OPAQUE);
    if (ren_bInverseDepthSort) prc->rc_fDepth = -prc->rc_fDepth;
  } else {
    prc->SetSortKey(MR_KEY_FADING);
    // The negated depth reverses the order within the key, farthest first. It also lets the
    // command's Execute skip fading models when ren_bOpaqueOnly is set.
    prc->rc_fDepth = -prc->rc_fDepth;
  }
  // A model being edited is left out of the occlusion test, so it is drawn whatever stands in
  // front of it.
  if ((gfx_ulCapabilities & GFX_CAP_OCCLUSIONQUERIES) && ren_bOcclusionCulling && !HasFlags(ASF_INEDITMODE)) {
    prc->rc_ulKey |= RCF_OCCLUSIONTEST;
  }
}

void CModelRenderable::Render(CRenderableRenCmd *prc) {
  if (mr_pmiModelInstance == nullptr) return;
  const FLOAT fStretch = GetLargestStretch();
  // Converts world distances to the model's unstretched scale: 100 at stretch 2 becomes 50. A
  // negative setting stays negative and so still means no override.
  mdlSetFadeLength(PerStretch(mr_fFadeLength, fStretch));
  mdlSetCullDistance(PerStretch(mr_fCullDistance, fStretch));
  mdlSetFadeDistance(prc->rrc_fSizeFactor * prc->rrc_fLODDistance);
  RenderModel(mr_pmiModelInstance, renPlacementToMatrix(prc->rrc_qvPlacement),
              prc->rrc_fLODBias * prc->rrc_fLODDistance, HasFlags(ASF_DYNAMICSHADOW));
  // The fade distance outlives the call; without this reset, models drawn by RenderForLightView
  // would fade by this command's distance.
  mdlSetFadeDistance(-1.0f);
}

void CModelRenderable::RenderForLightView(void) {
  // Only models that cast static and not dynamic shadows are drawn into light views.
  if (mr_pmiModelInstance == nullptr || !HasFlags(ASF_STATICSHADOW) || HasFlags(ASF_DYNAMICSHADOW)) return;
  // The distance of 0 keeps the result independent of where the camera is.
  RenderModel(mr_pmiModelInstance, renPlacementToMatrix(as_qvAbsPlacement), 0.0f, FALSE);
}

BOOL CModelRenderable::TestRay(void) {
  if (mr_pmiModelInstance == nullptr) return FALSE;
  return mdlCheckRayOnModel(mr_pmiModelInstance, renPlacementToMatrix(as_qvAbsPlacement), HasFlags(ASF_INEDITMODE));
}

void CModelRenderable::UpdateShaderModifiers(void) {
  if (mr_pmiModelInstance != nullptr) {
    CModelInstance::UpdateModifiers(mr_pmiModelInstance, renPlacementToMatrix(as_qvAbsPlacement));
  }
}

CString CModelRenderable::GetDescription(void) {
  CModelConfiguration *pmc = mr_pmiModelInstance != nullptr ? mr_pmiModelInstance->GetConfiguration() : nullptr;
  return pmc != nullptr ? pmc->GetFileName() : CString("None");
}

namespace {
// Returns null without an instance, so adding or removing a handler then does nothing.
CModelAnimQueue *AnimQueueOf(CModelInstance *pmi) { return pmi != nullptr ? pmi->GetAnimQueue() : nullptr; }
}  // namespace

void CModelRenderable::AddMotionHandler(CMotionHandler *pmh) {
  if (CModelAnimQueue *paq = AnimQueueOf(mr_pmiModelInstance)) paq->AddMotionHandler(pmh);
}

void CModelRenderable::RemoveMotionHandler(CMotionHandler *pmh) {
  if (CModelAnimQueue *paq = AnimQueueOf(mr_pmiModelInstance)) anmRemoveMotionHandler(paq, pmh);
}

// ---- envelope provider

CEnvelopeProvider *CModelRenderableEnvelopeProvider::Inner(void) {
  CModelInstance *pmi = mrep_pmrOwner != nullptr ? mrep_pmrOwner->mr_pmiModelInstance : nullptr;
  return pmi != nullptr ? pmi->GetEnvelopeProvider() : nullptr;
}

// Keeps the edit state as a flag on the owner, where culling reads it to exempt the model from the
// distance and frustum tests.
void CModelRenderableEnvelopeProvider::NotifyEditMode(BOOL bEditing) {
  if (mrep_pmrOwner == nullptr) return;
  if (bEditing) {
    mrep_pmrOwner->SetFlags(ASF_INEDITMODE);
  } else {
    mrep_pmrOwner->ClearFlags(ASF_INEDITMODE);
  }
}

CAnimHost *CModelRenderableEnvelopeProvider::GetAnimHost(void) {
  CEnvelopeProvider *pep = Inner();
  return pep != nullptr ? pep->GetAnimHost() : nullptr;
}

CAnimQueue *CModelRenderableEnvelopeProvider::GetAnimQueue(void) {
  CEnvelopeProvider *pep = Inner();
  return pep != nullptr ? pep->GetAnimQueue() : nullptr;
}

void CModelRenderableEnvelopeProvider::CollectTargets(CStaticStackArray<CEnvelopeTarget> &aetTargets) {
  if (CEnvelopeProvider *pep = Inner()) pep->CollectTargets(aetTargets);
}

void CModelRenderableEnvelopeProvider::CollectChannelDefaults(IDENT idTarget,
                                                              CStaticStackArray<CChannelDefault> &acdDefaults) {
  if (CEnvelopeProvider *pep = Inner()) pep->CollectChannelDefaults(idTarget, acdDefaults);
}

void CModelRenderableEnvelopeProvider::NotifyChanged(void) {}

Matrix34f CModelRenderableEnvelopeProvider::GetTargetMatrix(IDENT idTarget) {
  CEnvelopeProvider *pep = Inner();
  const Matrix34f mModel =
      pep != nullptr ? pep->GetTargetMatrix(idTarget) : CEnvelopeProvider::GetTargetMatrix(idTarget);
  // The inner matrix is in model space: a target at x = 2 in an unrotated model placed at x = 10
  // comes out at 12.
  return GetRootMatrix() * mModel;
}

Matrix34f CModelRenderableEnvelopeProvider::GetTargetRelativeMatrix(IDENT idTarget, const Matrix34f &mWorld) {
  // The way back, taken before the inner provider is asked: world x = 12 becomes 2. The rigid
  // inverse suffices because a placement holds only a rotation and a position.
  const Matrix34f mModel = mthInvertRigidMatrix34(GetRootMatrix()) * mWorld;
  CEnvelopeProvider *pep = Inner();
  return pep != nullptr ? pep->GetTargetRelativeMatrix(idTarget, mModel)
                        : CEnvelopeProvider::GetTargetRelativeMatrix(idTarget, mModel);
}

Matrix34f CModelRenderableEnvelopeProvider::GetRootMatrix(void) {
  return mrep_pmrOwner != nullptr ? renPlacementToMatrix(mrep_pmrOwner->as_qvAbsPlacement) : MTH_IDENTITY34;
}

Box3f CModelRenderableEnvelopeProvider::GetTargetBox(IDENT idTarget) {
  CEnvelopeProvider *pep = Inner();
  // Unlike the matrices, the box is passed on without conversion.
  return pep != nullptr ? pep->GetTargetBox(idTarget) : CEnvelopeProvider::GetTargetBox(idTarget);
}

void CModelRenderableEnvelopeProvider::RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected,
                                                    BOOL bHighlighted) {
  if (CEnvelopeProvider *pep = Inner()) pep->RenderTarget(mPlacement, idTarget, bSelected, bHighlighted);
}

// ---- editor models

void CEditorModelRenderable::Collect(void) {
  // TestRay checks the same flag, so a model that is not shown cannot be hit by a ray either.
  if (ren_rs.HasFlags(RSF_EDITORMODELS)) CModelRenderable::Collect();
}

BOOL CEditorModelRenderable::TestRay(void) {
  return ren_rs.HasFlags(RSF_EDITORMODELS) ? CModelRenderable::TestRay() : FALSE;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CModelRenderable, CRenderable, 4)
    MD_MEMBER(CModelInstance *, mr_pmiModelInstance, 1, SMF_OWNED)
    MD_MEMBER(FLOAT, mr_fCullDistance, 2, 0)
    MD_MEMBER(FLOAT, mr_fFadeLength, 3, 0)
    MD_MEMBER(BOOL, mr_bBoxDistance, 4, 0)
  MD_END_CLASS()

  MD_CLASS(CEditorModelRenderable, CModelRenderable, 1)
  MD_END_CLASS()

  MD_CLASS(CModelRenderableEnvelopeProvider, CEnvelopeProvider, 1)
    MD_MEMBER(CModelRenderable *, mrep_pmrOwner, 1, 0)
  MD_END_CLASS()
}
