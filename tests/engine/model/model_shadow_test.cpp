/*
 * Draws a model's dynamic shadow through RenderModelShadow, mostly into a recording graphics
 * layer, and checks the draws, constants and program texts that come out. ModelShadowTest saves
 * the global shadow settings, installs one light, makes a world and a caster with a box of known
 * size, and restores the settings in TearDown. A test adds receivers with Ground or Floor, then
 * draws with Render. Quality 1 lays a blob quad on the ground, 2 projects the blob texture onto
 * the receivers, and 3 projects an image of the model. The application tests at the end run the
 * started engine in a fresh process, on the software back end.
 */
#include "engine/model/model_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/service.h"
#include "engine/core/engine_startup.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/hull_kinds.h"
#include "engine/physics/ray_query.h"
#include "engine/render/object_lighting.h"
#include "engine/render/shader_preset.h"
#include "engine/render/view_settings.h"
#include "engine/world/world.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/vertex_buffers.h"
#include "platform/window/window.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/median_split_builder.h"
#include "tests/support/recording_gfx_layer.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_box_hull.h"

namespace {
// The dominant light of the tests: one directional light of this colour
// shining straight down, none when 0.
COLOR g_colLight = 0xFFFFFF;
// Takes the place of the light collector through the ren_pfCollectObjectLights hook. Clearing
// first keeps the lights of an earlier call from adding up; with g_colLight at 0 the list stays
// empty.
void CollectTestLight(void) {
  renClearObjectLights();
  if (g_colLight != 0) renAddDirectionalLight(g_colLight, 0, {0.0f, -1.0f, 0.0f}, FALSE);
}

// x / -z: a view one unit wide at one unit of distance.
Matrix44f Perspective(void) {
  // The last row puts -z into w, so the point (1, 0, -2) has w = 2 and lands at x / w = 0.5.
  Matrix44f m = {};
  m(0, 0) = 1.0f;
  m(1, 1) = 1.0f;
  m(2, 2) = -1.0f;
  m(3, 2) = -1.0f;
  return m;
}

Matrix34f At(FLOAT x, FLOAT y, FLOAT z) {
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, {x, y, z});
  return m;
}

// A 10 x 10 floor of two triangles around the origin, facing up.
CCollisionMesh *FloorMesh(BOOL b32Bit) {
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}, b32Bit);
  return pcm;
}

class ModelShadowTest : public ::testing::Test {
protected:
  Ptr<CWorld> mst_pwo;
  std::vector<CObject *> mst_apobjHulls;
  std::vector<CModelInstance *> mst_apmiReceivers;
  CModelInstance *mst_pmi = nullptr;
  CScopedHook<void (*)(void)> *mst_pshLights = nullptr;
  // SetUp fills these slots by position and TearDown reads them back by the same position, so
  // another saved setting needs a larger array and a line in both.
  INDEX mst_aiSaved[2];
  FLOAT mst_afSaved[5];
  Matrix44f mst_mProjection;

  void SetUp() override {
    RegisterModelTestTypes();
    // SetUp runs before each test, but the hull types may be registered once per process. They
    // come on top of the model test types, so the types are updated again to take them in.
    static BOOL bHulls = FALSE;
    if (!bHulls) {
      bHulls = TRUE;
      tstRegisterTestHulls();
      mdUpdateDataTypes();
    }
    mst_aiSaved[0] = ren_iDynamicShadowQuality;
    mst_aiSaved[1] = ren_pixDynamicShadowSize;
    mst_afSaved[0] = ren_fDynamicShadowSlanting;
    mst_afSaved[1] = ren_fDynamicShadowCullSize;
    mst_afSaved[2] = ren_fDynamicShadowFadeSize;
    mst_afSaved[3] = ren_fLODBias;
    mst_afSaved[4] = shd_fClipOffset;
    mst_mProjection = gfx_mProjection;
    // The expected numbers of the tests rest on these values: a shadow is culled below 2 % of the
    // view's width and has its full strength from 10 % on.
    ren_iDynamicShadowQuality = 1;
    ren_pixDynamicShadowSize = 256;
    ren_fDynamicShadowSlanting = 0.75f;
    ren_fDynamicShadowCullSize = 0.02f;
    ren_fDynamicShadowFadeSize = 0.1f;
    ren_fLODBias = 1.0f;
    gfx_mProjection = Perspective();
    g_colLight = 0xFFFFFF;
    mst_pshLights = new CScopedHook<void (*)(void)>(ren_pfCollectObjectLights, &CollectTestLight);
    mst_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(mst_pwo);
    // The caster: 1 wide, 2 high, 2 deep, standing on its origin; its
    // diagonal is 3.
    mst_pmi = mdlNewModelInstance();
    // Changing this box moves the expected values below: its diagonal is sqrt(1 + 4 + 4) = 3, and
    // its height of 2 is the unit in which the blob test counts a fall.
    CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    pmc->mc_boxBoundingBox = {-0.5f, 0.0f, -1.0f, 0.5f, 2.0f, 1.0f};
    mst_pmi->mi_pmcConfiguration = pmc;
  }
  void TearDown() override {
    shdReleasePrograms();
    // The hulls go in reverse order of creation, and before the world that was current when they
    // were initialised.
    for (auto it = mst_apobjHulls.rbegin(); it != mst_apobjHulls.rend(); ++it) memDeleteObject(*it);
    for (CModelInstance *pmi : mst_apmiReceivers) mdlDeleteModelInstance(pmi);
    mdlDeleteModelInstance(mst_pmi);
    cldResetRayQuery();
    wldSetCurrentWorld(nullptr);
    mst_pwo.Reset();
    delete mst_pshLights;
    ren_iDynamicShadowQuality = mst_aiSaved[0];
    ren_pixDynamicShadowSize = mst_aiSaved[1];
    ren_fDynamicShadowSlanting = mst_afSaved[0];
    ren_fDynamicShadowCullSize = mst_afSaved[1];
    ren_fDynamicShadowFadeSize = mst_afSaved[2];
    ren_fLODBias = mst_afSaved[3];
    shd_fClipOffset = mst_afSaved[4];
    gfx_mProjection = mst_mProjection;
  }

