/*
 * Fires single rays at small hand-built models and compares the result, the hit distance and the
 * hit record with values worked out by hand. Each test builds a configuration, wraps it in an
 * instance, sets the ray and asks mdlCheckRayOnModel, which shares its best distance and its
 * record with later checks until cldResetRayQuery clears them. That shared state is why the
 * helpers reset before setting a new ray and why the fixture resets again before it frees its
 * models. The last part starts the engine in a process of its own and sends the ray through a
 * renderable instead.
 */
#include "engine/model/model_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/ptr.h"
#include "engine/core/engine_startup.h"
#include "engine/model/anim_time.h"
#include "engine/model/mesh.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_precache.h"
#include "engine/model/model_rendering.h"
#include "engine/model/model_surface.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/ray_query.h"
#include "engine/render/model_renderable.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/vertex_buffers.h"
#include "platform/window/window.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_render_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/engine/model/precache_test_support.h"
#include "tests/support/fresh_process.h"

namespace {
const Vector3f VNULL = {0.0f, 0.0f, 0.0f};
const Vector3f DOWN = {0.0f, 0.0f, -1.0f};

// A placement that only moves: the fourth column of the 3x4 matrix is the translation, the other
// three stay the unit axes.
Matrix34f At(const Vector3f &v) {
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, v);
  return m;
}

// One surface "Face" over the positions, with 16-bit indices, in system
// buffers the processor can read.
CMesh *NewFaceMesh(std::initializer_list<Vector3f> av, std::initializer_list<UWORD> auw) {
  // Returns a mesh whose render mesh has one LOD, one section and one surface. The cull distance
  // of 1000 is far beyond the distances the rays here start from.
  CMesh *pmsh = NewObject<CMesh>();
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  pmsh->msh_prmRender = prm;
  prm->rm_fCullDistance = 1000.0f;
  // Sizes are in bytes: an index takes 2 and a position three floats, 12. The unit triangle
  // therefore gets 6 bytes of indices and 36 of positions.
  CVertexBuffer *pvbIndices = prm->GetIndexBuffer(prm->AddIndexBuffer(SLONG(auw.size() * 2), GFX_INDEX16));
  CVertexBuffer *pvbPositions = prm->GetVertexBuffer(prm->AddVertexBuffer(SLONG(av.size() * 12)));
  std::memcpy(pvbIndices->vb_aubContent.sa_pArray, auw.begin(), auw.size() * 2);
  std::memcpy(pvbPositions->vb_aubContent.sa_pArray, av.begin(), av.size() * 12);
  // The content is copied and the buffer type set before Upload is called, so the upload works
  // with the final bytes and the final type.
  pvbIndices->vb_eType = GfxBufferType(GFX_SYSTEM | GFX_INDEX16);
  pvbPositions->vb_eType = GFX_SYSTEM;
  pvbIndices->Upload(0, 0);
  pvbPositions->Upload(0, 0);
  prm->rm_aMeshLODs.New(1);
  prm->rm_aMeshLODs[0].rml_armsecSections.New(1);
  prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
  CRenderMeshSurface &rms = prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[0];
  rms.rms_idName = IDENT::FromText("Face");
  // Three indices make a triangle, so {0, 1, 0xFFFF, 0, 1, 2} gives 6 / 3 = 2. The vertex count
  // comes from the positions alone and is not checked against the indices.
  rms.rms_ctTriangles = INDEX(auw.size() / 3);
  rms.rms_ctVertices = INDEX(av.size());
  rms.SetElementPath(RME_INDICES, mdlMakeElementPath(7, 0, 0), 0, IDENT());
  rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
  return pmsh;
}

// The unit triangle in the plane z = 0, its front towards +z.
CMesh *NewTriangleMesh(void) { return NewFaceMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}); }

// Every test starts with a reset ray query, the cache's lists and animation
// time 0, and puts back what it changed.
class ModelRayTest : public ::testing::Test {
protected:
  // Instances made by NewInstance, deleted in TearDown even when a test stops early at a failed
  // ASSERT.
  std::vector<CModelInstance *> mrt_apmi;
  // One reference for each kept configuration, so the raw pointers the tests use stay valid until
  // TearDown clears the list.
  std::vector<Ptr<CModelConfiguration>> mrt_apmc;
  BOOL mrt_bAnimations = 0;
  Time mrt_tm;

