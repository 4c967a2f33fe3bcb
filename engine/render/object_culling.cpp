#include "engine/render/object_culling.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/handles/handles.h"
#include "core/profiler/profiler.h"
#include "engine/render/culling_math.h"
#include "engine/render/renderable.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "engine/render/vis_group.h"
#include "engine/render/frustum.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/gfx/shader_streams.h"

namespace {
CRenderableRenCmd *ren_prcEnclosing = nullptr;

// A query's state byte: the object was visible (2) and crossed the frustum (1).
constexpr UBYTE OQS_CROSSING = 1;
constexpr UBYTE OQS_VISIBLE = 2;

void BeginScope(const char *strName) {
  if (prf_bShowProfiler) prfBeginScope(strName, 0.0f);
}
void EndScope(void) {
  if (prf_bShowProfiler) prfEndScope();
}
void Sample(FLOAT fAmount) {
  if (prf_bShowProfiler) prfAddSample(fAmount, nullptr, 1);
}

FLOAT SquaredLength(const Vector3f &v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The squared distance from a point to a box, 0 inside.
FLOAT SquaredDistanceToBox(const Vector3f &p, const Box3f &box) {
  const Vector3f vNearest = {std::clamp(p.x, box.x0, box.x1), std::clamp(p.y, box.y0, box.y1),
                             std::clamp(p.z, box.z0, box.z1)};
  return SquaredLength(p - vNearest);
}

Vector3f ToLocal(const QuatVect &qv, const Vector3f &p) {
  return mthTransposeMatrix33(mthQuatToMatrix(qv.q)) * (p - qv.v);
}
// The same from the placement's matrix: its rotation's columns are the
// rows of the inverse.
Vector3f ToLocal(const Matrix34f &mPlacement, const Vector3f &p) {
  const Vector3f d = p - mPlacement.Column(3);
  const FLOAT *m = mPlacement.m;
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// Whether this frame's query is worth making: the object is small on screen
// (or its box is elongated and small in area).
BOOL SmallOnScreen(const CRenderableRenCmd &rc, FLOAT fSizeThreshold) {
  const CViewRenCmd *pvrc = rc.rc_pvrcParent;
  if (pvrc == nullptr) return TRUE;
  const Matrix44f &P = pvrc->vrc_mProjection;
  const Vector3f vHalf = rc.rrc_obView.ob_vHalfSize;
  const FLOAT r = 0.5f * mthLength(vHalf);
  const FLOAT z = rc.rrc_obView.Centre().z;
  const FLOAT w = -r * P(3, 0) - z * P(3, 2) + P(3, 3);
  const FLOAT s = std::fabs(r * P(0, 0) / w);
  if (s < fSizeThreshold) return TRUE;
  const FLOAT fSmallest = std::min({vHalf.x, vHalf.y, vHalf.z});
  if (s >= fSizeThreshold * r / fSmallest) return FALSE;
  FLOAT fMinX = 3.0e38f, fMaxX = -3.0e38f, fMinY = 3.0e38f, fMaxY = -3.0e38f;
  for (INDEX i = 0; i < 8; i++) {
    Vector3f v = rc.rrc_obView.Centre();
    for (INDEX a = 0; a < 3; a++) v = v + rc.rrc_obView.Axis(a) * ((i >> a & 1) ? vHalf[a] : -vHalf[a]);
    const FLOAT fW = P(3, 0) * v.x + P(3, 1) * v.y + P(3, 2) * v.z + P(3, 3);
    const FLOAT fX = (P(0, 0) * v.x + P(0, 1) * v.y + P(0, 2) * v.z + P(0, 3)) / fW;
    const FLOAT fY = (P(1, 0) * v.x + P(1, 1) * v.y + P(1, 2) * v.z + P(1, 3)) / fW;
    fMinX = std::min(fMinX, fX);
    fMaxX = std::max(fMaxX, fX);
    fMinY = std::min(fMinY, fY);
    fMaxY = std::max(fMaxY, fY);
  }
  Sample(1.0f);
  return (fMaxX - fMinX) * (fMaxY - fMinY) < fSizeThreshold;
}

// The local box as a solid, under the placement, with colour writes off:
// the stand-in of a hidden object (or group) in its occlusion query.
void DrawQueryBox(const QuatVect &qvPlacement, const Box3f &boxLocal) {
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.DisableBlend();
  gfx_ftAPI.ColorMask(FALSE, FALSE, FALSE, FALSE);
  gfuDrawSolidBox(renPlacementToMatrix(qvPlacement), boxLocal, 0);
  gfx_ftAPI.ColorMask(TRUE, TRUE, TRUE, TRUE);
}
}  // namespace

CRenderableRenCmd *renGetEnclosingCommand(void) { return ren_prcEnclosing; }

CRenderableRenCmd *renSetEnclosingCommand(CRenderableRenCmd *prc) {
  CRenderableRenCmd *prcPrevious = ren_prcEnclosing;
  ren_prcEnclosing = prc;
  return prcPrevious;
}

void renDrawOccludeeBox(const QuatVect &qvPlacement, const Box3f &boxLocal, COLOR col) {
  const BOOL bFog = shaIsFogEnabled();
  if (bFog) shaDisableFog();
  FLOAT afRange[2] = {0.0f, 1.0f};
  gfxGetStatus(GFX_DEPTH_RANGE, afRange);
  renSetDepthRange(0.0f, 0.0f);
  gfx_ftAPI.DisableBlend();
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.EnableDepthWrite();
  gfxSetModelMatrix(renPlacementToMatrix(qvPlacement));
  gfuDrawAlignedBox(boxLocal, 0, col);
  renSetDepthRange(afRange[0], afRange[1]);
  if (bFog) shaSetFog(0, 0.0f, 0.0f);
}

namespace {
// What culling finds out about a renderable, before any command is made for
// it: in a large view most renderables are rejected, and a command made
// only to be taken back costs its construction and its place in the list.
struct CullAnswer {
  Box3f ca_boxLocal;
  QuatVect ca_qvPlacement;
  OrientedBox3f ca_obView;
  FLOAT ca_fLODDistance;
  FLOAT ca_fLODBias;
  FLOAT ca_fDepth;
  BOOL ca_bCrossing;
};

// TRUE only where the view-space test below surely finds the box wholly
// behind one of the planes: most renderables of a large view are rejected
// here without their placement's matrix or view box. Every point of the
// box lies within rho of the placement's position (the rotation of a
// quaternion of squared length s stretches by at most 1 + 2|s - 1|), so
// the plane's distance at the position plus the normal's length times rho
// bounds the box's nearest distance; the margin stays a hundred times wider
// than the rounding of either test.
BOOL SurelyOutsideFrustum(const CWorldFrustum &wf, const QuatVect &qv, const Box3f &box) {
  const Quaternion4f &q = qv.q;
  const FLOAT s = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(std::fabs(s - 1.0f) <= 0.01f)) return FALSE;
  const Vector3f c = (box.Min() + box.Max()) * 0.5f, h = (box.Max() - box.Min()) * 0.5f;
  const FLOAT fRho =
      1.02f * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) + std::fabs(h.x) + std::fabs(h.y) + std::fabs(h.z));
  const Vector3f &v = qv.v;
  const FLOAT fReach = std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z) + 3.0f * fRho;
  for (INDEX k = 0; k < 6; k++) {
    const Vector3f &n = wf.wf_avNormal[k];
    const FLOAT d = n.x * v.x + n.y * v.y + n.z * v.z + wf.wf_afD[k];
    const FLOAT fMargin = 1e-4f * (wf.wf_afSpread[k] * fReach + wf.wf_afOffset[k]);
    // Written so that a NaN never rejects.
    if (d + wf.wf_afNormalLength[k] * fRho < -fMargin) return TRUE;
  }
  return FALSE;
}