  // Flat ground whose top is at y = 0.
  void Ground(void) {
    // With its centre at y = -0.5 and a half height of 0.5 the box ends at y = 0, so the y of a
    // placement is directly the caster's height above the ground.
    CTestBoxHull *phu = new (mdGetType<CTestBoxHull>()) CTestBoxHull;
    phu->tbh_vHalfSize = {50.0f, 0.5f, 50.0f};
    phu->SetRelPlacement({{0, 0, 0, 1}, {0, -0.5f, 0}});
    phu->Initialize();
    mst_apobjHulls.push_back(phu);
  }
  // A model hull with the floor mesh, in the category.
  CModelHull *Floor(const char *strCategory, BOOL b32Bit = FALSE) {
    CModelHull *phu = new (mdGetType<CModelHull>()) CModelHull;
    // The hull is built with a model of its own, which has to be freed before the pointer is
    // replaced, or it would leak.
    mdlDeleteModelInstance(phu->hu_pmiModel);
    phu->hu_pmiModel = tstNewModelWithCollisionMesh(FloorMesh(b32Bit));
    phu->hu_idCategory = IDENT::FromText(strCategory);
    phu->SetRelPlacement({{0, 0, 0, 1}, {0, 0, 0}});
    phu->Initialize();
    // TearDown deletes what is in this list, so a test that deletes a hull earlier must take it
    // out of the list as well.
    mst_apobjHulls.push_back(phu);
    return phu;
  }
  // Draws the caster's shadow in the view of the tests (a recording layer
  // resets the matrices when its scope ends).
  void Render(const Matrix34f &mPlacement, FLOAT fDistance) {
    gfx_mProjection = Perspective();
    RenderModelShadow(mst_pmi, mPlacement, fDistance);
  }
  // The shadow colour a fade factor and a blob factor give with the
  // dominant light of the last shadow.
  static COLOR Expected(INDEX iFade, INDEX iBlob) {
    // The light is scaled by the fade and then by the blob factor, both out of 255: white with 255
    // and 128 comes out as about half grey. The mask drops the top byte from the comparison. Call
    // this after Render, which is what settles the dominant light.
    Vector3f v;
    return colLerp(0, colLerp(0, renGetDominantLight(v), iFade), iBlob) & 0x00FFFFFF;
  }
};

class ModelShadowBlobTest : public ModelShadowTest {};
class ModelShadowProjectionTest : public ModelShadowTest {};
class ModelShadowImageTest : public ModelShadowTest {};

// The texts the graphics layer compiles, each line followed by a blank.
std::string Program(std::initializer_list<const char *> astrLines) {
  std::string str;
  for (const char *strLine : astrLines) str += std::string(strLine) + " \n";
  return str;
}
}  // namespace

