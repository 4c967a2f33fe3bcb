/*
 * Draws the dynamic shadow of a model instance, as a soft blob under it or as an image projected
 * onto nearby collision meshes. RenderModelShadow culls and fades by screen size, takes the
 * dominant light's colour and picks the method from ren_iDynamicShadowQuality. For a projected
 * shadow it builds a light frame and box, gathers the hulls in that box into the shared
 * ShadowState, and calls shdRenderProjectedShadow, which reads them from there. At quality 3 and
 * up that function first renders the precached models into an offscreen image, so the instance
 * must still be in the precache tables. The programs must be created before a projected shadow is
 * drawn.
 */
#include "engine/model/model_shadow.h"

#include <algorithm>
#include <cmath>

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/ident/ident.h"
#include "core/math/frame.h"
#include "core/math/projection.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_rendering.h"
#include "engine/model/model_surface.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/hull_kinds.h"
#include "engine/physics/physics_profile.h"
#include "engine/physics/ray_query.h"
#include "engine/render/default_shader.h"
#include "engine/render/object_lighting.h"
#include "engine/render/renderable.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "engine/world/entity.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/gfx/vertex_buffers.h"

// Subtracted from CUT_OFF_DEPTH to give the alpha of pixel constant 0. With the default 0.1 that
// is 0.49 - 0.1 = 0.39, and the pixel program drops the shadow where the depth term exceeds 0.5 +
// 0.39 = 0.89. A larger offset cuts off more.
FLOAT shd_fClipOffset = 0.1f;
// Skips the image pass and multiplies the selected receiver triangles with a white texture
// instead, which shows what the projection touches.
BOOL shd_bShowPolys = FALSE;
// Takes effect from quality 2 up, since the blob path returns before the light box exists.
BOOL shd_bShowLightbox = FALSE;
// Takes effect from quality 3 up, the only levels that have an offscreen image.
BOOL shd_bShowTexture = FALSE;

// clang-format off
const char *const shd_strVertexProgram =
    "ZVvs.1.1 \n"
    "def   c0,  0.5, -0.5, 1.0, 0.0 \n"
    "m4x4  r1, v0, c1 \n"
    "mov  oPos, r1 \n"
    "mov  oFog, r1.x \n"
    "m4x4  r0, v0, c5 \n"
    "rcp   r1.w, r0.w \n"
    "mul   r0, r0, r1.w \n"
    "mad   r0.xyz, r0, c0.xyy, c0.xxx \n"
    "mov  oT0.xy, r0 \n"
    "dp3   r1.z, v1, -c7 \n"
    "sge   r1.z, r1.z, c0.w \n"
    "mul  oT1, r0.z, r1.z \n";

// Texture coordinate 1 carries the depth term from the vertex program: clip z times -0.5 plus 0.5,
// so -1 gives 1 and +1 gives 0, and it is 0 for a corner whose normal faces away from the light.
// The image is multiplied by it, so the shadow weakens with depth and vanishes on such faces. The
// PP1 and PP2 lines make the same cut in two ways: cnd compares with 0.5 itself, while cmp
// compares with 0 and so needs 0.4999 subtracted first.
const char *const shd_strPixelProgram =
    "ZVps.1.1! \n"
    "PP1: def   c1, 1, 1, 1, 0 \n"
    "PP2: def   c1, 1, 1, 0.4999, 0 \n"
    "tex       t0 \n"
    "texcoord  t1 \n"
    "sub        r0.a,   t1.b, c0.a \n"
    "PP1: cnd   r0.rgb, r0.a, c1.a, c1 \n"
    "PP2: sub   r0.a,   r0.a, c1.b \n"
    "PP2: cmp   r0.rgb, r0.a, c1.a, c1.r \n"
    "mul     t0.rgb, t0, t1 \n"
    "mul     r0.rgb, r0, c0 \n"
    "mul_sat r0.rgb, r0, t0 \n"
    "+mov    r0.a, c1.a \n";
// clang-format on

