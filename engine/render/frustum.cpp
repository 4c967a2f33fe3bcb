#include "engine/render/frustum.h"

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
}  // namespace

void renSetFrustumPlanes(const Matrix44f &m) {
  ren_aplFrustum[0] = mthFrustumNearPlane(m);
  ren_aplFrustum[1] = mthFrustumLeftPlane(m);
  ren_aplFrustum[2] = mthFrustumRightPlane(m);
  ren_aplFrustum[3] = mthFrustumFarPlane(m);
  ren_aplFrustum[4] = mthFrustumTopPlane(m);
  ren_aplFrustum[5] = mthFrustumBottomPlane(m);
}

const Plane4f *renGetFrustumPlanes(void) { return ren_aplFrustum; }

INDEX renTestBoxInFrustum(const OrientedBox3f &box) { return renInlineBoxInFrustum(ren_aplFrustum, box); }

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
    for (INDEX p = 0; p < 6 && !bOutside; p++) bOutside = mthClassifyBoxToPlane(ren_aplFrustum[p], ob) < 0;
    if (bOutside) continue;
    CRenderable *prePrevious = renSetCurrentRenderable(pre);
    pre->RenderForLightView();
    renSetCurrentRenderable(prePrevious);
  }
  shaSetOverrideShader(nullptr, nullptr);
}