TEST_F(ModelShadowBlobTest, TheBlobFadesWithTheFallAndVanishesAtFourHeights) {
  Ground();
  const struct {
    const char *strName;
    FLOAT fLift;
    BOOL bDrawn;
    INDEX iBlob;  // round(strength x 255)
  } aCases[] = {
      {"standing on the ground: a fall of one height", 0.0f, TRUE, 191},
      {"a fall of two heights", 2.0f, TRUE, 128},
      {"half of three quarters of a height", -1.25f, TRUE, 128},
      {"four heights above", 6.0f, FALSE, 0},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    // Each case gets its own layer, so that Draws holds the result of this one Render.
    ScopedRecordingGfxLayer rgl;
    Render(At(0, c.fLift, 0), 10.0f);
    if (!c.bDrawn) {
      EXPECT_TRUE(rgl.Draws().empty());
      continue;
    }
    ASSERT_EQ(rgl.Draws().size(), 1u);
    const LayerDraw &ld = rgl.Draws()[0];
    EXPECT_EQ(ld.ld_ePrimitive, GFX_QUADS);
    EXPECT_EQ(ld.ld_colCurrent, Expected(255, c.iBlob));
    // Laid on the ground just above it, as large as the model's footprint.
    EXPECT_EQ(ld.ld_mModel.Column(3), (Vector3f{0.0f, 0.01f, 0.0f}));
    EXPECT_FLOAT_EQ(mthLength(ld.ld_mModel.Column(0)), 1.5f);
    EXPECT_EQ(ld.ld_avPositions.size(), 4u);
    EXPECT_EQ(ld.ld_eWrap0, GFX_CLAMP);
    EXPECT_EQ(ld.ld_eBlendDestination, GFX_INV_SRC_COLOR);  // darkens what it covers
    EXPECT_TRUE(ld.ld_bDepthTest);
    EXPECT_FALSE(ld.ld_bDepthWrite);
    EXPECT_EQ(ld.ld_afPolygonOffset[0], -2.0f);
  }
}

// The fade runs linearly from the cull size 0.02 to the fade size 0.1. At distance 25 the share is
// 3 / 50 = 0.06 and the fade (0.06 - 0.02) / 0.08 = 0.5. With a stretch of 2 the diagonal is 6 and
// the distance counts as 100 / 2 = 50, so the share is 6 / 100 = 0.06 again.
TEST_F(ModelShadowTest, StrengthFollowsTheModelsSizeOnScreen) {
  Ground();
  // The diagonal of 3 covers 3 / (2 d) of the view's width at distance d.
  const struct {
    FLOAT fDistance;
    FLOAT fStretch;
    BOOL bDrawn;
    FLOAT fStrength;  // of the light, with the blob's 0.75
  } aCases[] = {
      {25.0f, 1.0f, TRUE, 0.5f * 0.75f},   // 6 %
      {10.0f, 1.0f, TRUE, 0.75f},          // 15 %: beyond the fade size
      {100.0f, 1.0f, FALSE, 0.0f},         // 1.5 %: culled
      {100.0f, 2.0f, TRUE, 0.5f * 0.75f},  // stretched twice: its box, and its distance per stretch
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fDistance);
    mst_pmi->mi_vStretch = {c.fStretch, c.fStretch, c.fStretch};
    ScopedRecordingGfxLayer rgl;
    Render(At(0, 0, 0), c.fDistance);
    ASSERT_EQ(rgl.Draws().size(), c.bDrawn ? 1u : 0u);
    if (!c.bDrawn) continue;
    Vector3f v;
    const FLOAT fLight = FLOAT(colRed(renGetDominantLight(v)));
    // Dividing by the light's red leaves the strength alone. The tolerance covers the rounding to
    // whole colour steps, one of which is about 0.004.
    EXPECT_NEAR(FLOAT(colRed(rgl.Draws()[0].ld_colCurrent)) / fLight, c.fStrength, 0.01f);
  }
}

// The clip offset is clamped to the range 0 to 1 and written back to the global, even when no
// shadow is drawn. The black light differs from no light: its value is not 0, so CollectTestLight
// does add it.
TEST_F(ModelShadowTest, DarknessCastsNoShadowAndTheClipOffsetIsClamped) {
  Ground();
  const struct {
    COLOR colLight;
    FLOAT fClipOffset;
    FLOAT fReadBack;
    BOOL bDrawn;
  } aCases[] = {
      {0, 2.0f, 1.0f, FALSE},            // no light at all
      {0xFF000000, -1.0f, 0.0f, FALSE},  // a black light
      {0x010101, 0.3f, 0.3f, FALSE},     // too dark to show
      {0xFFFFFF, 0.1f, 0.1f, TRUE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.colLight);
    g_colLight = c.colLight;
    shd_fClipOffset = c.fClipOffset;
    ScopedRecordingGfxLayer rgl;
    Render(At(0, 0, 0), 10.0f);
    EXPECT_EQ(rgl.Draws().size(), c.bDrawn ? 1u : 0u);
    EXPECT_EQ(shd_fClipOffset, c.fReadBack);
  }
  // Also when the model is too small to cast anything.
  shd_fClipOffset = 2.0f;
  // At this distance the box covers 3 / 2000 = 0.15 % of the view, well under the cull size of 2
  // %.
  Render(At(0, 0, 0), 1000.0f);
  EXPECT_EQ(shd_fClipOffset, 1.0f);
}

