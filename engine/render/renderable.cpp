/*
 * Keeps a renderable registered with a rendering domain as its placement changes, and supplies the
 * default behaviour that derived classes override. A placement change registers it, propagation
 * passes the move to its domain, and destruction or a new Initialize takes it out again. Drawing
 * goes through commands: the create methods return one only when culling lets it through, so
 * callers must expect null. The ray helpers bring the current query into the renderable's own
 * space and report hits back.
 */
#include "engine/render/renderable.h"

#include <new>

#include "core/meta/types/declare.h"
#include "engine/physics/ray_query.h"
#include "engine/render/culling_math.h"
#include "engine/render/object_culling.h"
#include "engine/render/render_commands.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/world.h"

namespace {
CRenderable *ren_preCurrent = nullptr;

CRenderingDomain *CurrentDomain(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_prdRendering : nullptr;
}
}  // namespace

CRenderable *renGetCurrentRenderable(void) { return ren_preCurrent; }

// Returns the previous one so that a caller can put it back afterwards, which lets such scopes
// nest.
CRenderable *renSetCurrentRenderable(CRenderable *pre) {
  CRenderable *prePrevious = ren_preCurrent;
  ren_preCurrent = pre;
  return prePrevious;
}

Matrix34f renPlacementToMatrix(const QuatVect &qv) { return renInlinePlacementMatrix(qv); }

OrientedBox3f renViewBox(const Matrix34f &mSpace, const QuatVect &qvPlacement, const Box3f &boxLocal) {
  return renViewBoxOfMatrix(mSpace, renPlacementToMatrix(qvPlacement), boxLocal);
}

OrientedBox3f renViewBoxOfMatrix(const Matrix34f &mSpace, const Matrix34f &mPlacement, const Box3f &boxLocal) {
  return renInlineViewBox(mSpace, mPlacement, boxLocal);
}

// The result is aligned to the world's axes, so rotation makes it larger: a unit cube turned 45
// degrees about one axis becomes about 1.414 wide along the other two.
Box3f renWorldBox(const QuatVect &qvPlacement, const Box3f &boxLocal) {
  return mthTransformBox(renPlacementToMatrix(qvPlacement), boxLocal);
}

CRenderable::~CRenderable() {
  // The domain holds plain pointers, so the renderable has to leave before its memory goes.
  if (re_prdDomain != nullptr) re_prdDomain->RemoveRenderable(this);
}

void CRenderable::Initialize(void) {
  // A renderable initialised again while registered leaves its old domain
  // first, so that no domain keeps a renderable it no longer owns.
  if (re_prdDomain != nullptr) re_prdDomain->RemoveRenderable(this);
  re_iEntry = -1;
  re_preVisGroup = nullptr;
  CAspect::Initialize();
}

void CRenderable::OnPlacementChanged(void) {
  CAspect::OnPlacementChanged();
  // Registration is idempotent; a registered renderable stays in its own
  // domain.
  CRenderingDomain *prd = re_prdDomain != nullptr ? re_prdDomain : CurrentDomain();
  // Without a world or a domain nothing is registered; a later placement change tries again.
  if (prd != nullptr) prd->AddRenderable(this);
}

void CRenderable::OnParentChanged(CAspect *, CAspect *) {}

void CRenderable::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  if (re_prdDomain != nullptr) re_prdDomain->UpdateRenderable(this);
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

// By default a renderable adds no commands and draws nothing.
void CRenderable::Collect(void) {}
void CRenderable::Render(CRenderableRenCmd *) {}
void CRenderable::RenderSimple(CEffectRenCmd *) {}
void CRenderable::RenderForLightView(void) {}
void CRenderable::UpdateShaderModifiers(void) {}
BOOL CRenderable::IsSpecialRenderable(void) { return FALSE; }
CString CRenderable::GetDescription(void) { return "None"; }
void CRenderable::AddMember(CRenderable *) {}
void CRenderable::RemoveMember(CRenderable *) {}
void CRenderable::ReleaseMembers(void) {}

CRenderableRenCmd *CRenderable::CreateRenCmd(FLOAT fVisibilityDistance, BOOL bMeasureToBox) {
  return renCullToNewCommand(this, fVisibilityDistance, bMeasureToBox);
}

CEffectRenCmd *CRenderable::CreateEffectRenCmd(void) {
  // Constructing the command already puts it on the current view's list, before culling has
  // decided anything.
  CEffectRenCmd *pec = new (renAllocateRenCmd(sizeof(CEffectRenCmd))) CEffectRenCmd;
  if (!renCullEffect(pec, this)) {
    // Undone at once, while the command is still last on the list and in the scratch pool;
    // renDeleteRenCmd refuses it otherwise.
    renDeleteRenCmd(pec);
    return nullptr;
  }
  return pec;
}

Ray3f CRenderable::GetLocalQueryRay(void) const {
  const Ray3f ray = cldGetRay();
  const Matrix33f mRT = mthTransposeMatrix33(mthQuatToMatrix(as_qvAbsPlacement.q));
  // The inverse of the placement: subtract the position, then turn back by the transposed
  // rotation. The direction is only rotated and keeps its length, so a distance along the local
  // ray is also the world distance and can go to AcceptRayHit as it is. For an unrotated placement
  // at (0, 0, 5), a ray from (0, 0, 7) starts at (0, 0, 2).
  return {mRT * (ray.pos - as_qvAbsPlacement.v), mRT * ray.dir};
}

BOOL CRenderable::AcceptRayHit(FLOAT t) { return cldTakeRayHitDistance(t); }

MD_DECLARATIONS(Engine) {
  MD_ENUM(RenderableAspectFlags, 1)
    MD_VALUE(ASF_INVISIBLE, "Invisible")
    MD_VALUE(ASF_INEDITMODE, "In edit mode")
    MD_VALUE(ASF_DYNAMICSHADOW, "Dynamic shadow")
    MD_VALUE(ASF_VISGROUP, "Visibility group")
    MD_VALUE(ASF_HIGHPRIORITY, "High priority")
    MD_VALUE(ASF_FROZENVISIBLE, "Frozen visible")
    MD_VALUE(ASF_CONDITIONAL_VISIBILITY, "Conditional visibility")
    MD_VALUE(ASF_STATICSHADOW, "Static shadow")
  MD_END_ENUM()

  MD_CLASS(CRenderable, CAspect, 2)
    MD_MEMBER(INDEX, re_iEntry, 1, 0)
    MD_MEMBER(CVisGroupRenderable *, re_preVisGroup, 2, 0)
    MD_MEMBER(FLOAT, re_fFrozenDistance, 3, 0)
  MD_END_CLASS()
}
