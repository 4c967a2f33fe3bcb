/*
 * Draws a cube of textured quads seen from inside and finds where a ray leaves it. Render has
 * MakeVertices lay out four corners for each face in the order of Face, then asks GetFaceTexture
 * for each face's texture and skips the face on null. The sides run from the top down to a level
 * set by re_fBelowHorizon, and their texture coordinates follow that level.
 */
#include "engine/render/sky_cube.h"

#include "core/math/primitive.h"
#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/render/object_culling.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/simple_renderables.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/textures/static_texture.h"
#include "platform/textures/texture_upload.h"

CTexture *renGetDefaultTexture(void) {
  static Ptr<CTexture> s_ptx;
  if (s_ptx.Get() == nullptr) s_ptx = texCreateDefaultTexture();
  return s_ptx.Get();
}

Box3f CCubeRenderable::GetLocalBox(void) {
  const FLOAT h = re_fSize * 0.5f;
  return {-h, -h, -h, h, h, h};
}

void CCubeRenderable::Collect(void) {
  CRenderableRenCmd *prc = CreateRenCmd(3.0e38f, TRUE);
  if (prc != nullptr) prc->SetSortKey(0x30000);
}

CTexture *CCubeRenderable::GetFaceTexture(Face eFace) {
  // Listed in the order of Face, which differs from the order of the members.
  Ptr<CTexture> *aptx[CRF_COUNT] = {&re_ptxN, &re_ptxS, &re_ptxW, &re_ptxE, &re_ptxC, &re_ptxF};
  CTexture *ptx = renResolveInPlace(*aptx[eFace]);
  if (ptx != nullptr) return ptx;
  // Only the floor can be left out; with neither floor nor ceiling set, both get the default
  // texture.
  if (eFace == CRF_FLOOR && renResolveInPlace(re_ptxC) != nullptr) return nullptr;
  return renGetDefaultTexture();
}

void CCubeRenderable::MakeVertices(FLOAT afPositions[24 * 3], FLOAT afUVs[24 * 2]) {
  const FLOAT h = re_fSize * 0.5f;
  const FLOAT b = -h * re_fBelowHorizon;
  // A factor of 1 gives v = 1; a factor of 0 gives 0.5, the upper half of the texture.
  FLOAT v = (re_fBelowHorizon + 1.0f) * 0.5f;
  CTexture *ptxNorth = renResolveInPlace(re_ptxN);
  // A north texture wider than tall, such as 512 x 256, is taken to end at the horizon: a factor
  // of 0 then gives v = 1. The north one decides for all four sides.
  if (ptxNorth != nullptr && ptxNorth->GetWidth() > ptxNorth->GetHeight()) v *= 2.0f;
  // Each side goes top left, bottom left, bottom right, top right as seen from inside; the texture
  // coordinates below rely on that order.
  const FLOAT afCorners[24][3] = {
      {-h, h, -h}, {-h, b, -h}, {h, b, -h},  {h, h, -h},   // north
      {h, h, h},   {h, b, h},   {-h, b, h},  {-h, h, h},   // south
      {-h, h, h},  {-h, b, h},  {-h, b, -h}, {-h, h, -h},  // west
      {h, h, -h},  {h, b, -h},  {h, b, h},   {h, h, h},    // east
      {-h, h, h},  {-h, h, -h}, {h, h, -h},  {h, h, h},    // ceiling
      {-h, b, -h}, {-h, b, h},  {h, b, h},   {h, b, -h},   // floor
  };
  for (INDEX i = 0; i < 24; i++) {
    for (INDEX c = 0; c < 3; c++) afPositions[i * 3 + c] = afCorners[i][c];
    const FLOAT fV = i < 16 ? v : 1.0f;
    const INDEX iCorner = i % 4;
    afUVs[i * 2 + 0] = iCorner >= 2 ? 1.0f : 0.0f;
    afUVs[i * 2 + 1] = (iCorner == 1 || iCorner == 2) ? fV : 0.0f;
  }
}

void CCubeRenderable::Render(CRenderableRenCmd *prc) {
  renSetModelMatrix(prc->rrc_qvPlacement);
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.EnableDepthWrite();
  gfx_ftAPI.DisableBlend();
  gfx_ftAPI.DisableAlphaTest();
  FLOAT afPositions[24 * 3], afUVs[24 * 2];
  MakeVertices(afPositions, afUVs);
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, afPositions, GFX_FLOAT3, 24, 12);
  gfx_ftAPI.SetArray(GFU_SSI_TEX, afUVs, GFX_FLOAT2, 24, 8);
  for (INDEX i = 0; i < CRF_COUNT; i++) {
    CTexture *ptx = GetFaceTexture(Face(i));
    if (ptx == nullptr) continue;
    gfxSetTexture(0, ptx, 3);
    gfx_ftAPI.SetTextureWrap(0, GFX_CLAMP, GFX_CLAMP, GFX_CLAMP);
    gfuSetSimpleShader(GFU_SHD_POS_TEX);
    // Alpha is forced to 0xFF: the default 0x00FFFFFF becomes 0xFFFFFFFF.
    gfuSetColor(re_colModulate | 0xFF000000);
    // The start is 4 * i whatever was drawn before, so a skipped face does not shift the others.
    gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 4 * i);
  }
}

BOOL CCubeRenderable::TestRay(void) {
  CPrimitiveDesc pd;
  pd.pd_prtType = PRT_BOX;
  pd.pd_fSizeX = pd.pd_fSizeY = pd.pd_fSizeZ = re_fSize;
  const Box1f tt = mthIntersectRayPrimitive(GetLocalQueryRay(), pd);
  return !tt.IsEmpty() && AcceptRayHit(tt.x1);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CCubeRenderable, CRenderable, 3)
    MD_MEMBER(FLOAT, re_fSize, 1, 0)
    MD_MEMBER(FLOAT, re_fBelowHorizon, 2, 0)
    MD_MEMBER(COLOR, re_colModulate, 3, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxN, 4, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxW, 5, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxS, 6, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxE, 7, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxF, 8, 0)
    MD_MEMBER(Ptr<CTexture>, re_ptxC, 9, 0)
  MD_END_CLASS()
}
