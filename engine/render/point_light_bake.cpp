// A point or spot light burns itself into a light map: its shadow casters'
// depth is rendered from the light (one view fitted to the object, or six
// cube faces around the light), then the model is drawn in its UV space and
// every texel is lit with distance and cone fall-off and the shadow test.

#include <algorithm>
#include <cmath>

#include "core/math/frame.h"
#include "core/math/projection.h"
#include "engine/model/model_instance.h"
#include "engine/render/frustum.h"
#include "engine/render/light_source.h"
#include "engine/render/texture_baker.h"
#include "engine/render/texture_baker_light_map.h"
#include "engine/render/texture_baker_raster.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"

namespace {
// The rotations from the light's frame to each cube face's frame, rows.
// clang-format off
constexpr Matrix33f CUBE_FACES[6] = {
  {{ 1, 0,  0,   0, 1,  0,   0, 0,  1}},
  {{-1, 0,  0,   0, 1,  0,   0, 0, -1}},
  {{ 0, 0, -1,   0, 1,  0,   1, 0,  0}},
  {{ 0, 0,  1,   0, 1,  0,  -1, 0,  0}},
  {{ 1, 0,  0,   0, 0, -1,   0, 1,  0}},
  {{ 1, 0,  0,   0, 0,  1,   0, -1, 0}},
};
// clang-format on

// Short of a right angle: the frustum's width at the near plane is the
// tangent of the half angle, which turns negative past it.
constexpr FLOAT MAX_SPOT_HALF_ANGLE = 3.1101768f * 0.5f;

Matrix34f Rotated(const Matrix33f &r, const Matrix34f &m) {
  Matrix34f mRotation = MTH_IDENTITY34;
  mRotation.SetRotation(r);
  return mRotation * m;
}

FLOAT Bits(COLOR col) { return rasBitsFloat(col); }
}  // namespace