  void SetUp(void) override {
    RegisterModelTestTypes();
    // The animation switch and the clock are global, so both are saved before anything here
    // changes them.
    mrt_bAnimations = mdl_bAllowAnimations;
    mrt_tm = anmGetCurrentTime();
    anmSetCurrentTime(Time(0));
    mdlStartModelCacheService();
    cldResetRayQuery();
  }
  // The order matters. The reset comes first because the hit record points at instances and render
  // meshes; then the instances go, and only then the references to their configurations.
  void TearDown(void) override {
    cldResetRayQuery();
    // Takes back the fade length that the precaching test sets as a marker.
    mdlSetFadeLength(-1.0f);
    for (CModelInstance *pmi : mrt_apmi) mdlDeleteModelInstance(pmi);
    mrt_apmc.clear();
    mdlStopModelCacheService();
    mdl_bAllowAnimations = mrt_bAnimations;
    anmSetCurrentTime(mrt_tm);
    mdl_mpsPass = ModelPassState();
  }
  // Takes a reference and hands the same pointer back, so a new configuration can be kept and used
  // in one expression.
  CModelConfiguration *Keep(CModelConfiguration *pmc) {
    mrt_apmc.emplace_back(pmc);
    return pmc;
  }
  CModelInstance *NewInstance(CModelConfiguration *pmc) {
    CModelInstance *pmi = mdlNewModelInstance();
    pmi->mi_pmcConfiguration = pmc;
    mrt_apmi.push_back(pmi);
    return pmi;
  }
  // The reset drops the best distance of the previous ray. Without it an earlier, nearer hit would
  // hide the one a test is looking for.
  static void SetRay(const Vector3f &vOrigin, const Vector3f &vDirection) {
    cldResetRayQuery();
    cldSetRay({vOrigin, vDirection});
  }
  // Looks at the first mesh only, so the configuration must have at least one.
  static CRenderMesh *RenderMeshOf(CModelConfiguration *pmc) {
    return pmc->mc_amshMeshes[0].mshi_spMesh->msh_prmRender;
  }
};

// The state of an empty record: triangle -1, since 0 is a valid triangle, an empty surface name
// and null pointers.
void ExpectNoHit(const ModelRayHit &mrh) {
  EXPECT_EQ(mrh.mrh_iTriangle, -1);
  EXPECT_EQ(mrh.mrh_idSurface, IDENT());
  EXPECT_EQ(mrh.mrh_prml, nullptr);
  EXPECT_EQ(mrh.mrh_prm, nullptr);
  EXPECT_EQ(mrh.mrh_pmi, nullptr);
  EXPECT_EQ(mrh.mrh_pmccChild, nullptr);
}
}  // namespace

// Uses the fade length as a probe for precaching: it is set to 3 before each query, and any other
// value afterwards means the model was precached. The box is deliberately smaller than the mesh,
// so that meeting the box and meeting the triangle can be told apart.
TEST_F(ModelRayTest, OnlyARayMeetingTheBoxPrecachesUnlessForced) {
  // The box holds only a corner of the triangle.
  CModelConfiguration *pmc = Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()}));
  // The point (0.6, 0.3) lies inside the triangle, as 0.6 + 0.3 < 1, but outside this box, so only
  // a forced query hits there. From z = 5 the box begins 4.8 away, which is already beyond a limit
  // of 4.5.
  pmc->mc_boxBoundingBox = {-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f};
  CModelInstance *pmi = NewInstance(pmc);
  struct Case {
    const char *strWhat;
    Vector3f vOrigin, vDirection;
    FLOAT fMaxDistance;
    BOOL bForce;
    BOOL bHit, bPrecached;
  };
  // clang-format off
  const Case ac[] = {
    {"through the box",        {0.1f, 0.1f, 5.0f},  DOWN,      3e38f, FALSE, TRUE,  TRUE},
    {"from behind",            {0.1f, 0.1f, -5.0f}, {0, 0, 1}, 3e38f, FALSE, FALSE, TRUE},
    {"past the box",           {0.6f, 0.3f, 5.0f},  DOWN,      3e38f, FALSE, FALSE, FALSE},
    {"past the box, forced",   {0.6f, 0.3f, 5.0f},  DOWN,      3e38f, TRUE,  TRUE,  TRUE},
    {"box beyond the best",    {0.1f, 0.1f, 5.0f},  DOWN,      4.5f,  FALSE, FALSE, FALSE},
    {"beyond the best, forced",{0.1f, 0.1f, 5.0f},  DOWN,      4.5f,  TRUE,  FALSE, TRUE},
  };
  // clang-format on
  for (const Case &c : ac) {
    SetRay(c.vOrigin, c.vDirection);
    // Has to follow SetRay, whose reset puts the limit back to its large default.
    cldSetRayMaxDistance(c.fMaxDistance);
    // Values unlike the default pass state, so the checks below can tell a restored state from one
    // that was merely cleared.
    mdl_mpsPass = {4, TRUE, SEM_NORMALS};
    mdlSetFadeLength(3.0f);  // precaching clears it
    EXPECT_EQ(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, c.bForce), c.bHit) << c.strWhat;
    EXPECT_EQ(mdlGetFadeLength() != 3.0f, c.bPrecached) << c.strWhat;
    // The triangle lies at z = 0, 5 below the ray's start. A miss must leave the limit as it was
    // set, not write a distance of its own.
    EXPECT_EQ(cldGetRayHitDistance(), c.bHit ? 5.0f : c.fMaxDistance) << c.strWhat;
    // The pass state is back and nothing is left in the tables.
    EXPECT_EQ(mdl_mpsPass.mps_ctWeightsPerVertex, 4) << c.strWhat;
    EXPECT_EQ(mdl_mpsPass.mps_bHardwareSkinning, TRUE) << c.strWhat;
    EXPECT_EQ(mdl_mpsPass.mps_ulElementMask, ULONG(SEM_NORMALS)) << c.strWhat;
    EXPECT_EQ(mdlGetPrecachedModelCount(), 0) << c.strWhat;
  }
}