TEST_F(ModelShadowProjectionTest, OnlySolidModelHullsWithSixteenBitTreesReceive) {
  ren_iDynamicShadowQuality = 2;
  const struct {
    const char *strName;
    const char *strCategory;
    BOOL b32Bit;
    BOOL bBoxHull;
    size_t ctDraws;
  } aCases[] = {
      {"a solid floor", "solid", FALSE, FALSE, 1},
      {"another category", "water", FALSE, FALSE, 0},
      {"32-bit indices", "solid", TRUE, FALSE, 0},
      {"not a model hull", "solid", FALSE, TRUE, 0},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    if (c.bBoxHull) {
      Ground();
      // The box hull is made solid too, so that its kind is the one reason left for it to receive
      // nothing.
      static_cast<CHull *>(mst_apobjHulls.back())->hu_idCategory = IDENT::FromText(c.strCategory);
    } else {
      Floor(c.strCategory, c.b32Bit);
    }
    ScopedRecordingGfxLayer rgl;
    // The layer must be told to answer before shdCreatePrograms asks it for programs. They are
    // released at the end of the case, while the same layer is still in place.
    rgl.AnswerPrograms(TRUE);
    shdCreatePrograms();
    Render(At(0, 0, 0), 10.0f);
    EXPECT_EQ(rgl.Draws().size(), c.ctDraws);
    shdReleasePrograms();
    // A floor left over from this case would go on receiving in the next one. Clearing the list
    // afterwards keeps TearDown from deleting the same hulls again.
    for (auto it = mst_apobjHulls.rbegin(); it != mst_apobjHulls.rend(); ++it) memDeleteObject(*it);
    mst_apobjHulls.clear();
  }
}

TEST_F(ModelShadowProjectionTest, TheBlobTextureIsProjectedStraightDownOntoTheFloor) {
  ren_iDynamicShadowQuality = 2;
  CModelHull *phu = Floor("solid");
  CCollisionMesh *pcm = phu->hu_pmiModel->GetConfiguration()->mc_amshMeshes[0].mshi_spMesh->msh_pcmCollision;
  ScopedRecordingGfxLayer rgl;
  rgl.AnswerPrograms(TRUE);
  shdCreatePrograms();
  shd_fClipOffset = 0.25f;
  Render(At(1, 0, 1), 10.0f);
  ASSERT_EQ(rgl.Draws().size(), 1u);
  const LayerDraw &ld = rgl.Draws()[0];
  EXPECT_EQ(ld.ld_ePrimitive, GFX_TRIANGLES);
  EXPECT_EQ(ld.ld_ctPrimitives, 2);
  ASSERT_EQ(ld.ld_avNormals.size(), 6u);
  // The first triangle has the edges (0, 0, 10) and (10, 0, 10) from its first corner; their cross
  // product is (0, 100, 0).
  EXPECT_EQ(ld.ld_avNormals[0], (Vector3f{0, 100, 0}));  // unnormalised, facing up
  EXPECT_NE(ld.ld_pvVertexProgram, nullptr);
  EXPECT_NE(ld.ld_pvPixelProgram, nullptr);
  EXPECT_EQ(ld.ld_eWrap0, GFX_BORDER);
  EXPECT_EQ(ld.ld_eBlendDestination, GFX_INV_SRC_COLOR);
  EXPECT_EQ(ld.ld_afPolygonOffset[1], -1.0f);
  // Every mark the query set is cleared again.
  for (INDEX i = 0; i < pcm->cm_aubSurfaceIndices.Count(); i++) EXPECT_EQ(pcm->cm_aubSurfaceIndices[i] & 0x80, 0);

  // The pixel constant: the doubled shadow colour, and the cut-off depth.
  const LayerConstants *plcColour = nullptr, *plcProjection = nullptr;
  // Each pointer ends up at the last matching upload. Register 5 is where the vertex program's
  // "m4x4 r0, v0, c5" starts reading; it takes c5 to c8, four rows of four, hence the 16 values
  // checked below.
  for (const LayerConstants &lc : rgl.Constants()) {
    if (!lc.lc_bVertex && lc.lc_iFirst == 0) plcColour = &lc;
    if (lc.lc_bVertex && lc.lc_iFirst == 5) plcProjection = &lc;
  }
  ASSERT_NE(plcColour, nullptr);
  Vector3f v;
  const COLOR colShadow = colModulate2x(renGetDominantLight(v), 0x00FFFFFF);
  EXPECT_FLOAT_EQ(plcColour->lc_afValues[0], FLOAT(colRed(colShadow)) / 255.0f);
  // The pixel program subtracts this value from the depth term before it compares, so a larger
  // clip offset lowers the cut-off: 0.49 - 0.25 = 0.24.
  EXPECT_FLOAT_EQ(plcColour->lc_afValues[3], 0.49f - 0.25f);
  // The floor point below the model lands in the middle of the image, with
  // a depth term between the volume's top (1) and its far end (0).
  ASSERT_NE(plcProjection, nullptr);
  ASSERT_EQ(plcProjection->lc_afValues.size(), 16u);
  const FLOAT *pf = plcProjection->lc_afValues.data();
  const Vector3f vFloor = {1, 0, 1};
  FLOAT afClip[4];
  for (INDEX r = 0; r < 4; r++)
    afClip[r] = pf[r * 4] * vFloor.x + pf[r * 4 + 1] * vFloor.y + pf[r * 4 + 2] * vFloor.z + pf[r * 4 + 3];
  // These lines repeat what the vertex program does after its divide by w: x is scaled by 0.5, y
  // and z by -0.5, and 0.5 is added to each. A clip x of 0 therefore gives 0.5, the middle of the
  // image.
  EXPECT_NEAR(afClip[0] / afClip[3] * 0.5f + 0.5f, 0.5f, 1e-5f);
  EXPECT_NEAR(afClip[1] / afClip[3] * -0.5f + 0.5f, 0.5f, 1e-5f);
  const FLOAT fDepth = afClip[2] / afClip[3] * -0.5f + 0.5f;
  EXPECT_GT(fDepth, 0.0f);
  EXPECT_LT(fDepth, 1.0f);
}