namespace {
// The blob's quad: corners and texture coordinates.
const Vector3f BLOB_CORNERS[4] = {{-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
// The order matches BLOB_CORNERS and also the corners in ShowShadowImage, so a change of order
// here must be made in both.
const Vector2f BLOB_UVS[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

// Below this grey the shadow would not show.
constexpr SLONG MIN_VISIBLE_GREY = 1;
// The blob fades in over the first three quarters of the model's height
// above the ground and out until four heights.
constexpr FLOAT BLOB_FULL_FALL = 0.75f;
constexpr FLOAT BLOB_MAX_FALL = 4.0f;
// Raises the quad along world y, on top of the polygon offset, so it does not lie exactly in the
// ground plane.
constexpr FLOAT BLOB_LIFT = 0.01f;
// Receivers of the projection are drawn just in front of themselves.
constexpr FLOAT OFFSET_FACTOR = -2.0f;
constexpr FLOAT OFFSET_UNITS = -1.0f;
// The depth term at which the projection is cut off, before the offset.
constexpr FLOAT CUT_OFF_DEPTH = 0.49f;
// The shadow image pass draws the silhouette with one bone per vertex and
// positions, bone weights and bone indices only.
constexpr ULONG IMAGE_ELEMENTS = SEM_POSITIONS | SEM_BONE_WEIGHTS | SEM_BONE_INDICES;

// State shared by all shadows. The receiver list is filled by RenderModelShadow and read by
// shdRenderProjectedShadow; the arrays are scratch space, emptied by setting their used count to 0
// before each refill. Nothing here is locked, so shadows must be drawn one at a time.
struct ShadowState {
  INDEX ss_iVertexProgram = 0;
  INDEX ss_iPixelProgram = 0;
  // Created on the first shadow that needs it and owned here: it is destroyed when the wanted size
  // changes or the programs are released.
  CCanvas *ss_pcvImage = nullptr;
  CDynamicContainer<CHull> ss_chuReceivers;
  CStaticStackArray<INDEX> ss_aiTriangles;
  CStaticStackArray<Vector3f> ss_avPositions;
  CStaticStackArray<Vector3f> ss_avNormals;
  CStaticStackArray<UWORD> ss_auwIndices;
  ShadowState(void) { ss_aiTriangles.SetGrowStep(16); }
};

// A local static is constructed at the first call, so its containers do not depend on the order in
// which globals of different files are initialised.
ShadowState &State(void) {
  static ShadowState ss;
  return ss;
}

IDENT ShadowCategory(void) {
  static const IDENT id = IDENT::FromStaticText("shadow");
  return id;
}

IDENT SolidCategory(void) {
  static const IDENT id = IDENT::FromStaticText("solid");
  return id;
}

// Colour factors are rounded to a byte; anything outside stays at the ends.
INDEX ByteFactor(FLOAT f) {
  // For example 0.5 gives 127.5, which rounds to 128. The negated comparison below also sends a
  // factor that is not a number to 0, before the cast to an integer.
  const FLOAT fScaled = std::round(f * 255.0f);
  if (!(fScaled > 0.0f)) return 0;
  return fScaled >= 255.0f ? 255 : INDEX(fScaled);
}

Vector3f BoxCentre(const Box3f &box) {
  return {(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f, (box.z0 + box.z1) * 0.5f};
}

// Zero stays 0, so in RenderModelShadow's product one flat axis makes the model count as not
// mirrored.
FLOAT Sign(FLOAT f) { return f > 0.0f ? 1.0f : f < 0.0f ? -1.0f : 0.0f; }

FLOAT BoxDiagonal(const Box3f &box) { return mthLength({box.x1 - box.x0, box.y1 - box.y0, box.z1 - box.z0}); }

// The x of a point after the projection's division by w.
FLOAT ProjectedX(const Matrix44f &m, const Vector3f &v) {
  // Only the first and last rows of the matrix are needed. The caller must keep w away from zero
  // or be ready for a result that is infinite or not a number.
  const FLOAT x = m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3);
  const FLOAT w = m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3);
  return x / w;
}

// The shadow is blended over surfaces that are already in the depth buffer, so it tests against
// them but must not change the stored depths.
void SetRenderStatesForReceivers(void) {
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.DisableAlphaTest();
}

void BindTexture0(ULONG ulTexture, GfxTexWrap eWrap) {
  gfx_ftAPI.BindTexture(0, ulTexture);
  gfx_ftAPI.SetTextureWrap(0, eWrap, eWrap, eWrap);
  gfx_ftAPI.SetTextureFilter(0, GFX_BILINEAR, 1, 0.0f);
}

// A receiver's collision mesh, when the hull is a solid model hull whose
// first mesh has a tree of 16-bit triangles; null when it receives nothing.
CCollisionMesh *ReceiverMesh(CHull *phu, CModelInstance *&pmi, ULONG &ulVertexBuffer) {
  // The exact type test is what makes the static_cast to CModelHull below valid.
  if (phu == nullptr || phu->mdGetDataType() != mdGetType<CModelHull>()) return nullptr;
  if (phu->hu_idCategory != SolidCategory()) return nullptr;
  pmi = static_cast<CModelHull *>(phu)->hu_pmiModel;
  CModelConfiguration *pmc = pmi != nullptr ? pmi->GetConfiguration() : nullptr;
  if (pmc == nullptr || pmc->mc_amshMeshes.Count() == 0) return nullptr;
  CMesh *pmsh = renResolveInPlace(pmc->mc_amshMeshes[0].mshi_spMesh);
  CCollisionMesh *pcm = pmsh != nullptr ? pmsh->msh_pcmCollision : nullptr;
  if (pcm == nullptr || pcm->cm_aNodes.Count() == 0 || pcm->cm_aiTriangles.Count() == 0) return nullptr;
  // The drawing code reads cm_auwIndices only, so a mesh with indices in the other array is
  // refused here.
  if (pcm->cm_aulIndices.Count() != 0) return nullptr;
  ulVertexBuffer = 0;
  // A mesh with its own positions needs no vertex buffer, and ulVertexBuffer stays 0 for it.
  // Otherwise the index must name an existing buffer of the render mesh; 255 is refused as no
  // buffer.
  if (!pcm->cm_bUseRenderingGeometry) return pcm;
  if (pcm->cm_ubVtxBufferIndex == 255 || pcm->cm_ctVertices < 0) return nullptr;
  CRenderMesh *prm = pmsh->msh_prmRender;
  if (prm == nullptr || pcm->cm_ubVtxBufferIndex >= prm->rm_avbVertexBuffers.Count()) return nullptr;
  CVertexBuffer *pvb = renResolveInPlace(prm->rm_avbVertexBuffers[pcm->cm_ubVtxBufferIndex].vbh_vb);
  if (pvb == nullptr) return nullptr;
  ulVertexBuffer = pvb->vb_ulBuffer;
  return pcm;
}

// The listed triangles whose three indices name a corner of the mesh; a
// damaged mesh's others are left out.
BOOL IsDrawable(const CCollisionMesh &cm, INDEX iTriangle, INDEX ctVertices) {
  // With 12 indices, triangle 3 passes because 4 * 3 = 12 is not past the end, while triangle 4
  // needs 15 and is refused.
  if (iTriangle < 0 || (iTriangle + 1) * 3 > cm.cm_auwIndices.Count()) return FALSE;
  for (INDEX i = 0; i < 3; i++) {
    if (cm.cm_auwIndices[iTriangle * 3 + i] >= ctVertices) return FALSE;
  }
  return TRUE;
}

// Whether the buffer holds that many packed vectors from the offset; the
// offset of an element that is not there (all bits set) never fits.
BOOL VerticesFit(ULONG ulVertexBuffer, ULONG ulOffset, INDEX ctVertices) {
  // The sum is made in the wider type so that a large offset or count cannot wrap round and appear
  // to fit. With 12-byte vectors, offset 1200 and 100 vertices end at 2400.
  const SQUAD sqEnd = SQUAD(ulOffset) + SQUAD(ctVertices) * SQUAD(sizeof(Vector3f));
  return ulOffset != 0xFFFFFFFFu && ctVertices >= 0 && sqEnd <= SQUAD(gfxGetBufferLength(ulVertexBuffer));
}

// Draws the listed triangles of one receiver with the shadow programs.
void DrawReceiverTriangles(CCollisionMesh &cm, ULONG ulVertexBuffer) {
  // The caller has filled ss_aiTriangles and set the model matrix and vertex constants for this
  // receiver. Meshes with their own positions are expanded to three corners per triangle; the
  // others are drawn by index straight from the vertex buffer.
  ShadowState &ss = State();
  const CStaticStackArray<INDEX> &aiTriangles = ss.ss_aiTriangles;
  gfx_ftAPI.DisableAllArrays();
  if (!cm.cm_bUseRenderingGeometry) {
    ss.ss_avPositions.ssa_ctUsed = 0;
    ss.ss_avNormals.ssa_ctUsed = 0;
    for (INDEX i = 0; i < aiTriangles.Count(); i++) {
      if (!IsDrawable(cm, aiTriangles[i], cm.cm_avPositions.Count())) continue;
      const UWORD *puw = &cm.cm_auwIndices[aiTriangles[i] * 3];
      const Vector3f v0 = cm.cm_avPositions[puw[0]], v1 = cm.cm_avPositions[puw[1]];
      const Vector3f v2 = cm.cm_avPositions[puw[2]];
      ss.ss_avPositions.Push(v0);
      ss.ss_avPositions.Push(v1);
      ss.ss_avPositions.Push(v2);
      // The normal points to the side from which the corners run counter-clockwise: (0,0,0),
      // (1,0,0), (0,1,0) gives (0,0,1). It is left at its raw length because the vertex program
      // only tests the sign of its dot product with the light axis. Being per triangle, it cannot
      // be shared between corners, hence the expansion.
      const Vector3f vNormal = mthCross(v2 - v1, v0 - v1);
      for (INDEX j = 0; j < 3; j++) ss.ss_avNormals.Push(vNormal);
    }
    const INDEX ctCorners = ss.ss_avPositions.Count();
    if (ctCorners == 0) return;
    gfx_ftAPI.SetArray(0, &ss.ss_avPositions[0], GFX_FLOAT3, ctCorners, sizeof(Vector3f));
    gfx_ftAPI.SetArray(1, &ss.ss_avNormals[0], GFX_FLOAT3, ctCorners, sizeof(Vector3f));
    gfx_ftAPI.DrawArrays(GFX_TRIANGLES, ctCorners / 3, 0);
    return;
  }
  // The indices are copied so that only the selected triangles are drawn, while the vertices stay
  // in the buffer.
  ss.ss_auwIndices.ssa_ctUsed = 0;
  for (INDEX i = 0; i < aiTriangles.Count(); i++) {
    if (!IsDrawable(cm, aiTriangles[i], cm.cm_ctVertices)) continue;
    for (INDEX j = 0; j < 3; j++) ss.ss_auwIndices.Push(cm.cm_auwIndices[aiTriangles[i] * 3 + j]);
  }
  const INDEX ctIndices = ss.ss_auwIndices.Count();
  if (ctIndices == 0) return;
  // Without its positions in the buffer the receiver draws nothing; without
  // its normals (none stored, or a range past the buffer) it is drawn
  // without them.
  if (!VerticesFit(ulVertexBuffer, cm.cm_ulPositionsOffset, cm.cm_ctVertices)) return;
  gfx_ftAPI.SetIndexArray(&ss.ss_auwIndices[0], ctIndices, GFX_UWORD);
  gfx_ftAPI.SetArrayFromBuffer(0, ulVertexBuffer, GFX_FLOAT3, cm.cm_ulPositionsOffset, cm.cm_ctVertices,
                               sizeof(Vector3f));
  if (VerticesFit(ulVertexBuffer, cm.cm_ulNormalsOffset, cm.cm_ctVertices)) {
    gfx_ftAPI.SetArrayFromBuffer(1, ulVertexBuffer, GFX_FLOAT3, cm.cm_ulNormalsOffset, cm.cm_ctVertices,
                                 sizeof(Vector3f));
  }
  gfx_ftAPI.DrawElements(GFX_TRIANGLES, ctIndices / 3, cm.cm_ctVertices, 0);
}

// The pass state of the image pass, put back when the pass ends.
class CImagePassState {
public:
  // The saved copy is made in the initialiser, before the body changes mdl_mpsPass; the destructor
  // writes the whole state back.
  CImagePassState(void) : ips_mpsSaved(mdl_mpsPass) {
    mdl_mpsPass.mps_ctWeightsPerVertex = 1;
    mdl_mpsPass.mps_ulElementMask = IMAGE_ELEMENTS;
  }
  ~CImagePassState() { mdl_mpsPass = ips_mpsSaved; }
  CImagePassState(const CImagePassState &) = delete;
  CImagePassState &operator=(const CImagePassState &) = delete;

private:
  ModelPassState ips_mpsSaved;
};

// The default shader in white draws the silhouette; the override goes
// again when the scope ends, also on an exception.
class CSilhouetteOverride {
public:
  CSilhouetteOverride(void) {
    // The object is owned by this scope. The destructor must remove the override before deleting
    // it, or the shader system would be left with a dangling pointer.
    so_pdsa = static_cast<CDefaultShaderArgs *>(mdCreateObject(mdGetType<CDefaultShaderArgs>()).mp_pvObject);
    so_pdsa->dsa_savcFrontFill.value = 0xFFFFFFFF;
    shaSetOverrideShader(sha_pshDefaultShader.Get(), so_pdsa);
  }
  ~CSilhouetteOverride() {
    shaSetOverrideShader(nullptr, nullptr);
    memDeleteObject(so_pdsa);
  }
  CSilhouetteOverride(const CSilhouetteOverride &) = delete;
  CSilhouetteOverride &operator=(const CSilhouetteOverride &) = delete;

private:
  CDefaultShaderArgs *so_pdsa = nullptr;
};

// Renders the precached models from the light into the shadow image.
void CreateShadowImage(CCanvas *pcv, PIX pixSize, const Matrix44f &mProjection, const Matrix34f &mView) {
  CPhysicsProfileScope pps("CreateShadowImage");
  // The inner block ends before the old draw port is set again, so by then the override and the
  // pass state have been undone, in that order.
  CDrawPort *pdpSaved = gfxGetCurrentDrawPort();
  {
    CImagePassState ips;
    gfxSetDrawPort(pcv->cv_pdpDrawPort);
    // Clearing before the scissor is set leaves the outermost pixels at 0 while the models are
    // drawn inside them.
    gfx_ftAPI.Clear(GFX_COLOR_BUFFER | GFX_DEPTH_BUFFER, 0, 1.0f, 0);
    // Without border colours a black frame keeps the projection from
    // smearing the image's edge over the receivers.
    const BOOL bFrame = !(gfx_ulCapabilities & GFX_CAP_BORDERCOLOR);
    if (bFrame) gfx_ftAPI.SetScissor(1, 1, pixSize - 2, pixSize - 2);
    gfx_ftAPI.SetProjection(&mProjection);
    gfxSetViewMatrix(mView);
    CSilhouetteOverride so;
    mdlRenderPrecachedModels();
    if (bFrame) gfx_ftAPI.SetScissor(-1, -1, -1, -1);
  }
  gfxSetDrawPort(pdpSaved);
}

void ShowShadowImage(ULONG ulImage, PIX pixSize) {
  // Replaces the current projection and leaves it so; shdRenderProjectedShadow restores both
  // matrices after this call.
  gfxSetPixelProjection();
  BindTexture0(ulImage, GFX_CLAMP);
  gfuSetSimpleShader(GFU_SHD_POS_TEX);
  gfuSetColor(0xFFFFFFFF);
  const FLOAT f = FLOAT(pixSize);
  const Vector3f avCorners[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, f, 0.0f}, {f, f, 0.0f}, {f, 0.0f, 0.0f}};
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, avCorners, GFX_FLOAT3, 4, sizeof(Vector3f));
  gfx_ftAPI.SetArray(GFU_SSI_TEX, BLOB_UVS, GFX_FLOAT2, 4, sizeof(Vector2f));
  gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 0);
}
}  // namespace