// TRUE when the renderable is seen by the view; a renderable that passes
// gets its command, so what passing records (frozen distance, enclosing
// flag) is recorded here.
BOOL Cull(CullAnswer &ca, CRenderable *pre, const CViewRenCmd *pvrc, FLOAT fVisibilityDistance, BOOL bMeasureToBox) {
  BeginScope("ObjectCulling");
  BOOL bFrozen = FALSE;
  if (ren_bFreezeVisibility == 2) {
    if (!pre->HasFlags(ASF_FROZENVISIBLE)) {
      EndScope();
      return FALSE;
    }
    bFrozen = TRUE;
  }
  ca.ca_boxLocal = pre->GetLocalBox();
  ca.ca_qvPlacement = pre->as_qvAbsPlacement;
  // The rotation once, for the distance and the view box both.
  Matrix34f mPlacement;
  const Vector3f &vCamera = renGetCameraPosition();
  const BOOL bForced = bFrozen || pre->HasFlags(ASF_INEDITMODE);
  const FLOAT fCot = pvrc != nullptr ? pvrc->vrc_fCotHalfFOV : 1.0f;
  const FLOAT fTan = pvrc != nullptr ? pvrc->vrc_fTanHalfFOV : 1.0f;
  const FLOAT fL = fVisibilityDistance * fCot;
  const FLOAT fLimit = fL * fL;
  const auto Distance = [&](void) {
    return bMeasureToBox ? SquaredDistanceToBox(ToLocal(mPlacement, vCamera), ca.ca_boxLocal)
                         : SquaredLength(vCamera - ca.ca_qvPlacement.v);
  };
  // Both tests only answer; whichever rejects more cheaply goes first. With
  // no finite limit (3e38) the distance rejects almost nothing, and most of
  // a large view's renderables lie outside the frustum.
  const BOOL bDistanceFirst = fLimit < 3.0e38f;
  FLOAT fD = 0.0f;
  if (bDistanceFirst) {
    mPlacement = renInlinePlacementMatrix(ca.ca_qvPlacement);
    fD = Distance();
    if (!bForced && fD >= fLimit) {
      EndScope();
      return FALSE;
    }
  }
  const BOOL bFrustumRejects = ren_bFrustumCulling && !bForced;
  if (bFrustumRejects && SurelyOutsideFrustum(renGetWorldFrustum(), ca.ca_qvPlacement, ca.ca_boxLocal)) {
    EndScope();
    return FALSE;
  }
  if (!bDistanceFirst) mPlacement = renInlinePlacementMatrix(ca.ca_qvPlacement);
  ca.ca_obView = renInlineViewBox(renGetViewMatrix(), mPlacement, ca.ca_boxLocal);
  const INDEX iSide = renInlineBoxInFrustum(renGetFrustumPlanes(), ca.ca_obView);
  if (iSide < 0 && bFrustumRejects) {
    EndScope();
    return FALSE;
  }
  if (!bDistanceFirst) {
    fD = Distance();
    if (!bForced && fD >= fLimit) {
      EndScope();
      return FALSE;
    }
  }
  ca.ca_bCrossing = iSide == 0;
  FLOAT fDepthFactor = 1.0f;
  if (bFrozen) {
    ca.ca_fLODDistance = pre->re_fFrozenDistance;
    ca.ca_fLODBias = 1.0f;
  } else {
    ca.ca_fLODDistance = std::sqrt(fD) * fTan;
    ca.ca_fLODBias = ren_fLODBias;
    const Vector3f vDiagonal = ca.ca_boxLocal.Max() - ca.ca_boxLocal.Min();
    // The camera inside the object: it goes before the others of its key.
    if (fD < 0.25f * SquaredLength(vDiagonal) && mthIsPointInOrientedBox(ca.ca_obView, {0.0f, 0.0f, 0.0f})) {
      fDepthFactor = 0.001f;
    }
  }
  if (ren_bFreezeVisibility == 1) {
    pre->re_fFrozenDistance = ca.ca_fLODDistance;
    fDepthFactor = 1.0f;
  }
  ca.ca_fDepth = fDepthFactor * ca.ca_fLODDistance;
  if (ren_prcEnclosing != nullptr) ren_prcEnclosing->rc_ulKey |= RCF_ENCLOSES;
  EndScope();
  return TRUE;
}