TEST_F(ModelShadowProjectionTest, MirroredModelsFlipTheFrontFaceAroundTheProjection) {
  ren_iDynamicShadowQuality = 2;
  Floor("solid");
  const struct {
    Vector3f vStretch;
    INDEX ctFlips;
  } aCases[] = {{{1, 1, 1}, 0}, {{-1, 1, 1}, 1}, {{-1, -1, 1}, 0}, {{-1, -1, -1}, 1}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.ctFlips);
    // Each negative axis reverses the winding of the triangles, so an odd number of them needs a
    // flip and an even number cancels out: (-1, -1, 1) has the product 1 and gets none.
    mst_pmi->mi_vStretch = c.vStretch;
    ScopedRecordingGfxLayer rgl;
    Render(At(0, 0, 0), 10.0f);
    ASSERT_EQ(rgl.Draws().size(), 1u);
    EXPECT_EQ(rgl.Draws()[0].ld_ctFrontFaceFlips, c.ctFlips);
  }
}

TEST_F(ModelShadowProjectionTest, ReceiversOnRenderingGeometryDrawFromTheirVertexBuffer) {
  ren_iDynamicShadowQuality = 2;
  CModelHull *phu = Floor("solid");
  CMesh *pmsh = phu->hu_pmiModel->GetConfiguration()->mc_amshMeshes[0].mshi_spMesh;
  CCollisionMesh *pcm = pmsh->msh_pcmCollision;
  pcm->cm_bUseRenderingGeometry = TRUE;
  pcm->cm_ubVtxBufferIndex = 0;
  pcm->cm_ulPositionsOffset = 0;
  // Four positions of three floats take 4 x 12 = 48 bytes. The normals follow at 48 and end at 96,
  // the size of the buffer made below.
  pcm->cm_ulNormalsOffset = 48;
  pcm->cm_ctVertices = 4;
  pmsh->msh_prmRender->rm_avbVertexBuffers.New(1);
  CVertexBuffer *pvb = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
  const ULONG ulBuffer = gfxCreateBuffer(96, GFX_SYSTEM, nullptr);
  pvb->vb_ulBuffer = ulBuffer;
  // The vertex buffer object merely borrows the graphics buffer; CReleased frees it.
  pvb->vb_bNotOwned = TRUE;
  pmsh->msh_prmRender->rm_avbVertexBuffers[0].vbh_vb = pvb;
  // A destructor frees the buffer even when a failed ASSERT leaves the test early. As a local
  // declared before the last recording layer it is destroyed after that layer.
  struct CReleased {
    ULONG r_ul;
    ~CReleased() { gfxReleaseBuffer(r_ul); }
  } rel{ulBuffer};
  {
    ScopedRecordingGfxLayer rgl;
    Render(At(0, 0, 0), 10.0f);
    ASSERT_EQ(rgl.Draws().size(), 1u);
    const LayerDraw &ld = rgl.Draws()[0];
    EXPECT_TRUE(ld.ld_bIndexed);
    EXPECT_EQ(ld.ld_ulPositionBuffer, ulBuffer);
    EXPECT_EQ(ld.ld_auwIndices, (std::vector<UWORD>{0, 1, 2, 0, 2, 3}));
  }
  // Positions past the buffer's end, and a reference to no buffer, receive
  // nothing.
  pcm->cm_ulPositionsOffset = 60;
  {
    // From offset 60 the positions would reach to 60 + 48 = 108, beyond the 96 bytes of the
    // buffer.
    ScopedRecordingGfxLayer rgl;
    Render(At(0, 0, 0), 10.0f);
    EXPECT_TRUE(rgl.Draws().empty());
  }
  pcm->cm_ulPositionsOffset = 0;
  // The render mesh has a single vertex buffer, at index 0, so 255 names none.
  pcm->cm_ubVtxBufferIndex = 255;
  ScopedRecordingGfxLayer rgl;
  Render(At(0, 0, 0), 10.0f);
  EXPECT_TRUE(rgl.Draws().empty());
}