INDEX shdGetVertexProgram(void) { return State().ss_iVertexProgram; }
INDEX shdGetPixelProgram(void) { return State().ss_iPixelProgram; }

void shdCreatePrograms(void) {
  ShadowState &ss = State();
  // The state keeps the index that gfxAddProgram returns, which gfxGetProgram turns back into a
  // program when drawing.
  ss.ss_iVertexProgram = gfxAddProgram(gfx_ftAPI.CreateProgram(shd_strVertexProgram, TRUE, 0), TRUE);
  ss.ss_iPixelProgram = gfxAddProgram(gfx_ftAPI.CreateProgram(shd_strPixelProgram, FALSE, 0), FALSE);
}

void shdReleasePrograms(void) {
  ShadowState &ss = State();
  if (ss.ss_pcvImage != nullptr) gfxDestroyCanvas(ss.ss_pcvImage);
  // Null and the zeroes below let shdCreatePrograms run again later; the image is then recreated
  // by the next shadow that needs it.
  ss.ss_pcvImage = nullptr;
  gfxDeleteVertexProgram(ss.ss_iVertexProgram);
  gfxDeletePixelProgram(ss.ss_iPixelProgram);
  ss.ss_iVertexProgram = 0;
  ss.ss_iPixelProgram = 0;
}

