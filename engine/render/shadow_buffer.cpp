/*
 * Bakes the depth seen from a directional light into a 16-bit buffer and answers how much light
 * reaches a world point. The baker takes the light from its parent, draws the world into the
 * shared software depth buffer, converts the result and stores it with the matrix that later
 * lookups use. Lookups project the point with that matrix and blend four depth comparisons.
 * Buffers read from a stream are checked for a matching size, and large ones can be reduced by
 * picking nearest texels.
 */
#include "engine/render/shadow_buffer.h"

#include <algorithm>
#include <cmath>

#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/resources/meta_read_position.h"
#include "core/resources/stock.h"
#include "core/math/projection.h"
#include "engine/render/directional_light.h"
#include "engine/render/frustum.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/texture_baker_light_map.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/rasterizer.h"

namespace {
constexpr Matrix44f IDENTITY44 = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Vector4f Transform(const Matrix44f &m, const Vector3f &p) {
  return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3], m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
          m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11],
          m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15]};
}

// A stored buffer is outside input: a content count that its size does not
// give would be read past; such a buffer reads as cleared and is baked again.
void ShadowBufferAfterRead(CDataType *, void *pv) {
  CShadowBuffer *psb = static_cast<CShadowBuffer *>(static_cast<CObject *>(pv));
  const SQUAD sqExpected = SQUAD(psb->sb_pixWidth) * SQUAD(psb->sb_pixHeight);
  // The signs are tested apart from the product because two negative sides, such as -4 x -4, would
  // also match a count of 16.
  if (psb->sb_pixWidth >= 0 && psb->sb_pixHeight >= 0 && sqExpected == psb->sb_auwContent.Count()) return;
  conWarning("Shadow buffer in \"%1\" does not match its size (%2 x %3, %4 depths); it is cleared and baked again.\n",
             mdGetReadStreamDescription(), psb->sb_pixWidth, psb->sb_pixHeight, psb->sb_auwContent.Count());
  psb->Clear();
}
}  // namespace

void CShadowBuffer::Clear(void) {
  sb_pixWidth = 0;
  sb_pixHeight = 0;
  sb_mLightProjection = IDENTITY44;
  sb_auwContent.Clear();
}

void CShadowBuffer::Downsample(INDEX iMaxSize) {
  if (sb_pixWidth <= 0 || sb_pixHeight <= 0) return;
  // The smaller ratio fits both sides and keeps the shape: 2048 x 1024 with a maximum of 512 gives
  // 0.25, so 512 x 256.
  const FLOAT f = std::min(FLOAT(iMaxSize) / FLOAT(sb_pixWidth), FLOAT(iMaxSize) / FLOAT(sb_pixHeight));
  // A buffer that already fits is left alone, as this never enlarges; the negated test also stops
  // on a NaN.
  if (!(f < 1.0f)) return;
  const INDEX w = INDEX(FLOAT(sb_pixWidth) * f), h = INDEX(FLOAT(sb_pixHeight) * f);
  CStaticArray<UWORD> auw;
  auw.New(w * h);
  for (INDEX y = 0; y < h; y++) {
    // Multiplying before dividing keeps the steps even: from 1024 rows to 256, row 3 reads old row
    // 12.
    const INDEX yOld = INDEX(SQUAD(y) * sb_pixHeight / h);
    for (INDEX x = 0; x < w; x++) {
      const INDEX xOld = INDEX(SQUAD(x) * sb_pixWidth / w);
      auw[y * w + x] = sb_auwContent[yOld * sb_pixWidth + xOld];
    }
  }
  sb_auwContent.Swap(auw);
  sb_pixWidth = w;
  sb_pixHeight = h;
}

BOOL CShadowBuffer::GetShadowFactor(const Vector3f &vPoint, FLOAT &fK) const {
  // The count is tested as well as the size, since the baker empties the content but keeps the
  // size when the light casts no shadow.
  if (sb_pixWidth <= 0 || sb_pixHeight <= 0 || sb_auwContent.Count() != sb_pixWidth * sb_pixHeight) return FALSE;
  const Vector4f v = Transform(sb_mLightProjection, vPoint);
  const FLOAT fW = std::fabs(v.w + 0.0001f);
  // Written as a negated "inside" test so that a NaN coordinate counts as outside.
  if (!(std::fabs(v.x) <= fW && std::fabs(v.y) <= fW && std::fabs(v.z) <= fW)) return FALSE;
  const FLOAT c = 0.5f / v.w;
  const FLOAT u = (v.x * c + 0.5f) * FLOAT(sb_pixWidth);
  // Clip y is turned over because the first row is the top of the view, at y = +1.
  const FLOAT fV = (1.0f - (v.y * c + 0.5f)) * FLOAT(sb_pixHeight);
  // The point's depth goes onto the same 0 to 65535 scale as the stored texels; a clip depth of 0
  // becomes 32767.
  const ULONG d = ULONG(std::clamp((v.z * c + 0.5f) * 65535.0f, 0.0f, 65535.0f));
  const INDEX x0 = std::clamp(INDEX(u), 0, sb_pixWidth - 1), y0 = std::clamp(INDEX(fV), 0, sb_pixHeight - 1);
  // At the right and bottom edges the second tap falls back on the first, so no tap leaves the
  // buffer.
  const INDEX x1 = std::min(sb_pixWidth - 1, x0 + 1), y1 = std::min(sb_pixHeight - 1, y0 + 1);
  const FLOAT fx = u - FLOAT(x0), fy = fV - FLOAT(y0);
  const auto Open = [&](INDEX x, INDEX y) { return d < sb_auwContent[y * sb_pixWidth + x] ? 1.0f : 0.0f; };
  // The bilinear weights of the four taps, as blends, so that four open
  // taps give exactly 1 and an unshadowed light keeps its colours.
  const auto Blend = [](FLOAT a, FLOAT b, FLOAT f) { return a + (b - a) * f; };
  const FLOAT j = Blend(Blend(Open(x0, y0), Open(x1, y0), fx), Blend(Open(x0, y1), Open(x1, y1), fx), fy);
  // With the left taps open, the right ones shadowed and fx = 0.25, j is 0.75 and the factor
  // 0.775.
  fK = 0.9f * j + 0.1f;
  return TRUE;
}