// Both instances share one configuration; one stands at z = 0, the other at z = 1. From z = 5 they
// are 5 and 4 away, and the nearer must win in either order of asking.
TEST_F(ModelRayTest, TheNearerOfTwoOverlappingModelsWins) {
  CModelConfiguration *pmc = Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()}));
  CModelInstance *pmiFar = NewInstance(pmc);
  CModelInstance *pmiNear = NewInstance(pmc);
  for (const BOOL bNearFirst : {FALSE, TRUE}) {
    SetRay({0.25f, 0.25f, 5.0f}, DOWN);
    const BOOL bFirst =
        mdlCheckRayOnModel(bNearFirst ? pmiNear : pmiFar, bNearFirst ? At({0, 0, 1}) : MTH_IDENTITY34, FALSE);
    const BOOL bSecond =
        mdlCheckRayOnModel(bNearFirst ? pmiFar : pmiNear, bNearFirst ? MTH_IDENTITY34 : At({0, 0, 1}), FALSE);
    EXPECT_TRUE(bFirst) << bNearFirst;
    // The second query reports a hit only if it improves on the first: 4 beats 5, but 5 does not
    // beat 4, and then the record must stay with the near model.
    EXPECT_EQ(bSecond, !bNearFirst) << bNearFirst;
    EXPECT_EQ(cldGetRayHitDistance(), 4.0f) << bNearFirst;
    const ModelRayHit &mrh = mdlGetModelRayHit();
    EXPECT_EQ(mrh.mrh_pmi, pmiNear) << bNearFirst;
    EXPECT_EQ(mrh.mrh_iTriangle, 0) << bNearFirst;
    EXPECT_EQ(mrh.mrh_idSurface, IDENT::FromText("Face")) << bNearFirst;
    // The render mesh is the same for both models, so it is mrh_pmi above that tells which of them
    // was hit.
    EXPECT_EQ(mrh.mrh_prm, RenderMeshOf(pmc)) << bNearFirst;
    EXPECT_EQ(mrh.mrh_prml, RenderMeshOf(pmc)->GetLOD(0)) << bNearFirst;
    EXPECT_EQ(mrh.mrh_pmccChild, nullptr) << bNearFirst;
  }
}

