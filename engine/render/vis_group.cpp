/*
 * Collects, tests and draws groups of renderables that a view can skip together. Collect culls a
 * box, reads the result of its earlier occlusion query and gathers the members if enough pixels
 * were seen; seen or hidden, the command stays, and TestVisibility later uses it to decide on the
 * next query. The sort key set in Collect is what tells TestVisibility which of the two cases it
 * has. Members are not owned: group and member point at each other, and a group that leaves its
 * domain gives them back for a new placement.
 */
#include "engine/render/vis_group.h"

#include <new>

#include "core/math/primitive.h"
#include "core/math/projection.h"
#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler.h"
#include "engine/render/object_culling.h"
#include "engine/render/rendering_domain.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "engine/world/entity.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/occlusion_queries.h"

namespace {
constexpr ULONG VIS_KEY_BOX = 0x80000;       // the box itself, with the translucent commands
constexpr ULONG VIS_KEY_OCCLUDED = 0x50000;  // the group was hidden last frame
constexpr ULONG VIS_KEY_VISIBLE = 0xA0000;   // the group was seen

BOOL QueriesEnabled(void) { return (gfx_ulCapabilities & GFX_CAP_OCCLUSIONQUERIES) && ren_bOcclusionCulling; }

void BeginScope(const char *strName) {
  if (prf_bShowProfiler) prfBeginScope(strName, 0.0f);
}
void EndScope(void) {
  if (prf_bShowProfiler) prfEndScope();
}
}  // namespace

void renCollectRenderable(CRenderable *pre) {
  if (pre->HasFlags(ASF_INVISIBLE)) return;
  CEntity *pen = pre->as_penOwner;
  // The null test keeps renderables without an owner from matching a viewer that is null.
  if (pen != nullptr && pen == ren_penViewer) return;
  if (pre->HasFlags(ASF_CONDITIONAL_VISIBILITY) && pen != nullptr && !pen->IsRenderableVisible(pre)) return;
  pre->Collect();
}

// ---- groups

CVisGroupRenderable::CVisGroupRenderable(void) {
  re_creMembers.SetGrowStep(16);
  SetFlags(ASF_VISGROUP);
}

CVisGroupRenderable::~CVisGroupRenderable() {
  // Here, while ReleaseMembers is still the group's own.
  if (re_prdDomain != nullptr) re_prdDomain->RemoveRenderable(this);
  re_creMembers.Clear();
}

void CVisGroupRenderable::Initialize(void) {
  // A registered group hands its members back before it forgets them.
  if (re_prdDomain != nullptr) re_prdDomain->RemoveRenderable(this);
  re_creMembers.Clear();
  CRenderable::Initialize();
}

void CVisGroupRenderable::AddMember(CRenderable *pre) {
  re_creMembers.Add(pre);
  pre->re_preVisGroup = this;
}

void CVisGroupRenderable::RemoveMember(CRenderable *pre) {
  if (re_creMembers.Find(pre) >= 0) re_creMembers.RemoveOrdered(pre);
  pre->re_preVisGroup = nullptr;
}

// Needs re_prdDomain to be still set: without a domain the members are just let go, with one each
// is attached without a group and then assigned anew.
void CVisGroupRenderable::ReleaseMembers(void) {
  CRenderingDomain *prd = re_prdDomain;
  for (INDEX i = 0; i < re_creMembers.Count(); i++) {
    CRenderable *pre = re_creMembers[i];
    pre->re_preVisGroup = nullptr;
    if (prd == nullptr) continue;
    prd->AttachRenderable(pre, nullptr);
    prd->AssignVisGroup(pre);
  }
  re_creMembers.Clear();
}

void CVisGroupRenderable::CollectMembers(void) {
  for (INDEX i = 0; i < re_creMembers.Count(); i++) renCollectRenderable(re_creMembers[i]);
}

// ---- boxes

Box3f CVisBoxRenderable::GetLocalBox(void) {
  const Vector3f vHalf = re_vSize * 0.5f;
  return {-vHalf.x, -vHalf.y, -vHalf.z, vHalf.x, vHalf.y, vHalf.z};
}

void CVisBoxRenderable::Collect(void) {
  BeginScope("GetVisibility");
  // The visible box gets a command of its own, made before the group's test, so a hidden group can
  // still be shown.
  if (ren_rs.HasFlags(RSF_VISIBILITY)) {
    CRenderableRenCmd *prc = CreateRenCmd(re_fCullDistance, TRUE);
    if (prc != nullptr) {
      prc->SetSortKey(VIS_KEY_BOX);
      prc->rc_fDepth = -prc->rc_fDepth;
    }
  }
  if (!ren_bVisibilityGroups) {
    CollectMembers();
    EndScope();
    return;
  }
  CVisBoxRenCmd *pvc = new (renAllocateRenCmd(sizeof(CVisBoxRenCmd))) CVisBoxRenCmd;
  if (!renCullRenderable(pvc, this, re_fCullDistance, TRUE)) {
    renDeleteRenCmd(pvc);
    EndScope();
    return;
  }
  BOOL bVisible = TRUE;
  if (QueriesEnabled()) {
    // A key without a result keeps the group visible.
    SLONG slPixels = 2147483647;
    gfxGetOcclusionTestResult(pvc->GetQueryKey(), &slPixels, nullptr, nullptr);
    bVisible = slPixels >= ren_ctOcclusionPassThreshold;
  }
  // A hidden group keeps its command so that its box can be queried again; without that no new
  // query would find it visible.
  if (!bVisible) {
    pvc->SetSortKey(VIS_KEY_OCCLUDED);
    pvc->rc_fDepth = 0.0f;
    pvc->vbc_bVisible = FALSE;
    EndScope();
    return;
  }
  pvc->SetSortKey(VIS_KEY_VISIBLE);
  pvc->rc_fDepth = 0.0f;
  // A nested group lies one deeper than the group around it, so depths run 0, 1, 2 from the
  // outside in. The flag tells the outer group that something inside it was seen.
  if (CRenderableRenCmd *prcEnclosing = pvc->rrc_prcEnclosing) {
    pvc->rc_fDepth = prcEnclosing->rc_fDepth + 1.0f;
    prcEnclosing->rc_ulKey |= RCF_ENCLOSEDDRAWN;
  }
  // Commands made by the members see this group as enclosing; the previous one is put back
  // afterwards so that later siblings do not land inside this group.
  CRenderableRenCmd *prcPrevious = renSetEnclosingCommand(pvc);
  CollectMembers();
  renSetEnclosingCommand(prcPrevious);
  pvc->vbc_bVisible = bVisible;
  EndScope();
}