// Casts a ray straight down from the top of the model's box and lays one textured quad on the
// surface it hits.
void shdRenderBlobShadow(const Box3f &box, COLOR col, const Matrix34f &mPlacement) {
  const FLOAT fHeight = box.y1 - box.y0;
  Vector3f vOrigin = mPlacement * BoxCentre(box);
  // From the centre up by half the height, so the fall measured below starts at the top of the box
  // and not at the feet.
  vOrigin.y += fHeight * 0.5f;
  CRenderable *pre = renGetCurrentRenderable();
  cldResetRayQuery();
  cldSetRay({vOrigin, {0.0f, -1.0f, 0.0f}});
  cldSetRayMaxDistance(BLOB_MAX_FALL * fHeight);
  // The ray starts within the model's own extent, so without this it could stop at the owner's
  // hulls instead of the ground.
  cldSetRayIgnoredEntity(pre != nullptr ? pre->as_penOwner : nullptr);
  cldSetRayCategory(ShadowCategory());
  if (!cldCheckRay()) return;

  const Vector3f vHit = cldGetRayHitPoint(), vNormal = cldGetRayHitNormal();
  const FLOAT fFall = vOrigin.y - vHit.y;
  // A model standing on the ground has a fall of one height h, which gives 1 - 1/4 = 0.75. A fall
  // of 2h gives 0.5 and 4h, the ray's limit, gives 0. Below 0.75h the strength shrinks to 0 as the
  // ground nears the top of the box.
  const FLOAT fStrength =
      fFall >= BLOB_FULL_FALL * fHeight ? 1.0f - fFall / (BLOB_MAX_FALL * fHeight) : fFall / (BLOB_FULL_FALL * fHeight);
  // The normal's y weakens the blob on slopes: 1 on level ground, 0.5 at 60 degrees, and 0 on
  // walls or surfaces facing down, where ByteFactor stops at 0.
  const COLOR colBlob = colLerp(0, col, ByteFactor(vNormal.y * fStrength));
  if (SLONG(colRed(colBlob)) <= MIN_VISIBLE_GREY) return;

  Matrix34f mBlob;
  // The mean of width and depth: a box of 2 by 1 gives a square of 1.5, since BLOB_CORNERS span
  // one unit.
  const FLOAT fSize = ((box.x1 - box.x0) + (box.z1 - box.z0)) * 0.5f;
  const Matrix33f mRotation = mthMatrixFromAxisY(vNormal);
  for (INDEX c = 0; c < 3; c++) mBlob.SetColumn(c, mRotation.Column(c) * fSize);
  mBlob.SetColumn(3, vHit + Vector3f{0.0f, BLOB_LIFT, 0.0f});
  gfxSetModelMatrix(mBlob);

  BindTexture0(gfx_ulSpotTexture, GFX_CLAMP);
  gfuSetBlendType(GFU_BT_INVMULTIPLY);
  SetRenderStatesForReceivers();
  gfx_ftAPI.PolygonOffset(OFFSET_FACTOR, OFFSET_UNITS);
  // Black leaves the target unchanged under the inverse multiply, so fog fades the shadow out
  // instead of tinting it.
  gfx_ftAPI.FogColor(0);
  gfuSetSimpleShader(GFU_SHD_POS_TEX);
  gfuSetColor(colBlob & 0x00FFFFFF);
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, BLOB_CORNERS, GFX_FLOAT3, 4, sizeof(Vector3f));
  gfx_ftAPI.SetArray(GFU_SSI_TEX, BLOB_UVS, GFX_FLOAT2, 4, sizeof(Vector2f));
  gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 0);
  gfx_ftAPI.PolygonOffset(0.0f, 0.0f);
}