TEST_F(ModelRayTest, AHitOnAChildRecordsThatChild) {
  // The child hangs on a bone one above the root's origin, one to the side
  // and twice as large: its triangle spans x 1..3, y 0..2 at z = 1.
  CModelConfiguration *pmcChild = Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()}));
  CModelConfiguration *pmc = Keep(
      NewTestConfiguration(NewTestSkeleton({{"Root", "", VNULL}, {"Hand", "Root", {0, 0, 1}}}), {NewTriangleMesh()}));
  // The root's box has to enclose the child as well, because an unforced ray that misses it is
  // turned away before any triangle is tried.
  pmc->mc_boxBoundingBox = {-1, -1, -1, 4, 4, 2};
  CModelConfigChild *pmcc = AddTestChild(pmc->mc_cmiChildren, "Hand", pmcChild, {1, 0, 0});
  pmcc->mcc_miChild.mi_vStretch = {2, 2, 2};
  CModelInstance *pmi = NewInstance(pmc);
  struct Case {
    Vector3f vOrigin;
    FLOAT fDistance;
    CModelInstance *pmiHit;
    CModelConfigChild *pmccHit;
    CModelConfiguration *pmcHit;
  };
  // At (1.5, 0.5) the ray misses the root's triangle, as 1.5 + 0.5 > 1, and meets the child at z =
  // 1, so 10 - 1 = 9. At (0.25, 0.25) it passes beside the child, which starts at x = 1, and meets
  // the root at z = 0 after 10.
  const Case ac[] = {
      {{1.5f, 0.5f, 10.0f}, 9.0f, &pmcc->mcc_miChild, pmcc, pmcChild},
      {{0.25f, 0.25f, 10.0f}, 10.0f, pmi, nullptr, pmc},
  };
  for (const Case &c : ac) {
    SetRay(c.vOrigin, DOWN);
    EXPECT_TRUE(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, FALSE)) << c.fDistance;
    EXPECT_FLOAT_EQ(cldGetRayHitDistance(), c.fDistance);
    const ModelRayHit &mrh = mdlGetModelRayHit();
    // For a child the record names the instance embedded in the child entry, not the root instance
    // that was passed to the query.
    EXPECT_EQ(mrh.mrh_pmi, c.pmiHit) << c.fDistance;
    EXPECT_EQ(mrh.mrh_pmccChild, c.pmccHit) << c.fDistance;
    EXPECT_EQ(mrh.mrh_prm, RenderMeshOf(c.pmcHit)) << c.fDistance;
  }
}

TEST_F(ModelRayTest, AnAnimatedModelIsHitWhereItsBonesMovedIt) {
  // A quarter turn about y of the only bone stands the triangle up in the
  // plane x = 0, its front towards +x.
  const FLOAT fHalf = std::sqrt(0.5f);
  // With x, y, z, w order, half of 90 degrees gives sine and cosine sqrt(0.5). The turn takes (1,
  // 0, 0) to (0, 0, -1) and leaves (0, 1, 0) alone, hence the ray at y = 0.25, z = -0.25.
  const Quaternion4f qTurn = {0.0f, fHalf, 0.0f, fHalf};
  CMesh *pmsh = NewObject<CMesh>();
  pmsh->msh_prmRender = NewTriangleRenderMesh(1, 1, nullptr);  // weighed on map "b0"
  // NewTriangleRenderMesh does not set a cull distance, so it is set here to the same value
  // NewFaceMesh uses.
  pmsh->msh_prmRender->rm_fCullDistance = 1000.0f;
  // The bone bears the name of the mesh's only weight map, "b0", which is what ties the vertices
  // to it.
  CModelConfiguration *pmc = Keep(NewTestConfiguration(NewTestSkeleton({{"b0", "", VNULL}}), {pmsh}));
  // Both keys hold the same turn, so the pose is the same at any time between them and the test
  // does not depend on interpolation.
  SetHostAnimSets(*pmc->mc_pmahAnimHost,
                  {NewAnimSet({NewAnimation("Turn", 0, 30, {NewQuatEnvelope("b0", {{0, qTurn}, {30, qTurn}})})})});
  CModelInstance *pmi = NewInstance(pmc);
  AddPlayedList(pmi->mi_aqAnimQueue, 0.0f, 0.0f);
  AddPlayedAnim(pmi->mi_aqAnimQueue, 0, "Turn", 0.0f);
  anmSetCurrentTime(Time::FromSeconds(0.25f));
  // Large enough for both poses, so a miss comes from the triangle and not from the box.
  pmc->mc_boxBoundingBox = {-2, -2, -2, 2, 2, 2};
  struct Case {
    BOOL bAnimations;
    Vector3f vOrigin, vDirection;
    BOOL bHit;
  };
  // clang-format off
  const Case ac[] = {
    {TRUE,  {5.0f, 0.25f, -0.25f}, {-1, 0, 0}, TRUE},
    {TRUE,  {0.25f, 0.25f, 5.0f},  DOWN,       FALSE},
    {FALSE, {5.0f, 0.25f, -0.25f}, {-1, 0, 0}, FALSE},
    {FALSE, {0.25f, 0.25f, 5.0f},  DOWN,       TRUE},
  };
  // clang-format on
  for (const Case &c : ac) {
    // With animations off the triangle stays in the plane z = 0. The sideways ray then runs
    // parallel to it and misses, just as the downward ray runs parallel to the turned triangle in
    // x = 0.
    mdl_bAllowAnimations = c.bAnimations;
    SetRay(c.vOrigin, c.vDirection);
    EXPECT_EQ(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, FALSE), c.bHit) << c.bAnimations << " " << c.vDirection.x;
    EXPECT_NEAR(cldGetRayHitDistance(), c.bHit ? 5.0f : 3e38f, 1e-5f);
  }
}

