/*
 * Bakes a mask of sky visibility by rendering depth from many directions around the model and
 * summing, for each light-map texel, what each direction contributes. UpdateAmbientMask keeps the
 * cached mask while its size fits; otherwise it walks the directions from
 * bkrAmbientSampleDirections, accumulates in the low 24 bits of a 32-bit texel buffer, scales the
 * sums to grey, spreads and blurs them, and stores one byte per texel. The steps for a direction
 * share global state (light matrices, depth buffer, shader constants, texture slot 0), so their
 * order matters.
 */
#include "engine/render/ambient_mask.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/math/frame.h"
#include "core/meta/types/declare.h"
#include "core/resources/meta_read_position.h"
#include "engine/model/model_instance.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/texture_baker_light_map.h"
#include "engine/render/texture_baker_raster.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/textures/image_processing.h"

// Negative sizes are turned away first, because two of them would multiply to a positive count. An
// empty mask of size 0 x 0 is consistent.
BOOL CAmbientMaskCache::IsConsistent(void) const {
  if (amc_pixSizeX < 0 || amc_pixSizeY < 0) return FALSE;
  return SQUAD(amc_pixSizeX) * SQUAD(amc_pixSizeY) == SQUAD(amc_aubMask.Count());
}

void CAmbientMaskCache::Clear(void) {
  amc_aubMask.Clear();
  amc_pixSizeX = 0;
  amc_pixSizeY = 0;
}

namespace {
// A stored mask is outside input: one whose bytes do not fill its size would
// be read past its end, so it is dropped and baked again when needed.
void AmbientMaskAfterRead(CDataType *, void *pv) {
  CAmbientMaskCache *pamc = static_cast<CAmbientMaskCache *>(static_cast<CObject *>(pv));
  if (pamc->IsConsistent()) return;
  conWarning("Ambient mask in \"%1\" does not match its size %2 x %3; it will be baked again.\n",
             mdGetReadStreamDescription(), pamc->amc_pixSizeX, pamc->amc_pixSizeY);
  // Leaves 0 x 0, which no target with texels matches, so the next UpdateAmbientMask bakes afresh.
  pamc->Clear();
}

// Zero gives 1, so the mirroring factor never wipes out a component of the direction.
FLOAT Sign(FLOAT f) { return f < 0.0f ? -1.0f : 1.0f; }
}  // namespace

// Heights z are spaced evenly from -1 to 1, while the angle advances by a step that widens toward
// the poles. With six samples z is -1, -0.6, -0.2, 0.2, 0.6, 1, and at -0.6 the step is 3.6 /
// sqrt(0.64 * 6), about 1.84 radians. N is at least 2 because N - 1 divides.
std::vector<Vector3f> bkrAmbientSampleDirections(INDEX ctSamples) {
  std::vector<Vector3f> avDirections;
  const INDEX N = std::max<INDEX>(ctSamples, 2);
  DOUBLE dPhi = 0.0;
  for (INDEX k = 1; k <= N; k++) {
    const DOUBLE z = std::clamp(DOUBLE(k - 1) * 2.0 / DOUBLE(N - 1) - 1.0, -1.0, 1.0);
    const DOUBLE dTheta = std::acos(z);
    // At the poles 1 - z * z is zero and the step would divide by it.
    if (k == 1 || k == N) {
      dPhi = 0.0;
    } else {
      dPhi = std::fmod(dPhi + 3.6 / std::sqrt((1.0 - z * z) * DOUBLE(N)), 6.283185307179586);
    }
    Vector3f d = {FLOAT(std::sin(dTheta) * std::cos(dPhi)), FLOAT(std::sin(dTheta) * std::sin(dPhi)),
                  FLOAT(std::cos(dTheta))};
    const FLOAT fLength = std::sqrt(mthDot(d, d));
    if (fLength > 0.0f) d = d * (1.0f / fLength);
    avDirections.push_back(d);
  }
  return avDirections;
}