BOOL CPointLightSource::BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &tblm) {
  if (!ls_bLightMap) return FALSE;
  if (bt.bt_pmiInstance == nullptr) return TRUE;
  const Box3f boxInstance = mdlGetModelInstanceBox(bt.bt_pmiInstance);
  // An instance without a model has no box and nothing to draw.
  if (!(boxInstance.x0 <= boxInstance.x1)) return TRUE;
  const Box3f boxWorld = mthTransformBox(bt.bt_mPlacement, boxInstance);

  // An omni light looks at the object, so that one view may see all of it.
  Matrix34f mLight = renLightMatrix(*this);
  const BOOL bOmni = ls_fConeAngle >= REN_FULL_CIRCLE;
  const Vector3f vToLight = mLight.Column(3) - 0.5f * (boxWorld.Min() + boxWorld.Max());
  const FLOAT fDistance = mthLength(vToLight);
  if (bOmni && fDistance > 0.01f) mLight.SetRotation(mthMatrixFromAxisZ((1.0f / fDistance) * vToLight));

  const Matrix34f mView = mthInvertMatrix34(mLight);
  const Matrix34f mModelInLight = mView * bt.bt_mPlacement;
  const Box3f V = mthTransformBox(mModelInLight, boxInstance);
  FLOAT fFar = std::min(ls_fFallOff, -V.z0);
  // Behind the light, or touching only its plane.
  if (!(fFar >= 0.001f)) return TRUE;

  const FLOAT fNear = std::max(ls_fNearClipPlane, 0.01f);
  INDEX ctViews = 1;
  FLOAT fLeft, fRight, fBottom, fTop;
  const auto Inside = [&V](FLOAT f) { return -1.0f < f / -V.z1 && f / -V.z1 < 1.0f; };
  if (!bOmni) {
    const FLOAT fHalf = std::min(ls_fSoftAngle * 0.5f, MAX_SPOT_HALF_ANGLE);
    const FLOAT e = fNear * std::tan(fHalf);
    fLeft = fBottom = -e;
    fRight = fTop = e;
  } else if (fFar > fNear && V.z1 < 0.0f && Inside(V.x0) && Inside(V.x1) && Inside(V.y0) && Inside(V.y1)) {
    const FLOAT m = fNear / -V.z1;
    fLeft = m * V.x0;
    fRight = m * V.x1;
    fBottom = m * V.y0;
    fTop = m * V.y1;
  } else {
    ctViews = 6;
    fLeft = fBottom = -fNear;
    fRight = fTop = fNear;
    fFar = ls_fFallOff;
  }
  const Matrix44f mProjection = mthFrustumProjection(fLeft, fRight, fTop, fBottom, fNear, fFar);
  // A frustum without depth (far at near) or with angles that are not
  // numbers has no view to draw.
  if (!renIsFiniteProjection(mProjection)) return TRUE;

  // The depth map follows the light map's resolution, the precision asked
  // and the share of the frustum that the object fills. Sizes are computed
  // in float and limited before they become integers.
  const FLOAT fExtent = std::max({V.x1 - V.x0, V.y1 - V.y0, V.z1 - V.z0});
  const FLOAT fShare = std::min(1.0f, (fFar / fNear * std::max(fRight - fLeft, fTop - fBottom)) / fExtent);
  tblm.tb_fDepthPrecision = std::clamp(tblm.tb_fDepthPrecision, 0.1f, 2.0f);
  if (std::isnan(tblm.tb_fDepthPrecision)) tblm.tb_fDepthPrecision = 0.1f;
  const FLOAT fTexels = std::ceil(std::sqrt(FLOAT(std::max(bt.bt_pixWidth, 0)) * FLOAT(std::max(bt.bt_pixHeight, 0))));
  const PIX pixSize = bkrClampSize(std::floor(fTexels * tblm.tb_fDepthPrecision * fShare), 32, 2048);

  swrResizeDepthBuffer(pixSize, pixSize, ctViews);
  swrClearDepthBuffer();
  swr_mLightProjection = mProjection;
  if (!ls_bDontCastShadows) {
    for (INDEX k = 0; k < ctViews; k++) {
      swr_mLightView = Rotated(mthTransposeMatrix33(CUBE_FACES[k]), mView);
      FLOAT *pfLayer = swr_dbDepthBuffer.db_pfValues + SQUAD(k) * pixSize * pixSize;
      rasSetColorBuffer(nullptr, reinterpret_cast<ULONG *>(pfLayer), pixSize, pixSize);
      rasSetViewport(0, 0, pixSize, pixSize);
      renRenderWorldForLightView();
    }
  }
  swr_mLightView = mView;

  // The pixel routine reads a cube of six depth maps exactly when the cone
  // start is at -1 or below. So an omni light (a cone of a full circle or
  // more) has no cone and reads the cube only when it rendered one, and a
  // spot whose cone nearly closes the circle never reads past its one view.
  const FLOAT h = std::max(ls_fHotSpot, 0.0f);
  const FLOAT f = std::max(h + 0.01f, ls_fFallOff);
  FLOAT afCone[3];
  if (!bOmni) {
    const FLOAT fCosInner = std::cos(ls_fConeAngle / 2), fCosOuter = std::cos(ls_fSoftAngle / 2);
    afCone[0] = std::max(fCosInner, -0.99999f);
    afCone[1] = fCosOuter;
    afCone[2] = 1.0f / (fCosOuter - afCone[0]);
  } else {
    afCone[0] = ctViews == 6 ? -1.0f : 1.0f;
    afCone[1] = -1.0f;
    afCone[2] = 0.0f;
  }
  // clang-format off
  const FLOAT afConstants[12] = {
    Bits(ls_colDiffuse), Bits(ls_colAmbient), FLOAT(ls_bDarkLight), 0.0f,
    h, f, 1.0f / (f - h), h * h,
    afCone[0], afCone[1], afCone[2], f * f,
  };
  // clang-format on
  rasSetConstants(11, 3, afConstants);
  rasSetTexture(0, reinterpret_cast<const ULONG *>(swr_dbDepthBuffer.db_pfValues), pixSize, pixSize);
  bkrDrawInUVSpace(bt, reinterpret_cast<ULONG *>(bt.bt_pcolTexels), bt.bt_pixWidth, bt.bt_pixHeight, mModelInLight,
                   &rasPixelBakePointLight);
  rasSetTexture(0, nullptr, 1, 1);
  return TRUE;
}