// Expects the receivers in the shared state and a light frame without scale, since it is inverted
// as a rigid matrix. The box is in light space with its near side at z 0, matching the projection.
void shdRenderProjectedShadow(const Box3f &boxLight, const Matrix34f &mLight, const Matrix44f &mProjection, COLOR col) {
  ShadowState &ss = State();
  const Matrix34f mView = mthInvertRigidMatrix34(mLight);
  // Quality 2 projects this ready-made spot; only the higher levels replace it with a rendered
  // silhouette.
  ULONG ulImage = gfx_ulSpotTexture;
  if (ren_iDynamicShadowQuality >= 3) {
    const PIX pixSize = ren_pixDynamicShadowSize;
    if (ss.ss_pcvImage != nullptr &&
        (ss.ss_pcvImage->cv_pixWidth != pixSize || ss.ss_pcvImage->cv_pixHeight != pixSize)) {
      gfxDestroyCanvas(ss.ss_pcvImage);
      ss.ss_pcvImage = nullptr;
    }
    if (ss.ss_pcvImage == nullptr) ss.ss_pcvImage = gfxCreateOffscreenCanvas(pixSize, pixSize, 0, GFX_RGB5, 0);
    // Nothing has been changed in the graphics state yet, so a failed creation can simply leave
    // without a shadow.
    if (ss.ss_pcvImage == nullptr) return;
    ulImage = gfxGetCanvasTexture(ss.ss_pcvImage);

    // These must be copies: the image pass and the preview overwrite the globals, and the
    // receivers need the viewer's matrices back.
    const Matrix44f mProjectionSaved = gfx_mProjection;
    const Matrix34f mViewSaved = gfx_mView;
    if (!shd_bShowPolys) CreateShadowImage(ss.ss_pcvImage, pixSize, mProjection, mView);
    if (shd_bShowTexture) ShowShadowImage(ulImage, pixSize);
    gfxSetViewMatrix(mViewSaved);
    gfx_ftAPI.SetProjection(&mProjectionSaved);
  }

  CPhysicsProfileScope pps("ProjectShadowImage");
  SetRenderStatesForReceivers();
  gfx_ftAPI.PolygonOffset(OFFSET_FACTOR, OFFSET_UNITS);
  if (!shd_bShowPolys) {
    // The border colour of 0 means no shadow, so parts of a receiver that project outside the
    // image stay as they are.
    BindTexture0(ulImage, GFX_BORDER);
    gfx_ftAPI.SetTextureBorderColor(0, 0);
    gfuSetBlendType(GFU_BT_INVMULTIPLY);
  } else {
    BindTexture0(gfx_ulWhiteTexture, GFX_REPEAT);
    gfuSetBlendType(GFU_BT_MULTIPLY);
  }
  gfx_ftAPI.SetVertexProgram(gfxGetProgram(ss.ss_iVertexProgram));
  gfx_ftAPI.SetPixelProgram(gfxGetProgram(ss.ss_iPixelProgram));
  // Becomes c0 of the pixel program: the colour that scales the image, and in alpha the value
  // subtracted from the depth term.
  const FLOAT afColour[4] = {FLOAT(colRed(col)) / 255.0f, FLOAT(colGreen(col)) / 255.0f, FLOAT(colBlue(col)) / 255.0f,
                             CUT_OFF_DEPTH - shd_fClipOffset};
  gfx_ftAPI.SetPixelConstants(0, 1, afColour);
  gfx_ftAPI.FogColor(0);

  for (INDEX iHull = 0; iHull < ss.ss_chuReceivers.Count(); iHull++) {
    CHull *phu = ss.ss_chuReceivers[iHull];
    CModelInstance *pmi = nullptr;
    ULONG ulVertexBuffer = 0;
    CCollisionMesh *pcm = ReceiverMesh(phu, pmi, ulVertexBuffer);
    if (pcm == nullptr) continue;
    // The hull's placement alone lacks the instance's stretch, and the mesh's vertices are stored
    // unstretched.
    const Matrix34f mReceiver = mdlStretchedMatrix(renPlacementToMatrix(phu->as_qvAbsPlacement), pmi->mi_vStretch);
    ss.ss_aiTriangles.ssa_ctUsed = 0;
    // The light box is brought into the receiver's own space, where the triangles are stored. The
    // stretch in mReceiver rules out the rigid inverse here.
    GetCollisionTriangles(pcm, FALSE, mthTransformBox(mthInvertMatrix34(mReceiver) * mLight, boxLight),
                          ss.ss_aiTriangles);
    if (ss.ss_aiTriangles.Count() == 0) continue;
    gfxSetModelMatrix(mReceiver);
    // Takes a vertex from the receiver's space through the light's view to its projection. The
    // four rows land in c5 to c8, where the vertex program finds the image coordinates; c7, the
    // depth row, also serves as the light axis for its facing test.
    const Matrix44f mShadow = gfxMultiplyProjective(mProjection, mView * mReceiver);
    gfx_ftAPI.SetVertexConstants(5, 4, mShadow.m);
    DrawReceiverTriangles(*pcm, ulVertexBuffer);
    // Needs the same list the query filled, so it must come before the count is set back to 0.
    mdlClearTriangleMarks(pcm, ss.ss_aiTriangles);
    ss.ss_aiTriangles.ssa_ctUsed = 0;
  }
  gfx_ftAPI.PolygonOffset(0.0f, 0.0f);
}

