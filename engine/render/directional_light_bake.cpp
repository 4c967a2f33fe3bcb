// A directional light burns itself into a light map: the shadow casters'
// depth over the part of its influence box that the object occupies, then
// the model drawn in its UV space with sun light, sky light from the cached
// harmonics and, with directional ambient occlusion, the ambient mask.

#include <algorithm>
#include <cmath>

#include "core/math/projection.h"
#include "engine/model/model_instance.h"
#include "engine/render/ambient_mask.h"
#include "engine/render/cube_gi.h"
#include "engine/render/directional_light.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/texture_baker.h"
#include "engine/render/texture_baker_light_map.h"
#include "engine/render/texture_baker_raster.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"

namespace {
FLOAT Bits(ULONG ul) { return rasBitsFloat(ul); }
FLOAT Sign(FLOAT f) { return f < 0.0f ? -1.0f : 1.0f; }
}  // namespace

BOOL CDirectionalLightSource::BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &tblm) {
  if (!ls_bLightMap) return FALSE;
  UpdateGIHarmonics();
  if (tblm.tb_bAmbientOcclusion) tblm.UpdateAmbientMask(bt);
  if (bt.bt_pmiInstance == nullptr) return TRUE;

  // The object's part of the influence box, in the light's frame.
  const Matrix34f mLight = renLightMatrix(*this);
  const Box3f boxInstance = mdlGetModelInstanceBox(bt.bt_pmiInstance);
  // An instance without a model has no box and nothing to draw.
  if (!(boxInstance.x0 <= boxInstance.x1)) return TRUE;
  const Box3f boxObject = mthTransformBox(mthInvertMatrix34(mLight) * bt.bt_mPlacement, boxInstance);
  const Box3f &bi = ls_boxInfluence;
  const FLOAT x0 = std::max(boxObject.x0, bi.x0) - 0.001f, x1 = std::min(boxObject.x1, bi.x1) + 0.001f;
  const FLOAT y0 = std::max(boxObject.y0, bi.y0) - 0.001f, y1 = std::min(boxObject.y1, bi.y1) + 0.001f;
  const FLOAT z0 = std::max(boxObject.z0, bi.z0) - 0.001f;
  const FLOAT cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  Matrix34f mEye = mLight;
  mEye.SetColumn(3, mLight * Vector3f{cx, cy, 0.0f});
  const Matrix34f mView = mthInvertMatrix34(mEye);
  const Matrix44f mProjection = mthOrthoProjection(x0 - cx, x1 - cx, y1 - cy, y0 - cy, 0.0f, -z0);
  // An object at the light's own plane gives a view without depth.
  if (!renIsFiniteProjection(mProjection)) return TRUE;
  swr_mLightView = mView;
  swr_mLightProjection = mProjection;

  // Sizes are computed in float and limited before they become integers.
  tblm.tb_fDepthPrecision = std::clamp(tblm.tb_fDepthPrecision, 0.1f, 2.0f);
  if (std::isnan(tblm.tb_fDepthPrecision)) tblm.tb_fDepthPrecision = 0.1f;
  const FLOAT fTexels = std::ceil(std::sqrt(FLOAT(std::max(bt.bt_pixWidth, 0)) * FLOAT(std::max(bt.bt_pixHeight, 0))));
  const FLOAT fWidth = std::floor(fTexels * tblm.tb_fDepthPrecision);
  const FLOAT fHeight = std::floor((y1 - y0) * fWidth / (x1 - x0));
  const PIX w = bkrClampSize(fWidth, 64, 4096), h = bkrClampSize(fHeight, 64, 4096);
  if (ls_bDontCastShadows) {
    swrResizeDepthBuffer(w, h, 1);
    swrClearDepthBuffer();
  } else {
    bkrRenderWorldDepth(w, h);
  }

  // The mask of directional ambient occlusion, when there is one to read.
  const CAmbientMaskCache *pamc =
      tblm.tb_bAmbientOcclusion ? renResolveInPlace(tblm.tb_pamcDirectionalAmbientMask) : nullptr;
  if (pamc != nullptr && (!pamc->IsConsistent() || pamc->amc_aubMask.Count() == 0)) pamc = nullptr;
  const PIX pixMaskW = pamc != nullptr ? pamc->amc_pixSizeX : 1, pixMaskH = pamc != nullptr ? pamc->amc_pixSizeY : 1;

  // Towards the light, in the model's own space (mirrored with the model).
  const Matrix33f mRotation = bt.bt_mPlacement.Rotation();
  const Vector3f vStretch = bt.bt_pmiInstance->mi_vStretch;
  Vector3f vToLight = mthTransposeMatrix33(mRotation) * mLight.Column(2);
  vToLight =
      mthNormalize({vToLight.x * Sign(vStretch.x), vToLight.y * Sign(vStretch.y), vToLight.z * Sign(vStretch.z)});
  const COLOR colAmbient = colScaleValue(ls_colAmbient, tblm.tb_fAmbientBrightness);

  FLOAT afConstants[15 * 4] = {};
  FLOAT *pf = afConstants;
  const FLOAT afSlots11To13[12] = {
      vToLight.x,
      vToLight.y,
      vToLight.z,
      ls_fDiffuseBias,
      Bits(ls_colDiffuse),
      Bits(colAmbient),
      FLOAT(ls_bDarkLight),
      ls_fGINormalSkew,
      FLOAT(pixMaskW) / FLOAT(std::max(bt.bt_pixWidth, 1)),
      FLOAT(pixMaskH) / FLOAT(std::max(bt.bt_pixHeight, 1)),
      Bits(ULONG(pixMaskW)),
      Bits(ULONG(pixMaskH)),
  };
  std::copy(std::begin(afSlots11To13), std::end(afSlots11To13), pf);
  const CCubeGISHC *pcgi = renResolveInPlace(ls_pcgiSHC);
  if (pcgi != nullptr) {
    const FLOAT fBrightness = 1.0f + tblm.tb_fAmbientBrightness;
    for (INDEX i = 0; i < 9; i++) {
      const Vector4f &v = pcgi->gi_avSHC[i];
      FLOAT *pfSlot = pf + 12 + 4 * i;
      pfSlot[0] = v.x * fBrightness;
      pfSlot[1] = v.y * fBrightness;
      pfSlot[2] = v.z * fBrightness;
      pfSlot[3] = v.w * fBrightness;
    }
    pf[12 + 3] = 1.0f;
  }
  FLOAT *pfRows = pf + 12 + 36;
  for (INDEX i = 0; i < 12; i++) pfRows[i] = bt.bt_mPlacement.m[i];
  rasSetConstants(11, 15, afConstants);

  rasSetTexture(0, reinterpret_cast<const ULONG *>(swr_dbDepthBuffer.db_pfValues), w, h);
  rasSetTexture(1, pamc != nullptr ? reinterpret_cast<const ULONG *>(&pamc->amc_aubMask[0]) : nullptr, pixMaskW,
                pixMaskH);
  bkrDrawInUVSpace(bt, reinterpret_cast<ULONG *>(bt.bt_pcolTexels), bt.bt_pixWidth, bt.bt_pixHeight,
                   mView * bt.bt_mPlacement, &rasPixelBakeDirectional);
  rasSetTexture(0, nullptr, 1, 1);
  rasSetTexture(1, nullptr, 1, 1);
  return TRUE;
}