TEST_F(ModelShadowImageTest, WithoutAnOffscreenCanvasNothingIsProjected) {
  ren_iDynamicShadowQuality = 3;
  Floor("solid");
  ScopedRecordingGfxLayer rgl;
  Render(At(0, 0, 0), 10.0f);
  // The canvas was asked for once, in the configured size, and this layer has not been told to
  // provide one. The receiver is then left undrawn.
  EXPECT_EQ(rgl.OffscreenSizes(), (std::vector<PIX>{256}));
  EXPECT_TRUE(rgl.Draws().empty());
}

TEST_F(ModelShadowImageTest, TheImageIsKeptUntilItsSizeChanges) {
  ren_iDynamicShadowQuality = 3;
  Floor("solid");
  ScopedRecordingGfxLayer rgl;
  rgl.AnswerOffscreenBuffers(TRUE);
  Render(At(0, 0, 0), 10.0f);
  Render(At(0, 0, 0), 10.0f);
  ren_pixDynamicShadowSize = 128;
  Render(At(0, 0, 0), 10.0f);
  // Three renders ask for two canvases: the second render reuses the first image, and the change
  // to 128 makes a new one. The texture numbers below show the same, equal for the first two draws
  // and different for the third.
  EXPECT_EQ(rgl.OffscreenSizes(), (std::vector<PIX>{256, 128}));
  ASSERT_EQ(rgl.Draws().size(), 3u);
  // The receivers are shadowed with the image, cut off at its border.
  EXPECT_EQ(rgl.Draws()[0].ld_ulTexture0, 0x5001u);
  EXPECT_EQ(rgl.Draws()[1].ld_ulTexture0, 0x5001u);
  EXPECT_EQ(rgl.Draws()[2].ld_ulTexture0, 0x5002u);
  EXPECT_EQ(rgl.Draws()[2].ld_eWrap0, GFX_BORDER);
  // Each image was cleared before the model was drawn into it.
  EXPECT_EQ(rgl.Clears(), (std::vector<ULONG>(3, GFX_COLOR_BUFFER | GFX_DEPTH_BUFFER)));
  // The view's projection is back.
  EXPECT_EQ(gfx_mProjection, Perspective());
}

TEST_F(ModelShadowImageTest, TheShadowProgramsAreTheTextsAsGiven) {
  ScopedRecordingGfxLayer rgl;
  rgl.AnswerPrograms(TRUE);
  shdCreatePrograms();
  ASSERT_EQ(rgl.ProgramTexts().size(), 2u);
  // In the vertex program dp3 and sge yield 1 for a surface turned towards the projection and 0
  // for one turned away. The depth term is multiplied by that, and the pixel program multiplies
  // the result into the texture colour, so surfaces turned away stay unshadowed.
  EXPECT_EQ(rgl.ProgramTexts()[0], Program({"ZVvs.1.1", "def   c0,  0.5, -0.5, 1.0, 0.0", "m4x4  r1, v0, c1",
                                            "mov  oPos, r1", "mov  oFog, r1.x", "m4x4  r0, v0, c5", "rcp   r1.w, r0.w",
                                            "mul   r0, r0, r1.w", "mad   r0.xyz, r0, c0.xyy, c0.xxx", "mov  oT0.xy, r0",
                                            "dp3   r1.z, v1, -c7", "sge   r1.z, r1.z, c0.w", "mul  oT1, r0.z, r1.z"}));
  EXPECT_EQ(rgl.ProgramTexts()[1],
            Program({"ZVps.1.1!", "PP1: def   c1, 1, 1, 1, 0", "PP2: def   c1, 1, 1, 0.4999, 0", "tex       t0",
                     "texcoord  t1", "sub        r0.a,   t1.b, c0.a", "PP1: cnd   r0.rgb, r0.a, c1.a, c1",
                     "PP2: sub   r0.a,   r0.a, c1.b", "PP2: cmp   r0.rgb, r0.a, c1.a, c1.r", "mul     t0.rgb, t0, t1",
                     "mul     r0.rgb, r0, c0", "mul_sat r0.rgb, r0, t0", "+mov    r0.a, c1.a"}));
  EXPECT_NE(shdGetVertexProgram(), 0);
  EXPECT_NE(shdGetPixelProgram(), 0);
  shdReleasePrograms();
  EXPECT_EQ(shdGetVertexProgram(), 0);
  EXPECT_EQ(shdGetPixelProgram(), 0);
}