TEST_F(ModelRayTest, AResetClearsTheRecordAfterEveryQuery) {
  CModelInstance *pmi = NewInstance(Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()})));
  // The second round shows that the reset also works on a record that has been cleared and filled
  // again.
  for (INDEX iQuery = 0; iQuery < 2; iQuery++) {
    SetRay({0.25f, 0.25f, 5.0f}, DOWN);
    ASSERT_TRUE(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, FALSE));
    EXPECT_EQ(mdlGetModelRayHit().mrh_pmi, pmi);
    cldResetRayQuery();
    ExpectNoHit(mdlGetModelRayHit());
  }
}

TEST_F(ModelRayTest, ATriangleNamingAMissingVertexIsSkipped) {
  // The first triangle's last index lies far past the three vertices, as in
  // a damaged mesh file; the second is whole.
  CModelInstance *pmi = NewInstance(
      Keep(NewTestConfiguration(nullptr, {NewFaceMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 0xFFFF, 0, 1, 2})})));
  SetRay({0.25f, 0.25f, 5.0f}, DOWN);
  EXPECT_TRUE(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, FALSE));
  // The skipped triangle still counts, so the whole one keeps its place in the index buffer and is
  // reported as 1, not 0.
  EXPECT_EQ(mdlGetModelRayHit().mrh_iTriangle, 1);
  EXPECT_EQ(cldGetRayHitDistance(), 5.0f);
}

TEST_F(ModelRayTest, ASurfaceThatCannotBeReadIsSkippedAndLeftUnlocked) {
  // Positions stored four floats wide are not what the processor reads.
  CModelConfiguration *pmc = Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()}));
  CRenderMesh *prm = RenderMeshOf(pmc);
  // Only the path is changed; the buffer still holds the same three positions and the indices stay
  // readable.
  prm->GetLOD(0)->GetSection(0)->GetSurface(0)->rms_rmepPositions = mdlMakeElementPath(6, 0, 0);
  SetRay({0.25f, 0.25f, 5.0f}, DOWN);
  EXPECT_FALSE(mdlCheckRayOnModel(NewInstance(pmc), MTH_IDENTITY34, FALSE));
  // The indices it did lock were given back: the buffer takes writes again.
  const ULONG ulIndices = prm->GetIndexBuffer(0)->vb_ulBuffer;
  // Asks for the lock through the graphics layer itself; a null result would mean the query still
  // held it. The lock is released at once.
  EXPECT_NE(gfxLockBuffer(ulIndices, GFX_WRITEONLY, 0, 0), nullptr);
  gfxUnlockBuffer(ulIndices);
}

TEST_F(ModelRayTest, AModelWithoutRenderMeshesIsHitAsItsMarkBox) {
  CModelInstance *pmiTriangle = NewInstance(Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()})));
  // The mesh is left without a render mesh, so there are no triangles to meet and the box set
  // below is all the ray can hit.
  CModelConfiguration *pmcEmpty = Keep(NewTestConfiguration(nullptr, {NewObject<CMesh>()}));
  pmcEmpty->mc_boxBoundingBox = {-1, -1, -1, 1, 1, 1};
  CModelInstance *pmiEmpty = NewInstance(pmcEmpty);
  SetRay({0.25f, 0.25f, 5.0f}, DOWN);
  ASSERT_TRUE(mdlCheckRayOnModel(pmiTriangle, MTH_IDENTITY34, FALSE));
  ASSERT_EQ(mdlGetModelRayHit().mrh_pmi, pmiTriangle);
  // The mark box in front of the triangle is the nearer hit; the record no
  // longer names the triangle behind it.
  EXPECT_TRUE(mdlCheckRayOnModel(pmiEmpty, At({0, 0, 2}), FALSE));
  // Moved up by 2, the box spans z = 1 to 3, so its top is 5 - 3 = 2 away, against 5 for the
  // triangle. Moved down to z = -4 to -2 its top is 7 away and loses even when forced.
  EXPECT_EQ(cldGetRayHitDistance(), 2.0f);
  // A mark box has no triangle, surface or render mesh to name, so although the query succeeded
  // the record reads as empty.
  ExpectNoHit(mdlGetModelRayHit());
  // Behind the best hit it is no hit.
  EXPECT_FALSE(mdlCheckRayOnModel(pmiEmpty, At({0, 0, -3}), TRUE));
}