BOOL CVisBoxRenderable::TestVisibility(CVisBoxRenCmd *pvc) {
  BOOL bOutcome = FALSE;
  const ULONG ulKey = pvc->GetQueryKey();
  if (re_bOcclusionTest) {
    // A group whose members were collected needs no box query while something inside it is drawn.
    if (pvc->GetSortKey() == VIS_KEY_VISIBLE) {
      // Members passed culling and nothing inside was drawn: take the group
      // for hidden next frame, so that its box is tested with a real query.
      if ((pvc->rc_ulKey & RCF_ENCLOSES) && !(pvc->rc_ulKey & RCF_ENCLOSEDDRAWN)) {
        if (QueriesEnabled()) {
          gfxGetOcclusionTestResult(ulKey, nullptr, nullptr, nullptr);
          bOutcome = gfxSetOcclusionTestResult(ulKey, FALSE, 0.0f, 0);
        }
      } else {
        bOutcome = TRUE;
      }
    } else {
      BeginScope("TestVisibility");
      if (QueriesEnabled()) {
        const CViewRenCmd *pvrc = pvc->rc_pvrcParent;
        // With a near distance of 0.1 the margin is 0.2. For a viewer within it the near plane
        // could cut the box faces away, so no query is issued.
        const FLOAT fMargin = (pvrc != nullptr ? mthGetNearDistance(pvrc->vrc_mProjection) : 0.0f) + 0.1f;
        if (mthIsPointInOrientedBoxEx(pvc->rrc_obView, {0.0f, 0.0f, 0.0f}, fMargin)) {
          bOutcome = FALSE;
        } else if (gfxBeginOcclusionTest(ulKey, 0.0f, 0)) {
          // Depth is tested but neither depth nor colour is written, so the box is counted without
          // leaving a trace in the picture.
          gfx_ftAPI.EnableDepthTest();
          gfx_ftAPI.DisableDepthWrite();
          gfx_ftAPI.DisableAlphaTest();
          gfx_ftAPI.DisableBlend();
          gfx_ftAPI.ColorMask(FALSE, FALSE, FALSE, FALSE);
          gfuDrawSolidBox(renPlacementToMatrix(pvc->rrc_qvPlacement), GetLocalBox(), 0);
          gfx_ftAPI.ColorMask(TRUE, TRUE, TRUE, TRUE);
          gfxEndOcclusionTest();
          bOutcome = TRUE;
        }
      } else {
        gfxGetOcclusionTestResult(ulKey, nullptr, nullptr, nullptr);
      }
      EndScope();
    }
  }
  if (ren_bShowOccludees) {
    // Magenta marks a hidden group, green one with a TRUE outcome, cyan the rest.
    const COLOR col = !pvc->vbc_bVisible ? 0x00FF00FF : (bOutcome ? 0x003FFF3F : 0x0000FFFF);
    renDrawOccludeeBox(pvc->rrc_qvPlacement, GetLocalBox(), col);
  }
  return bOutcome;
}

void CVisBoxRenderable::Render(CRenderableRenCmd *prc) {
  gfxSetModelMatrix(renPlacementToMatrix(prc->rrc_qvPlacement));
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.DisableAlphaTest();
  // No depth writes and an alpha of 0x55, a third, let the things behind the box show through.
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  CPrimitiveDesc pd;
  pd.pd_prtType = PRT_BOX;
  pd.pd_fSizeX = re_vSize.x;
  pd.pd_fSizeY = re_vSize.y;
  pd.pd_fSizeZ = re_vSize.z;
  gfuDrawPrimitive(pd, 0x5500FF00, FALSE);
}

BOOL CVisBoxRenderable::TestRay(void) {
  // Boxes can be picked just while they are shown.
  if (!ren_rs.HasFlags(RSF_VISIBILITY)) return FALSE;
  const Box1f tt = mthIntersectRayBox(GetLocalQueryRay(), GetLocalBox());
  return !tt.IsEmpty() && AcceptRayHit(tt.x0);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CVisGroupRenderable, CRenderable, 2)
    MD_MEMBER(CDynamicContainer<CRenderable>, re_creMembers, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CVisBoxRenderable, CVisGroupRenderable, 3)
    MD_MEMBER(Vector3f, re_vSize, 1, 0)
    MD_MEMBER(FLOAT, re_fCullDistance, 2, 0)
    MD_MEMBER(BOOL, re_bOcclusionTest, 3, 0)
  MD_END_CLASS()
}