namespace {
void ShadowApplicationMain(void) {
  CService *psvc = svcFindService(IDENT::FromText("Service.ModelShadow"));
  ASSERT_NE(psvc, nullptr);
  EXPECT_EQ(psvc->svc_idGroup, IDENT::FromText("Group.GFX"));
  EXPECT_EQ(psvc->svc_iRunLevel, 2);
  EXPECT_EQ(psvc->svc_iPriority, 100);
  {
    // A back end with programs gets both texts when the graphics group
    // rises, and they go when it falls.
    ScopedRecordingGfxLayer rgl;
    rgl.AnswerPrograms(TRUE);
    const IDENT idGfx = IDENT::FromText("Group.GFX");
    // The group is raised to the service's run level while the recording layer is in place, so
    // that the programs are compiled through it; level -1 below takes the group down again before
    // the layer goes.
    svcSetGroupRunLevel(idGfx, 2);
    // Among the other services' programs, in this order.
    const std::vector<std::string> &astr = rgl.ProgramTexts();
    // Other services may have compiled programs as well, so the vertex text is searched for and
    // the pixel text expected right behind it. Both end checks must pass before the next element
    // is read.
    const auto it = std::find(astr.begin(), astr.end(), shd_strVertexProgram);
    ASSERT_NE(it, astr.end());
    ASSERT_NE(it + 1, astr.end());
    EXPECT_EQ(*(it + 1), shd_strPixelProgram);
    EXPECT_NE(shdGetVertexProgram(), 0);
    svcSetGroupRunLevel(idGfx, -1);
    EXPECT_EQ(shdGetVertexProgram(), 0);
  }
  // The software back end makes no off-screen canvas: the image shadow of a
  // model above a solid floor is skipped without a fault.
  wndInitialize();
  // The main window exists before the graphics start on it. The end of the function goes the other
  // way round: models and hull, world, graphics, window.
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  Ptr<CWorld> pwo = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(pwo);
  CModelHull *phu = new (mdGetType<CModelHull>()) CModelHull;
  phu->hu_idCategory = IDENT::FromText("solid");
  mdlDeleteModelInstance(phu->hu_pmiModel);
  phu->hu_pmiModel = tstNewModelWithCollisionMesh(FloorMesh(FALSE));
  phu->Initialize();
  CModelInstance *pmi = tstNewModelWithCollisionMesh(FloorMesh(FALSE));
  pmi->GetConfiguration()->mc_boxBoundingBox = {-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f};
  const INDEX iQuality = ren_iDynamicShadowQuality;
  ren_iDynamicShadowQuality = 3;
  gfx_mProjection = Perspective();
  // There is nothing to compare afterwards; the check is that this call returns and the
  // application ends with 0.
  RenderModelShadow(pmi, MTH_IDENTITY34, 1.0f);
  ren_iDynamicShadowQuality = iQuality;
  mdlDeleteModelInstance(pmi);
  memDeleteObject(phu);
  wldSetCurrentWorld(nullptr);
  pwo.Reset();
  gfxShutdown();
  wndDestroyWindow(pwnd);
}
}  // namespace

TEST(ModelShadowWiring, TheGraphicsGroupMakesTheProgramsAndTheSoftwareBackEndMakesNoImage) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&ShadowApplicationMain, "", 0, "notimer nozips"), 0); });
}