void RenderModelShadow(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance) {
  if (CODEGUARD_FAILS(pmi != nullptr)) return;
  if (pmi->GetConfiguration() == nullptr) return;
  CPhysicsProfileScope pps("RenderModelShadow()");
  // The variable can be changed from outside, so it is brought into range before each use.
  shd_fClipOffset = std::clamp(shd_fClipOffset, 0.0f, 1.0f);

  const Vector3f &vStretch = pmi->mi_vStretch;
  const FLOAT fLargestStretch = std::max({std::fabs(vStretch.x), std::fabs(vStretch.y), std::fabs(vStretch.z)});
  // Dividing the distance by the stretch has the same effect on the covered fraction as
  // multiplying the diagonal by it. With a projection scale of 1, a diagonal of 2 at distance 10
  // covers 0.1; a stretch of 2 makes the distance 5 and the result 0.2.
  const FLOAT fViewDistance = fDistance / fLargestStretch * ren_fLODBias;
  const Box3f box = mdlGetModelInstanceBox(pmi);
  const FLOAT fDiagonal = BoxDiagonal(box);

  // The fraction of the view's width the diagonal covers at that distance.
  const Matrix44f &mProjection = gfx_mProjection;
  const FLOAT fLeft = ProjectedX(mProjection, {-fDiagonal * 0.5f, 0.0f, -fViewDistance});
  const FLOAT fRight = ProjectedX(mProjection, {fDiagonal * 0.5f, 0.0f, -fViewDistance});
  const FLOAT fSize = std::fabs(fRight - fLeft) * 0.5f;
  // A size that is not a number (a model stretched to nothing) is culled too.
  if (!(fSize >= ren_fDynamicShadowCullSize)) return;
  // With a cull size of 0.1 and a fade size of 0.2, a size of 0.15 gives 0.5. If both limits are
  // equal, the first branch is taken for every size that got past the cull, so the division by
  // zero is not reached.
  const FLOAT fFade =
      fSize >= ren_fDynamicShadowFadeSize
          ? 1.0f
          : (fSize - ren_fDynamicShadowCullSize) / (ren_fDynamicShadowFadeSize - ren_fDynamicShadowCullSize);

  renGatherObjectLights();
  Vector3f vLight;
  // Reads what renGatherObjectLights has just collected and also fills vLight, so the two calls
  // must stay in this order.
  const COLOR colLight = renGetDominantLight(vLight);
  COLOR colShadow = colLerp(0, colLight, ByteFactor(fFade));
  if (SLONG(colRed(colToGray(colShadow))) <= MIN_VISIBLE_GREY) return;

  if (ren_iDynamicShadowQuality <= 1) {
    shdRenderBlobShadow(box, colShadow, mPlacement);
    return;
  }

  Vector3f vAxis;
  if (ren_iDynamicShadowQuality == 2) {
    colShadow = colModulate2x(colShadow, 0x00FFFFFF);
    vAxis = {0.0f, 1.0f, 0.0f};
  } else {
    // signbit yields 1 or -1 and not 0, so the vertical part does not vanish for a level light.
    // Slanting blends between vertical at 0 and the light's direction at 1: (0.8, 0.6, 0) at 0.5
    // gives (0.4, 0.8, 0), then normalised.
    const FLOAT s = std::signbit(vLight.y) ? -1.0f : 1.0f;
    const Vector3f m = mPlacement.Rotation() * vLight;
    const FLOAT fSlant = ren_fDynamicShadowSlanting;
    vAxis = mthNormalize({m.x * fSlant, m.y * fSlant + s * (1.0f - fSlant), m.z * fSlant});
  }

  // The light frame looks down the shadow axis from above the model.
  Matrix34f mLight;
  mLight.SetRotation(mthMatrixFromAxisZ(vAxis));
  // A provisional origin at the model; the box must be known in light space before the final one
  // can be set.
  mLight.SetColumn(3, mPlacement.Column(3));
  Box3f boxLight = mthTransformBox(mthInvertRigidMatrix34(mLight) * mPlacement, box);
  // Extends the box away from the light so it reaches surfaces beyond the model. A light-space box
  // of 3 by 4 by 12 has a diagonal of 13, so a z0 of -6 becomes -19.
  boxLight.z0 -= BoxDiagonal(boxLight);
  const Vector3f vEye = {(boxLight.x0 + boxLight.x1) * 0.5f, (boxLight.y0 + boxLight.y1) * 0.5f, boxLight.z1};
  // Moves the origin to the centre of the box's near face; the box is then shifted by the same
  // amount. An x range of -1 to 3 has its centre at 1 and becomes -2 to 2, and z1 becomes 0.
  mLight.SetColumn(3, mLight * vEye);
  boxLight = {boxLight.x0 - vEye.x, boxLight.y0 - vEye.y, boxLight.z0 - vEye.z,
              boxLight.x1 - vEye.x, boxLight.y1 - vEye.y, boxLight.z1 - vEye.z};

  if (shd_bShowLightbox) {
    gfx_ftAPI.EnableDepthTest();
    gfx_ftAPI.DisableDepthWrite();
    gfx_ftAPI.DisableAlphaTest();
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfxSetModelMatrix(mLight);
    gfuDrawAlignedBox(boxLight, 0x55FFFF00, 0xAAFF0000);
    gfuDrawPoint({0.0f, 0.0f, 0.0f}, 0xFFFF0000, 8.0f);
  }

  ShadowState &ss = State();
  {
    CPhysicsProfileScope ppsFind("FindShadowHulls");
    // The search takes a world-space box around the tilted light box, so it may return hulls that
    // lie outside the light box itself; those find no triangles later.
    cldGetHullsNearBox(ss.ss_chuReceivers, mthTransformBox(mLight, boxLight));
    if (phyIsProfiling()) prfAddSample(FLOAT(ss.ss_chuReceivers.Count()), nullptr, 1);
  }
  if (ss.ss_chuReceivers.Count() > 0) {
    // Widens the projection a little so the silhouette keeps off the image's edge: at 256 pixels
    // by 1/256, about half a pixel on each side.
    const FLOAT k = 1.0f / FLOAT(ren_pixDynamicShadowSize) + 1.0f;
    const Matrix44f mShadowProjection =
        mthOrthoProjection(boxLight.x0 * k, boxLight.x1 * k, boxLight.y1 * k, boxLight.y0 * k, 0.0f, -boxLight.z0);
    // An odd number of negative stretch axes reverses the winding of the triangles. GFX_FLIP
    // toggles the front face, so the second call undoes the first and the two must stay paired.
    const BOOL bMirrored = Sign(vStretch.x) * Sign(vStretch.y) * Sign(vStretch.z) < 0.0f;
    if (bMirrored) gfx_ftAPI.FrontFace(GFX_FLIP);
    shdRenderProjectedShadow(boxLight, mLight, mShadowProjection, colShadow);
    if (bMirrored) gfx_ftAPI.FrontFace(GFX_FLIP);
  }
  // Drops the hull pointers so that none outlive this call in the shared state.
  ss.ss_chuReceivers.Clear();
}

// Ties the creation and release of the programs to the engine's service system; until the create
// function has run, both program indices are 0.
SVC_SERVICE(Engine, shd_svcModelShadow, "ModelShadow", "GFX", 2, 100, SST_AUTOMATIC, &shdCreatePrograms,
            &shdReleasePrograms)

MD_DECLARATIONS(Engine) {
  // Publishes the tuning variables under their own names, so renaming one here changes the name it
  // is known by.
  MD_VARIABLE(FLOAT, shd_fClipOffset, MGF_COMPLETION)
  MD_VARIABLE(BOOL, shd_bShowPolys, MGF_COMPLETION)
  MD_VARIABLE(BOOL, shd_bShowLightbox, MGF_COMPLETION)
  MD_VARIABLE(BOOL, shd_bShowTexture, MGF_COMPLETION)
}