// ---- CShadowBufferBaker

Box3f CShadowBufferBaker::GetLocalBox(void) { return {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}; }

BOOL CShadowBufferBaker::TestRay(void) { return FALSE; }

void CShadowBufferBaker::UpdateShaderModifiers(void) {
  CDirectionalLightSource *pdl = dynamic_cast<CDirectionalLightSource *>(as_pasParent);
  if (pdl == nullptr) return;
  CShadowBuffer *psb = renResolveInPlace(pdl->ls_psbDepth);
  if (psb == nullptr) return;
  if (pdl->ls_bDontCastShadows || !(pdl->ls_fDynamic > 0.0f)) {
    // Without content, lookups return FALSE and the light is not darkened. The size stays, so a
    // later bake starts from the same width.
    psb->sb_auwContent.Clear();
    return;
  }
  const Box3f &box = pdl->ls_boxInfluence;
  const Matrix34f mView = mthInvertMatrix34(renLightMatrix(*pdl));
  const Matrix44f mProjection = mthOrthoProjection(box.x0, box.x1, box.y1, box.y0, -box.z1, -box.z0);
  swr_mLightView = mView;
  swr_mLightProjection = mProjection;
  // Stored from the same two matrices the bake uses, so that lookups land on the texels drawn
  // here.
  psb->sb_mLightProjection = gfxMultiplyProjective(mProjection, mView);

  // In float and limited before converting: a box without width would give
  // an infinite or undefined height.
  const FLOAT fHeight = (box.y1 - box.y0) * FLOAT(psb->sb_pixWidth) / (box.x1 - box.x0);
  // The buffer's present width is the wanted resolution, and the height follows the box: 1024
  // texels for a box 20 wide and 10 high give 512. A cleared buffer, with width 0, bakes at 64 x
  // 64.
  const INDEX w = std::clamp(psb->sb_pixWidth, 64, 2048);
  const INDEX h = std::isfinite(fHeight) ? INDEX(std::clamp(fHeight, 64.0f, 2048.0f)) : 64;

  swrResizeDepthBuffer(w, h, 1);
  swrClearDepthBuffer();
  rasSetColorBuffer(nullptr, reinterpret_cast<ULONG *>(swr_dbDepthBuffer.db_pfValues), w, h);
  rasSetViewport(0, 0, w, h);
  // An empty or flat influence box gives a projection through infinities:
  // nothing is drawn with it, and the buffer stays open.
  if (renIsFiniteProjection(mProjection)) renRenderWorldForLightView();

  // The depths must be copied out before the shared depth buffer is freed below. They are limited
  // to 0..1 and truncated, so 0.5 is stored as 32767.
  psb->sb_auwContent.New(w * h);
  const FLOAT *pf = swr_dbDepthBuffer.db_pfValues;
  for (INDEX i = 0; i < w * h; i++) psb->sb_auwContent[i] = UWORD(std::clamp(pf[i], 0.0f, 1.0f) * 65535.0f);
  psb->sb_pixWidth = w;
  psb->sb_pixHeight = h;
  swrFreeDepthBuffer();
}

MD_DECLARATIONS(Engine) {
  // clang-format off
  MD_CLASS(CShadowBuffer, CResource, 1)
    MD_MEMBER(INDEX, sb_pixWidth, 1, 0)
    MD_MEMBER(INDEX, sb_pixHeight, 2, 0)
    MD_MEMBER(Matrix44f, sb_mLightProjection, 3, 0)
    MD_MEMBER(CStaticArray<UWORD>, sb_auwContent, 4, 0)
    MD_OPERATION(MDF_AFTERREAD, &ShadowBufferAfterRead)
  MD_END_CLASS()

  MD_CLASS(CShadowBufferBaker, CRenderable, 1)
  MD_END_CLASS()
  // clang-format on
}

void CShadowBuffer::LimitSize(void) {
  // The limit is corrected in the shared setting itself, in the editor too, before anything is
  // compared with it.
  bkr_iMaxOcclusionMapSize = std::clamp(bkr_iMaxOcclusionMapSize, 128, 2048);
  // The editor keeps what it baked.
  if (res_bEditorMode) return;
  if (sb_pixWidth > bkr_iMaxOcclusionMapSize || sb_pixHeight > bkr_iMaxOcclusionMapSize) {
    Downsample(bkr_iMaxOcclusionMapSize);
  }
}

void CShadowBuffer::ReduceForTarget(INDEX iLevel) {
  bkr_iMaxOcclusionMapSize = std::clamp(bkr_iMaxOcclusionMapSize, 128, 2048);
  if (iLevel == 1) return;
  // Both sides are fitted together, so 512 x 256 becomes 256 x 128.
  if (sb_pixWidth > 256 || sb_pixHeight > 256) Downsample(256);
}