namespace {
// A floor whose collision mesh uses the render mesh's four positions and a
// surface stored without normals, so that the collision mesh has none
// either (all bits set in its normals offset).
CMesh *NewFloorOnRenderingGeometry(void) {
  CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  pmsh->msh_prmRender = prm;
  const Vector3f av[4] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  // Four positions of 12 bytes fill the 48 bytes of this buffer completely, so it has no room for
  // normals.
  CVertexBuffer *pvb = prm->GetVertexBuffer(prm->AddVertexBuffer(SLONG(sizeof(av))));
  std::memcpy(pvb->vb_aubContent.sa_pArray, av, sizeof(av));
  prm->rm_aMeshLODs.New(1);
  prm->rm_aMeshLODs[0].rml_armsecSections.New(1);
  prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
  CRenderMeshSurface &rms = prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[0];
  rms.rms_ctVertices = 4;
  rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
  // FloorMesh supplies the triangle indices; the positions are taken from vertex buffer 0 of the
  // render mesh. The normals offset is not set here.
  CCollisionMesh *pcm = FloorMesh(FALSE);
  pcm->cm_bUseRenderingGeometry = TRUE;
  pcm->cm_ubVtxBufferIndex = 0;
  pcm->cm_ulPositionsOffset = 0;
  pcm->cm_ctVertices = 4;
  pmsh->msh_pcmCollision = pcm;
  return pmsh;
}

void ReceiverWithoutNormalsApplicationMain(void) {
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  CCanvas *pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
  ASSERT_NE(pcv, nullptr);
  // The ModelShadowTest fixture is not used here, so the light has to be installed again. Without
  // it there would be no shadow and the receiver would not be drawn.
  CScopedHook<void (*)(void)> shLights(ren_pfCollectObjectLights, &CollectTestLight);
  Ptr<CWorld> pwo = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(pwo);

  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Floor.bmf");
  // Saving deletes the mesh together with the file object, so no pointer to it is kept. The floor
  // used from here on is the one read back.
  SaveResourceFile(strPath, NewFloorOnRenderingGeometry());
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CMesh *pmsh = static_cast<CMesh *>(prf->GetDefaultResource().Get());
  // This is the precondition of the test: after the round trip the offset says that there are no
  // normals.
  EXPECT_EQ(pmsh->msh_pcmCollision->cm_ulNormalsOffset, 0xFFFFFFFFu);
  CModelConfiguration *pmcFloor = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmcFloor->mc_amshMeshes.New(1);
  pmcFloor->mc_amshMeshes[0].mshi_spMesh = pmsh;
  CModelHull *phu = new (mdGetType<CModelHull>()) CModelHull;
  phu->hu_idCategory = IDENT::FromText("solid");
  phu->hu_pmiModel->mi_pmcConfiguration = pmcFloor;
  phu->SetRelPlacement({{0, 0, 0, 1}, {0, 0, 0}});
  phu->Initialize();
  CModelInstance *pmi = mdlNewModelInstance();
  CModelConfiguration *pmcCaster = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmcCaster->mc_boxBoundingBox = {-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f};
  pmi->mi_pmcConfiguration = pmcCaster;

  // The floor seen from above, in pixels.
  gfxBeginDrawPort(pcv->cv_pdpDrawPort, TRUE);
  // The matrix takes (x, y, z) to (x + 30, z + 24, -y - 5). The floor then covers 25 to 35 across
  // and 19 to 29 down, inside the 64 x 48 window, at a depth of -5.
  gfxSetViewMatrix({{1, 0, 0, 30, 0, 0, 1, 24, 0, -1, 0, -5}});
  const INDEX iQuality = ren_iDynamicShadowQuality;
  ren_iDynamicShadowQuality = 2;
  gfx_mProjection = Perspective();
  RenderModelShadow(pmi, MTH_IDENTITY34, 1.0f);
  ren_iDynamicShadowQuality = iQuality;
  gfxEndDrawPort();

  mdlDeleteModelInstance(pmi);
  // The hull's configuration refers to the mesh that came with the file, so the hull is deleted
  // before the file.
  memDeleteObject(phu);
  memDeleteObject(prf);
  wldSetCurrentWorld(nullptr);
  pwo.Reset();
  // The stack is emptied first, so that no draw port of this canvas is left on it when the canvas
  // is destroyed.
  gfxEmptyDrawPortStack();
  gfxDestroyCanvas(pcv);
  gfxShutdown();
  wndDestroyWindow(pwnd);
}
}  // namespace

// A receiver read from a file without normals is drawn without them on the
// software back end, which binds no range past a buffer's end.
TEST(ShadowReceivers, AReceiverWithoutNormalsIsDrawnWithoutThem) {
  ExpectInFreshProcess(
      [] { EXPECT_EQ(engRunApplication(&ReceiverWithoutNormalsApplicationMain, "", 0, "notimer nozips"), 0); });
}