namespace {
// A model renderable as Setup makes it, showing a new configuration's
// built-in cube, asked by the ray query.
void RayApplicationMain(void) {
  // The window has to exist before the graphics start, and the end runs in reverse: renderable,
  // graphics, window.
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);

  CModelRenderable *pmr = new (mdGetType<CModelRenderable>()) CModelRenderable;
  pmr->mr_pmiModelInstance->mi_pmcConfiguration =
      dynamic_cast<CModelConfiguration *>(mdCreateObjectByTypeName(IDENT::FromText("CModelConfiguration")));
  // Doubles the cube, so its upper face lies 1 above its centre. With the centre at z = -3 that
  // face is at -2, and from z = 5 the distance is 7.
  pmr->mr_pmiModelInstance->mi_vStretch = {2, 2, 2};
  pmr->as_qvAbsPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, -3.0f}};
  // The cube's face at z = -3 + 1 is hit, inside the configuration's box.
  cldResetRayQuery();
  cldSetRay({{0.1f, 0.2f, 5.0f}, DOWN});
  EXPECT_TRUE(pmr->TestRay());
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 7.0f);
  EXPECT_EQ(mdlGetModelRayHit().mrh_pmi, pmr->mr_pmiModelInstance);
  EXPECT_GE(mdlGetModelRayHit().mrh_iTriangle, 0);
  cldResetRayQuery();
  // At x = 3 the ray passes well outside the stretched cube, which reaches only to x = 1.
  cldSetRay({{3.0f, 0.2f, 5.0f}, DOWN});
  EXPECT_FALSE(pmr->TestRay());
  // Clears the query before the renderable is deleted, since the record can name its model
  // instance.
  cldResetRayQuery();

  memDeleteObject(pmr);
  gfxShutdown();
  wndDestroyWindow(pwnd);
}
}  // namespace

// Starting the engine sets up the window and graphics for the whole process, so this runs in a
// separate one and leaves the other tests' state alone.
TEST(ModelRayWiring, AModelRenderableIsHitOnItsCube) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&RayApplicationMain, "", 0, "notimer nozips"), 0); });
}

namespace {
// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class ModelFileLimitsRay : public ModelRayTest {};
}  // namespace

// A vertex count that is negative, or whose bytes overflow 32 bits, locks
// nothing: the ray meets no triangle instead of reading past the positions.
TEST_F(ModelFileLimitsRay, CountsThatDoNotFitTheBuffersHitNothing) {
  // clang-format off
  const struct { INDEX ctVertices; INDEX ctTriangles; BOOL bHit; } aCases[] = {
    {3, 1, TRUE}, {-1, 1, FALSE}, {0x15555556, 1, FALSE}, {3, 0x2AAAAAAB, FALSE}, {3, -1, FALSE},
  };
  // clang-format on
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.ctVertices);
    SCOPED_TRACE(c.ctTriangles);
    // A new mesh for each case, because the counts are written into the surface itself and would
    // carry over to the next.
    CModelConfiguration *pmc = Keep(NewTestConfiguration(nullptr, {NewTriangleMesh()}));
    CRenderMeshSurface &rms = RenderMeshOf(pmc)->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[0];
    // The buffers still hold three vertices and three indices. 0x15555556 vertices of 12 bytes
    // come to 2^32 + 8, which wraps to 8 in 32 bits; 0x2AAAAAAB triangles of 6 bytes come to 2^32
    // + 2, which wraps to 2. Either would look small enough to fit if the product were not
    // checked.
    rms.rms_ctVertices = c.ctVertices;
    rms.rms_ctTriangles = c.ctTriangles;
    CModelInstance *pmi = NewInstance(pmc);
    SetRay({0.1f, 0.1f, 5.0f}, DOWN);
    EXPECT_EQ(mdlCheckRayOnModel(pmi, MTH_IDENTITY34, FALSE), c.bHit);
  }
}
