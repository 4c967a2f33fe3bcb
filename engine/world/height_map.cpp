#include "engine/world/height_map.h"

#include <algorithm>

#include "core/math/projection.h"
#include "engine/render/texture_baker_raster.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"

void terBakeHeightMap(const Matrix34f &mPlacement, PIX pixWidth, PIX pixHeight, const Box3f &box, FLOAT *pfDepths) {
  if (pfDepths == nullptr || pixWidth < 1 || pixHeight < 1) return;
  const size_t ct = size_t(pixWidth) * size_t(pixHeight);
  // Looking down: the camera's z axis is up, its x axis the box's x and its
  // y axis the box's -z, so that rows run along z.
  Matrix34f mLookDown = {{1, 0, 0, (box.x0 + box.x1) * 0.5f, 0, 0, 1, box.y1, 0, -1, 0, (box.z0 + box.z1) * 0.5f}};
  const Matrix34f mCamera = mPlacement * mLookDown;
  const FLOAT fHalfX = (box.x1 - box.x0) * 0.5f, fHalfZ = (box.z1 - box.z0) * 0.5f;
  swr_mLightView = mthInvertRigidMatrix34(mCamera);
  swr_mLightProjection = mthOrthoProjection(-fHalfX, fHalfX, fHalfZ, -fHalfZ, 0.0f, box.y1 - box.y0);
  bkrRenderWorldDepth(pixWidth, pixHeight);
  const FLOAT *pfValues = swr_dbDepthBuffer.db_pfValues;
  if (pfValues != nullptr) {
    std::copy(pfValues, pfValues + ct, pfDepths);
  } else {
    std::fill(pfDepths, pfDepths + ct, 1.0f);
  }
  swrFreeDepthBuffer();
}