void Fill(CRenderableRenCmd &rc, CRenderable *pre, const CullAnswer &ca) {
  rc.rrc_boxLocal = ca.ca_boxLocal;
  rc.rrc_qvPlacement = ca.ca_qvPlacement;
  rc.rrc_obView = ca.ca_obView;
  rc.rrc_preRenderable = pre;
  rc.rrc_bCrossing = ca.ca_bCrossing;
  rc.rrc_fLODDistance = ca.ca_fLODDistance;
  rc.rrc_fLODBias = ca.ca_fLODBias;
  rc.rrc_fSizeFactor = 1.0f;
  rc.rc_fDepth = ca.ca_fDepth;
  rc.rrc_prcEnclosing = ren_prcEnclosing;
}
}  // namespace

BOOL renCullRenderable(CRenderableRenCmd *prc, CRenderable *pre, FLOAT fVisibilityDistance, BOOL bMeasureToBox) {
  CullAnswer ca;
  if (!Cull(ca, pre, prc->rc_pvrcParent, fVisibilityDistance, bMeasureToBox)) return FALSE;
  Fill(*prc, pre, ca);
  return TRUE;
}

CRenderableRenCmd *renCullToNewCommand(CRenderable *pre, FLOAT fVisibilityDistance, BOOL bMeasureToBox) {
  // The view a command made now would join.
  CullAnswer ca;
  if (!Cull(ca, pre, renGetCurrentViewCommand(), fVisibilityDistance, bMeasureToBox)) return nullptr;
  CRenderableRenCmd *prc = new (renAllocateRenCmd(sizeof(CRenderableRenCmd))) CRenderableRenCmd;
  Fill(*prc, pre, ca);
  return prc;
}

BOOL renCullEffect(CEffectRenCmd *pec, CRenderable *pre) {
  BeginScope("EffectCulling");
  pec->erc_boxLocal = pre->GetLocalBox();
  pec->erc_qvPlacement = pre->as_qvAbsPlacement;
  const Vector3f p = ToLocal(pec->erc_qvPlacement, renGetCameraPosition());
  const Box3f &box = pec->erc_boxLocal;
  const BOOL bInside =
      p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1 && p.z >= box.z0 && p.z <= box.z1;
  if (!bInside) {
    Sample(1.0f);
    EndScope();
    return FALSE;
  }
  pec->rc_fDepth = 0.0f;
  pec->erc_preEffect = pre;
  EndScope();
  return TRUE;
}

