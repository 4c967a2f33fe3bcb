/*
 * Sets up the shared rasterizer state for two kinds of drawing: a model laid out flat by its UVs,
 * and the world's depth from a light. Buffer, viewport and matrices stay as set after a call, so
 * each drawing sets what it needs itself.
 */
#include "engine/render/texture_baker_raster.h"

#include <algorithm>
#include <cmath>

#include "core/math/projection.h"
#include "engine/model/model_rendering.h"
#include "engine/render/frustum.h"
#include "engine/render/texture_baker.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"

namespace {
// UV (0, 0) at the top-left texel: u to x in -1..1, v to y in 1..-1.
constexpr Matrix44f UV_PROJECTION = {{2, 0, 0, -1, 0, -2, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}};

class CUVSpaceScope {
public:
  CUVSpaceScope(IDENT idUVMap) {
    if (swr_pisaInverseArgs != nullptr) swr_pisaInverseArgs->sp_idUVMap.value = idUVMap;
    shaSetOverrideShader(swr_pshInverseShader.Get(), swr_pisaInverseArgs);
    ras_rs.rs_eCullFace = GFX_NONE;
  }
  ~CUVSpaceScope() {
    shaSetOverrideShader(nullptr, nullptr);
    if (swr_pisaInverseArgs != nullptr) swr_pisaInverseArgs->sp_idUVMap.value = IDENT();
    ras_rs.rs_eCullFace = GFX_BACK;
  }
  CUVSpaceScope(const CUVSpaceScope &) = delete;
  CUVSpaceScope &operator=(const CUVSpaceScope &) = delete;
};
}  // namespace

void bkrDrawInUVSpace(CBakeTarget &bt, ULONG *pulTexels, PIX pixWidth, PIX pixHeight, const Matrix34f &mModelInLight,
                      RasPixelFunction pfnPixel) {
  if (bt.bt_pmiInstance == nullptr || pulTexels == nullptr || pixWidth < 1 || pixHeight < 1) return;
  if (swr_pshInverseShader == nullptr) return;
  rasSetColorBuffer(pulTexels, nullptr, pixWidth, pixHeight);
  rasSetViewport(0, 0, pixWidth, pixHeight);
  ras_rs.rs_mModel = MTH_IDENTITY34;
  ras_rs.rs_mView = MTH_IDENTITY34;
  // Maps u = 0.25 to x = -0.5 and v = 0.25 to y = 0.5. Model and view stay identity because
  // mModelInLight already carries the placement.
  ras_rs.rs_mProjection = UV_PROJECTION;
  rasSetPixelFunction(pfnPixel);
  const CUVSpaceScope uvs(bt.bt_idUVMap);
  RenderModel(bt.bt_pmiInstance, mModelInLight, 0.0f, FALSE);
}

void bkrRenderWorldDepth(PIX pixWidth, PIX pixHeight) {
  swrResizeDepthBuffer(pixWidth, pixHeight, 1);
  swrClearDepthBuffer();
  // Read after the resize, so that the rasterizer gets the buffer of the new size. There is no
  // colour buffer, as depth alone is wanted.
  rasSetColorBuffer(nullptr, reinterpret_cast<ULONG *>(swr_dbDepthBuffer.db_pfValues), pixWidth, pixHeight);
  rasSetViewport(0, 0, pixWidth, pixHeight);
  renRenderWorldForLightView();
}

PIX bkrClampSize(FLOAT fSize, PIX pixMin, PIX pixMax) {
  // std::clamp would hand not a number through, and converting that to an integer is undefined.
  // Infinity needs no such test and ends at pixMax.
  if (std::isnan(fSize)) return pixMin;
  return PIX(std::clamp(fSize, FLOAT(pixMin), FLOAT(pixMax)));
}

Matrix44f bkrOrthoEnclosing(const Box3f &box) {
  // The view looks down negative z: a box from z = -50 to -2 gets its far plane at 50.
  return mthOrthoProjection(box.x0, box.x1, box.y1, box.y0, 0.0f, -box.z0);
}

CBakeDepthBufferScope::~CBakeDepthBufferScope() { swrFreeDepthBuffer(); }
