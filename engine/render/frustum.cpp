/*
 * Keeps the view's six clip planes, derives world-space versions on demand, and draws the current
 * world into a light's view. Setting the planes or forgetting the world frustum only clears a
 * flag; the next renGetWorldFrustum does the work from the view matrix then in force. The state is
 * global, so the light pass replaces the planes of the view before it.
 */
#include "engine/render/frustum.h"

#include <algorithm>
#include <cmath>

#include "core/math/projection.h"
#include "engine/render/culling_math.h"
#include "engine/render/render_commands.h"
#include "engine/render/renderable.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/world.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/software_shaders.h"
#include "engine/render/shader.h"

namespace {
Plane4f ren_aplFrustum[6] = {};
CWorldFrustum ren_wfFrustum;
BOOL ren_bWorldFrustumMade = FALSE;
}  // namespace

void renSetFrustumPlanes(const Matrix44f &m) {
  ren_aplFrustum[0] = mthFrustumNearPlane(m);
  ren_aplFrustum[1] = mthFrustumLeftPlane(m);
  ren_aplFrustum[2] = mthFrustumRightPlane(m);
  ren_aplFrustum[3] = mthFrustumFarPlane(m);
  ren_aplFrustum[4] = mthFrustumTopPlane(m);
  ren_aplFrustum[5] = mthFrustumBottomPlane(m);
  ren_bWorldFrustumMade = FALSE;
}

void renForgetWorldFrustum(void) { ren_bWorldFrustumMade = FALSE; }

const CWorldFrustum &renGetWorldFrustum(void) {
  if (ren_bWorldFrustumMade) return ren_wfFrustum;
  // A view point is A p + t, so n · (A p + t) + w = (Aᵀ n) · p + (n · t + w).
  const FLOAT *m = renGetViewMatrix().m;
  // The matrix is stored by rows of four: m[j], m[4 + j] and m[8 + j] form column j, and m[3],
  // m[7] and m[11] are the translation.
  for (INDEX k = 0; k < 6; k++) {
    const Plane4f &pl = ren_aplFrustum[k];
    Vector3f &n = ren_wfFrustum.wf_avNormal[k];
    FLOAT fSpread = 0.0f;
    for (INDEX j = 0; j < 3; j++) {
      n[j] = pl.x * m[j] + pl.y * m[4 + j] + pl.z * m[8 + j];
      // Absolute values keep large terms from cancelling out of sight: 0.5, -0.5 and 0.1 sum to a
      // normal component of 0.1 but a spread of 1.1. The largest of the three axes is kept.
      fSpread = std::max(fSpread, std::fabs(pl.x * m[j]) + std::fabs(pl.y * m[4 + j]) + std::fabs(pl.z * m[8 + j]));
    }
    ren_wfFrustum.wf_afD[k] = pl.x * m[3] + pl.y * m[7] + pl.z * m[11] + pl.w;
    ren_wfFrustum.wf_afNormalLength[k] = mthLength(n);
    ren_wfFrustum.wf_afSpread[k] = fSpread;
    ren_wfFrustum.wf_afOffset[k] =
        std::fabs(pl.x * m[3]) + std::fabs(pl.y * m[7]) + std::fabs(pl.z * m[11]) + std::fabs(pl.w);
  }
  ren_bWorldFrustumMade = TRUE;
  return ren_wfFrustum;
}

const Plane4f *renGetFrustumPlanes(void) { return ren_aplFrustum; }

INDEX renTestBoxInFrustum(const OrientedBox3f &box) { return renInlineBoxInFrustum(ren_aplFrustum, box); }

// On return the light's planes and view matrix are still set; only the shader override is taken
// back. Without a world or a domain nothing is drawn.
void renRenderWorldForLightView(void) {
  CWorld *pwo = wldGetCurrentWorld();
  CRenderingDomain *prd = pwo != nullptr ? pwo->wo_prdRendering : nullptr;
  renSetFrustumPlanes(swr_mLightProjection);
  renSetViewMatrix(swr_mLightView);
  CShader *psh = swr_pshDepthShader.Get();
  shaSetOverrideShader(psh, psh != nullptr ? psh->sh_psaDefault : nullptr);
  for (INDEX i = 0; prd != nullptr && i < prd->rd_creRenderables.Count(); i++) {
    CRenderable *pre = prd->rd_creRenderables[i];
    const OrientedBox3f ob = renViewBox(swr_mLightView, pre->as_qvAbsPlacement, pre->GetLocalBox());
    BOOL bOutside = FALSE;
    // Only a box wholly behind one plane is dropped; a crossing box is drawn.
    for (INDEX p = 0; p < 6 && !bOutside; p++) bOutside = mthClassifyBoxToPlane(ren_aplFrustum[p], ob) < 0;
    if (bOutside) continue;
    CRenderable *prePrevious = renSetCurrentRenderable(pre);
    pre->RenderForLightView();
    renSetCurrentRenderable(prePrevious);
  }
  shaSetOverrideShader(nullptr, nullptr);
}