ULONG CRenderableRenCmd::GetQueryKey(void) const {
  const ULONG ulIdentity = hdlPointerToHandle(rrc_preRenderable);
  return renQueryKey(ulIdentity, rc_pvrcParent != nullptr ? &rc_pvrcParent->vrc_ulQueryKey : nullptr);
}

void CRenderableRenCmd::Execute(void) {
  if (ren_ctOcclusionPassThreshold < 1) ren_ctOcclusionPassThreshold = 1;
  const INDEX ctThreshold = ren_ctOcclusionPassThreshold;
  const FLOAT fSizeThreshold = ren_fOcclusionSizeTreshold;
  if (ren_bOpaqueOnly && rc_fDepth < 0.0f) return;
  // Without the API's queries there is no record to read or begin, and the
  // key (a handle lookup and a checksum) would go unused.
  const ULONG ulKey = (gfx_ulCapabilities & GFX_CAP_OCCLUSIONQUERIES) ? GetQueryKey() : 0;
  BOOL bDraw = TRUE, bVisible = FALSE, bOccluded = FALSE, bQueryBegun = FALSE;
  UBYTE ubState = 0, ubNewState = 0;
  if (rc_ulKey & RCF_OCCLUSIONTEST) {
    BeginScope("GetOcclusionCullingResult");
    SLONG slPixels = 0x7FFFFFFF;
    gfxGetOcclusionTestResult(ulKey, &slPixels, &ubState, nullptr);
    bVisible = slPixels >= ctThreshold;
    bOccluded = !bVisible;
    bDraw = bVisible || ubState == (OQS_VISIBLE | OQS_CROSSING);
    EndScope();

    BeginScope("TestOcclusionCulling");
    BOOL bQuery = TRUE;
    // No query while the camera is inside the box's bounding sphere.
    if (SquaredLength(rrc_obView.Centre()) <= SquaredLength(rrc_obView.ob_vHalfSize)) {
      bQuery = FALSE;
    } else if (fSizeThreshold < 1.0f) {
      BeginScope("OcclusionSizeTreshold");
      bQuery = SmallOnScreen(*this, fSizeThreshold);
      EndScope();
    }
    if (bQuery) {
      ubNewState = UBYTE((bVisible ? OQS_VISIBLE : 0) | (rrc_bCrossing ? OQS_CROSSING : 0));
      bQueryBegun = gfxBeginOcclusionTest(ulKey, 0.0f, ubNewState);
    }
    if (bQueryBegun && bOccluded) {
      BeginScope("RenderBoundingBox");
      DrawQueryBox(rrc_qvPlacement, rrc_boxLocal);
      gfxEndOcclusionTest();
      EndScope();
    }
    if (!bQueryBegun) {
      bDraw = TRUE;
      bVisible = FALSE;
      bOccluded = FALSE;
    }
    EndScope();
  } else {
    gfxGetOcclusionTestResult(ulKey, nullptr, nullptr, nullptr);
  }
  if (bDraw) {
    if (rrc_prcEnclosing != nullptr) rrc_prcEnclosing->rc_ulKey |= RCF_ENCLOSEDDRAWN;
    CRenderable *prePrevious = renSetCurrentRenderable(rrc_preRenderable);
    rrc_preRenderable->Render(this);
    renSetCurrentRenderable(prePrevious);
    if (ren_bFreezeVisibility == 1) rrc_preRenderable->SetFlags(ASF_FROZENVISIBLE);
    if (bQueryBegun && bVisible) {
      // The visible object's query spans its real draw.
      gfxEndOcclusionTest();
      BeginScope("TestOcclusionCulling");
      Sample(0.0f);
      EndScope();
    }
  }
  if (ren_bShowOccludees) {
    COLOR col = (!bVisible && !bOccluded) ? 0x003F3FFF : (bDraw ? 0x0000BF00 : 0x00FF0000);
    if ((bQueryBegun ? ubNewState : ubState) & OQS_CROSSING) col = (col >> 1) & 0x7F7F7F7F;
    renDrawOccludeeBox(rrc_qvPlacement, rrc_boxLocal, col);
  }
}

void CVisBoxRenCmd::Execute(void) {
  CVisBoxRenderable *pvb = static_cast<CVisBoxRenderable *>(rrc_preRenderable);
  pvb->TestVisibility(this);
  if (ren_bFreezeVisibility == 1 && vbc_bVisible) pvb->SetFlags(ASF_FROZENVISIBLE);
}

void CEffectRenCmd::Execute(void) {
  if (ren_bOpaqueOnly && rc_fDepth < 0.0f) return;
  erc_preEffect->RenderSimple(this);
}