void CTextureBakerLightMap::UpdateAmbientMask(CBakeTarget &bt) {
  if (CODEGUARD_FAILS(tb_bAmbientOcclusion)) return;
  if (tb_pamcDirectionalAmbientMask == nullptr) {
    tb_pamcDirectionalAmbientMask = new (mdGetType<CAmbientMaskCache>()) CAmbientMaskCache;
  }
  CAmbientMaskCache *pamc = renResolveInPlace(tb_pamcDirectionalAmbientMask);

  PIX W = PIX(FLOAT(bt.bt_pixWidth) * tb_fMaskPrecision);
  PIX H = PIX(FLOAT(bt.bt_pixHeight) * tb_fMaskPrecision);
  if (tb_bAntiAliasing) {
    W /= 2;
    H /= 2;
  }
  W = std::max<PIX>(W, 0);
  H = std::max<PIX>(H, 0);
  // Of the settings only the resulting size is compared: a consistent mask that fits is kept
  // whatever the sample count or radius, until it is cleared.
  if (pamc->amc_pixSizeX == W && pamc->amc_pixSizeY == H && pamc->IsConsistent()) return;

  pamc->Clear();
  std::vector<ULONG> aulMask(size_t(SQUAD(W) * SQUAD(H)), 0);
  const INDEX N = std::clamp<INDEX>(tb_ctNumSamples, 6, 256);

  if (!aulMask.empty() && bt.bt_pmiInstance != nullptr) {
    const CBakeDepthBufferScope dbs;
    const Box3f boxModel = mdlGetModelInstanceBox(bt.bt_pmiInstance);
    const Vector3f vCentre = bt.bt_mPlacement * ((boxModel.Min() + boxModel.Max()) * 0.5f);
    const Vector3f vDiagonal = boxModel.Max() - boxModel.Min();
    // Half the box diagonal plus the occlusion radius moves the camera back far enough to leave
    // room for occluders within that radius.
    const FLOAT r = std::sqrt(mthDot(vDiagonal, vDiagonal)) * 0.5f + tb_fOcclusionRadius;
    const Matrix33f mModelRotation = bt.bt_mPlacement.Rotation();
    const Vector3f vStretch = bt.bt_pmiInstance->mi_vStretch;
    tb_fDepthPrecision = std::clamp(tb_fDepthPrecision, 0.1f, 2.0f);

    for (const Vector3f &d : bkrAmbientSampleDirections(N)) {
      Matrix34f mCamera;
      mCamera.SetRotation(mthMatrixFromAxisZ(d));
      mCamera.SetColumn(3, vCentre + d * r);
      const Matrix34f mView = mthInvertRigidMatrix34(mCamera);
      const Matrix34f mModelInView = mView * bt.bt_mPlacement;
      const Box3f boxView = mthTransformBox(mModelInView, boxModel);
      // Seen edge-on a flat model has no extent to project: no texel of it
      // faces that direction, so the sample adds nothing and is passed over
      // rather than dividing by zero.
      const FLOAT fExtentX = boxView.x1 - boxView.x0, fExtentY = boxView.y1 - boxView.y0;
      // Written as a negated test so that NaN extents, which fail every comparison, are passed
      // over too. A skipped direction still counts in N.
      if (!(fExtentX > 0.0f && fExtentY > 0.0f && fExtentX < 3.0e38f && fExtentY < 3.0e38f)) continue;
      swr_mLightView = mView;
      swr_mLightProjection = bkrOrthoEnclosing(boxView);

      // Depth resolution follows the mask's: a 128 x 128 mask at precision 1 asks for a width of
      // 128, and a view box twice as wide as high then gets a height of 64.
      const FLOAT fWidth = std::floor(std::ceil(std::sqrt(FLOAT(W) * FLOAT(H))) * tb_fDepthPrecision);
      const PIX pixDepthWidth = bkrClampSize(fWidth, 64, 4096);
      const PIX pixDepthHeight = bkrClampSize(std::floor(fExtentY * FLOAT(pixDepthWidth) / fExtentX), 64, 4096);
      bkrRenderWorldDepth(pixDepthWidth, pixDepthHeight);

      // The direction toward the sample in the mesh's own space, mirrored
      // where the instance mirrors an axis.
      const Vector3f vLocal = mthTransposeMatrix33(mModelRotation) * d;
      const FLOAT afDirection[4] = {vLocal.x * Sign(vStretch.x), vLocal.y * Sign(vStretch.y),
                                    vLocal.z * Sign(vStretch.z), 0.0f};
      rasSetConstants(11, 1, afDirection);
      rasSetTexture(0, reinterpret_cast<const ULONG *>(swr_dbDepthBuffer.db_pfValues), pixDepthWidth, pixDepthHeight);
      bkrDrawInUVSpace(bt, aulMask.data(), W, H, mModelInView, &rasPixelBakeOcclusion);
      // Slot 0 lets go of the depth buffer before the next direction renders into it.
      rasSetTexture(0, nullptr, 1, 1);
    }
  }

  // A texel that sees the whole sky in front of it averages a cosine of one
  // quarter over the sphere, hence the factor 4.
  const FLOAT fFill = tb_fFillBrightness;
  // With 64 samples and no fill, a sum of 4080 gives 4080 / 64 * 4 = 255, full white. A fill of
  // 0.2 lifts a sum of 0 to 51 and still leaves 4080 at 255. The top byte is kept because the
  // steps below use it to tell drawn texels from untouched ones.
  for (ULONG &ul : aulMask) {
    const FLOAT fCounter = FLOAT(ul & 0xFFFFFF);
    const FLOAT g = fCounter / FLOAT(N) * 4.0f * (1.0f - fFill) + fFill * 255.0f;
    const ULONG ulGrey = ULONG(std::min(std::lround(g), 255L));
    ul = (ul & 0xFF000000) | (ulGrey << 16) | (ulGrey << 8) | ulGrey;
  }
  if (!aulMask.empty()) {
    imgDilate(aulMask.data(), W, H);
    // A top byte still zero after dilation means nothing reached the texel; it gets mid grey so
    // that the blur does not pull black into its neighbours.
    for (ULONG &ul : aulMask) {
      if (ul < 0x1000000) ul = 0x7F7F7F;
    }
    for (INDEX i = 0; i < tb_iOcclusionBlurRadius; i++) imgFilter3x3(6, aulMask.data(), aulMask.data(), W, H, 0, 0);
  }

  pamc->amc_aubMask.New(INDEX(aulMask.size()));
  // The three colour channels are equal, so the low byte alone is the grey value.
  for (size_t i = 0; i < aulMask.size(); i++) pamc->amc_aubMask[INDEX(i)] = UBYTE(aulMask[i]);
  pamc->amc_pixSizeX = W;
  pamc->amc_pixSizeY = H;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CAmbientMaskCache, CResource, 2)
    MD_MEMBER(INDEX, amc_pixSizeX, 1, 0)
    MD_MEMBER(INDEX, amc_pixSizeY, 2, 0)
    MD_MEMBER(CStaticArray<UBYTE>, amc_aubMask, 3, 0)
    MD_OPERATION(MDF_AFTERREAD, &AmbientMaskAfterRead)
  MD_END_CLASS()
}
