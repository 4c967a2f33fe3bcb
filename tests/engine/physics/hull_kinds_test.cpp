/*
 * Covers the hull kinds: primitive, model, dummy, force field and fluid, with the templates of the
 * first three. Hulls are placed through the fixture, which owns them, and are then asked for
 * boxes, ray hits, triangles, mass, buoyancy, materials or debug colours. Ray tests write to one
 * shared query, so it is reset before each ray and again at teardown. Two tests concern fast
 * movement: one calls the sweep directly and checks its fraction, the other lets a whole
 * simulation step use it.
 */
#include "engine/physics/hull_kinds.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory/memory.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/hull_shared.h"
#include "engine/physics/inertia.h"
#include "engine/physics/ray_query.h"
#include "engine/render/material_attributes.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/median_split_builder.h"
#include "tests/support/physics_step_driver.h"

namespace {
class HullKindTest : public PhysicsFixture {
protected:
  std::vector<CObject *> hkt_apobj;
  void TearDown() override {
    // Deletes in reverse order of creation, so a hull added after the body it hangs on goes before
    // that body.
    for (auto it = hkt_apobj.rbegin(); it != hkt_apobj.rend(); ++it) memDeleteObject(*it);
    cldResetRayQuery();
    PhysicsFixture::TearDown();
  }
  // The parent is set before the placement, which is relative to it, and Initialize comes last.
  // The hull is deleted at teardown, so tests must not delete it themselves.
  template <class T> T *Placed(const Vector3f &v, CAspect *pasParent = nullptr) {
    T *phu = NewObject<T>();
    if (pasParent != nullptr) phu->SetParent(pasParent);
    phu->SetRelPlacement({{0, 0, 0, 1}, v});
    phu->Initialize();
    hkt_apobj.push_back(phu);
    return phu;
  }
  // Kept apart from Placed because the half size has to be set before Initialize. The result lets
  // a test move the wall or read its count of ray tests.
  CTestBoxHull *Wall(const Vector3f &v, const Vector3f &vHalf) {
    CTestBoxHull *phu = NewObject<CTestBoxHull>();
    phu->tbh_vHalfSize = vHalf;
    phu->SetRelPlacement({{0, 0, 0, 1}, v});
    phu->Initialize();
    hkt_apobj.push_back(phu);
    return phu;
  }
};
}  // namespace

TEST_F(HullKindTest, TunnellingRaysStartAtNineTenthsOfTheSmallestHalfSize) {
  CPrimitiveHull *phu = Placed<CPrimitiveHull>({0, 0, 0});  // a unit sphere: m = 0.45
  // A wall whose face is 0.3 ahead of the start along -z.
  CTestBoxHull *phuWall = Wall({0, 0, -0.4f}, {2.0f, 2.0f, 0.1f});
  FLOAT fFraction = 1.0f;
  CObject *pobjHit = nullptr;
  // A move of 0.4 is shorter than m = 0.45, so no ray is cast and the fraction stays at 1,
  // although the wall's face is just 0.3 away.
  phu->PropagatePlacementLerp(Placement(0, 0, 0), Placement(0, 0, -0.4f), &fFraction, &pobjHit);
  EXPECT_EQ(phuWall->tbh_ctRayTests, 0);
  EXPECT_EQ(fFraction, 1.0f);
  phu->PropagatePlacementLerp(Placement(0, 0, 0), Placement(0, 0, -0.5f), &fFraction, &pobjHit);
  EXPECT_EQ(phuWall->tbh_ctRayTests, 1);
  EXPECT_EQ(fFraction, 0.0f);  // max(0, 0.3 - 0.45) / 0.5
  EXPECT_EQ(pobjHit, phuWall);
  // A wall further on keeps the part of the move before it.
  phuWall->SetRelPlacement({{0, 0, 0, 1}, {0, 0, -1.1f}});
  // The previous sweep left 0 in here.
  fFraction = 1.0f;
  phu->PropagatePlacementLerp(Placement(0, 0, 0), Placement(0, 0, -2.0f), &fFraction, &pobjHit);
  EXPECT_NEAR(fFraction, (1.0f - 0.45f) / 2.0f, 1e-6f);
}

TEST_F(HullKindTest, DummiesAreAUnitBoxWhereverTheyAre) {
  CDummyHull *phu = Placed<CDummyHull>({100, 0, 100});
  // Runs from 0 to 1 and is not centred. It also ignores the placement, so at (100, 0, 100) the
  // absolute box doesn't contain the hull's own position.
  const Box3f boxUnit = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(phu->GetAbsoluteBox(), boxUnit);
  EXPECT_EQ(phu->GetLocalBox(), boxUnit);
  // It answers rays as a sphere of diameter 1 at its placement.
  cldResetRayQuery();
  cldSetRay({{100, 0, 105}, {0, 0, -1}});
  EXPECT_TRUE(phu->CheckRay());
  // The ray starts 5 in front of the centre and the radius is 0.5.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 4.5f);
  CDummyHullTemplate *pdht = NewObject<CDummyHullTemplate>();
  hkt_apobj.push_back(pdht);
  // Starts away from 0, as the inertia does, so the zeros read back must have been written by the
  // call.
  FLOAT fMass = 7.0f;
  Vector3f vInertia = {1, 1, 1};
  pdht->GetMassAndInertia(1000.0f, fMass, vInertia);
  EXPECT_EQ(fMass, 0.0f);
  EXPECT_EQ(vInertia, (Vector3f{0, 0, 0}));
  EXPECT_EQ(pdht->GetBox(), boxUnit);
}

TEST_F(HullKindTest, PrimitiveTemplatesScaleAndCreate) {
  CPrimitiveHullTemplate &pht = *NewObject<CPrimitiveHullTemplate>();
  // The fixture takes ownership through the address; the reference is for easier reading.
  hkt_apobj.push_back(&pht);
  pht.pht_pdPrimitive = {PRT_BOX, 1.0f, 1.0f, 1.0f};
  pht.pht_bUseRollingFriction = TRUE;
  pht.hut_iPartIndex = 3;
  pht.Scale({2, 1, 1});
  // The scale given here multiplies the one already applied to the template: (2, 1, 1) times (1,
  // 3, 1) gives a box of 2 x 3 x 1.
  CPrimitiveHull *phu = static_cast<CPrimitiveHull *>(pht.CreateHull(nullptr, 6.0f, {1, 3, 1}));
  hkt_apobj.push_back(phu);
  EXPECT_EQ(phu->hu_pdPrimitive.pd_fSizeX, 2.0f);
  EXPECT_EQ(phu->hu_pdPrimitive.pd_fSizeY, 3.0f);
  EXPECT_EQ(phu->hu_pdPrimitive.pd_fSizeZ, 1.0f);
  EXPECT_EQ(phu->hu_iPartIndex, 3);
  EXPECT_TRUE(phu->hu_bUseRollingFriction);
  // Mass over volume over density: 6 / 6 leaves 1, and without a material the density counts as
  // 10000.
  EXPECT_FLOAT_EQ(phu->hu_fBuoyancyAdjustment, 6.0f / 6.0f / 10000.0f);  // no material
  CModelHullTemplate &mht = *NewObject<CModelHullTemplate>();
  hkt_apobj.push_back(&mht);
  mht.hut_iPartIndex = 3;
  CHull *phuModel = mht.CreateHull(nullptr, 1.0f, {1, 1, 1});
  hkt_apobj.push_back(phuModel);
  // Unlike the primitive hull above, a model hull doesn't take the template's part index and keeps
  // -1.
  EXPECT_EQ(phuModel->hu_iPartIndex, -1);
}

TEST_F(HullKindTest, MassAndInertiaFollowTheShape) {
  // clang-format off
  const struct { CPrimitiveDesc pd; Vector3f vInertia; } aCases[] = {
    {{PRT_SPHERE, 2, 2, 2}, phyGetSphereInertia(CPrimitiveDesc{PRT_SPHERE, 2, 2, 2}.GetVolume() * 10, 1)},
    {{PRT_BOX, 1, 2, 3}, phyGetBoxInertia(6 * 10, 1, 2, 3)},
    {{PRT_CAPSULE, 1, 4, 1}, phyGetCylinderInertia(CPrimitiveDesc{PRT_CAPSULE, 1, 4, 1}.GetVolume() * 10, 0.5f, 4)},
    {{PRT_CYLINDER, 1, 4, 1}, phyGetCylinderInertia(CPrimitiveDesc{PRT_CYLINDER, 1, 4, 1}.GetVolume() * 10, 0.5f, 4)},
    {{PRT_CONE, 1, 4, 1}, {-1, -1, -1}},  // left unwritten
  };
  // clang-format on
  CPrimitiveHullTemplate &pht = *NewObject<CPrimitiveHullTemplate>();
  hkt_apobj.push_back(&pht);
  for (const auto &c : aCases) {
    pht.pht_pdPrimitive = c.pd;
    // The filler of -1 shows which outputs were written. A cone gets a mass but no inertia, so a
    // caller must set the vector beforehand.
    FLOAT fMass = -1.0f;
    Vector3f vInertia = {-1, -1, -1};
    // Density is 10, so the 1 x 2 x 3 box weighs 60. A capsule uses the cylinder formula with
    // radius 0.5 and its whole length of 4.
    pht.GetMassAndInertia(10.0f, fMass, vInertia);
    EXPECT_FLOAT_EQ(fMass, c.pd.GetVolume() * 10.0f) << c.pd.pd_prtType;
    EXPECT_EQ(vInertia, c.vInertia) << c.pd.pd_prtType;
  }
}

TEST_F(HullKindTest, MaterialsOfFilesAreSharedOthersCopied) {
  CPrimitiveHull *phu = Placed<CPrimitiveHull>({0, 0, 0});
  Ptr<CMaterialAttributes> pma = NewObject<CMaterialAttributes>();
  pma->ma_fBuoyancyDensity = 500.0f;
  phu->SetMaterialAndMass(pma, 2.0f);
  ASSERT_NE(phu->hu_pmaMaterial.Get(), nullptr);
  // This material was made in memory, so the hull holds its own copy and later edits to pma don't
  // reach it.
  EXPECT_NE(phu->hu_pmaMaterial.Get(), pma.Get());
  EXPECT_EQ(phu->hu_pmaMaterial->ma_fBuoyancyDensity, 500.0f);
  EXPECT_FLOAT_EQ(phu->hu_fBuoyancyAdjustment, 2.0f / CPrimitiveDesc().GetVolume() / 500.0f);
  CMaterialAttributes *pmaCopy = phu->hu_pmaMaterial.Get();
  // Passing no material keeps the one the hull already has.
  phu->SetMaterialAndMass(nullptr, 1.0f);
  EXPECT_EQ(phu->hu_pmaMaterial.Get(), pmaCopy);
}

TEST_F(HullKindTest, DebugColoursShowTheBodysState) {
  CPrimitiveHull *phu = Placed<CPrimitiveHull>({0, 0, 0});
  CDynamicBody *pbo = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  hkt_apobj.push_back(pbo);
  // The top byte of the result is the one passed in; the state picks the rest.
  EXPECT_EQ(phyHullDebugColour(phu, 0xC0000000u), 0xC000007Fu);
  phu->SetFlags(ASF_WASTESTED);
  // Drawing the colour uses up the flag, which is why the next call shows the plain colour again.
  EXPECT_EQ(phyHullDebugColour(phu, 0xC0000000u), 0xC0FF7FFFu);
  EXPECT_EQ(phyHullDebugColour(phu, 0x40000000u), 0x4000007Fu);  // shown once
  phu->hu_pboBody = pbo;
  pbo->Activate();
  // Once a body is attached its state decides the colour: one for awake, another for the first
  // draw after falling asleep, and grey from then on.
  EXPECT_EQ(phyHullDebugColour(phu, 0xC0000000u), 0xC0FFFF00u);
  pbo->Deactivate();
  pbo->SetFlags(ASF_JUSTSLEPT);
  EXPECT_EQ(phyHullDebugColour(phu, 0x40000000u), 0x40FF0000u);
  EXPECT_EQ(phyHullDebugColour(phu, 0x40000000u), 0x403F3F3Fu);
  // The body was added to the list last and is deleted first, so the hull must not be left
  // pointing at it.
  phu->hu_pboBody = nullptr;
}

TEST_F(HullKindTest, ModelHullsAnswerRaysAndTrianglesFromTheirMesh) {
  CModelHull *phu = Placed<CModelHull>({0, 0, 0});
  // The pointer is overwritten below, so the instance the hull came with has to be released here.
  mdlDeleteModelInstance(phu->hu_pmiModel);
  CCollisionMesh *pcm = tstNewCollisionMesh();
  // A floor of two triangles facing up, 10 x 10 around the origin.
  tstBuildCollisionMesh(*pcm, {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}, FALSE);
  phu->hu_pmiModel = tstNewModelWithCollisionMesh(pcm);
  phu->SetRelPlacement({{0, 0, 0, 1}, {0, 1, 0}});
  // Through the grid, as any query finds hulls.
  cldResetRayQuery();
  cldSetRay({{2, 10, 2}, {0, -1, 0}});
  ASSERT_TRUE(cldCheckRay());
  EXPECT_EQ(cldGetRayHitHull(), phu);
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 9.0f);
  EXPECT_EQ(cldGetRayHitNormal(), (Vector3f{0, 1, 0}));
  // Triangles near a box, in a frame two units up.
  Matrix34f mFrame = MTH_IDENTITY34;
  // The floor is at world height 1, which is -1 in this frame and so within the box's y range of
  // -2 to 0.
  mFrame.SetColumn(3, {0, 2, 0});
  CStaticStackArray<Vector3f> av;
  phu->CollectTriangles(mFrame, {-1, -2, -1, 1, 0, 1}, av);
  // Three vertices for each of the two triangles. They come whole, not cut to the box, although
  // they reach out to 5.
  ASSERT_EQ(av.Count(), 6);
  EXPECT_EQ(av[0].y, -1.0f);
  // Without an instance no ray is answered.
  CModelInstance *pmi = phu->hu_pmiModel;
  phu->hu_pmiModel = nullptr;
  EXPECT_FALSE(phu->CheckRay());
  // Given back so that the hull has its instance again when it is deleted.
  phu->hu_pmiModel = pmi;
}

TEST_F(HullKindTest, RegionsAnswerNoRaysOfTheirOwn) {
  CForceFieldHull *phuField = Placed<CForceFieldHull>({0, 0, 0});
  phuField->hu_boxField = {-1, -1, -1, 1, 1, 1};
  CFluidHull *phuFluid = Placed<CFluidHull>({0, 0, 0});
  phuFluid->hu_boxFluid = {-1, -1, -1, 1, 1, 1};
  cldResetRayQuery();
  // Runs straight through the middle of both boxes, so a refusal can't be a plain miss.
  cldSetRay({{0, 0, 5}, {0, 0, -1}});
  EXPECT_FALSE(phuField->CheckRay());
  EXPECT_FALSE(phuFluid->CheckRay());  // the query is not testing fluids
  phuField->SetRelPlacement({{0, 0, 0, 1}, {10, 0, 0}});
  // The field's box is relative to the placement and moves with it: -1 to 1 becomes 9 to 11.
  EXPECT_EQ(phuField->GetAbsoluteBox(), (Box3f{9, -1, -1, 11, 1, 1}));
}

TEST_F(HullKindTest, AFastSphereStopsAtAThinWall) {
  CDynamicBody *pbo = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  pbo->SetMassProperties({PRT_SPHERE, 1, 1, 1}, 1.0f);
  hkt_apobj.push_back(pbo);
  // The hull is a child of the body, so it travels with it, and SetBody ties it to that body for
  // the physics.
  Placed<CPrimitiveHull>({0, 0, 0}, pbo)->SetBody(pbo);
  Wall({0, 0, -5}, {3, 3, 0.01f});
  pbo->bo_vVelocity = {0, 0, -100};
  CPhysicsStepDriver psd(pf_pwo, 0.1f);
  // The wall's face is at -4.99. Stopping 0.45 short of it, as in the sweep test above, would
  // leave the centre near -4.54, within the two limits checked.
  psd.Step();
  // Ten units in one step would end far behind the wall.
  EXPECT_GT(pbo->as_qvAbsPlacement.v.z, -5.0f);
  EXPECT_LT(pbo->as_qvAbsPlacement.v.z, -3.0f);  // it did move up to it
}

TEST_F(HullKindTest, PrimitivesAnswerRaysWithTheirSurfaceNormal) {
  CPrimitiveHull *phu = Placed<CPrimitiveHull>({0, 0, 0});
  phu->hu_pdPrimitive = {PRT_BOX, 2, 2, 2};
  phu->SetRelPlacement({{0, 0, 0, 1}, {0, 0, 1}});
  cldResetRayQuery();
  cldSetRay({{0.5f, 0.5f, 10}, {0, 0, -1}});
  ASSERT_TRUE(cldCheckRay());
  EXPECT_EQ(cldGetRayHitHull(), phu);
  // The box is centred at z = 1 and reaches 1 further, to z = 2, so a ray from 10 travels 8.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 8.0f);  // sizes are full extents
  EXPECT_EQ(cldGetRayHitNormal(), (Vector3f{0, 0, 1}));
  // From inside the box the entry lies behind the origin.
  cldResetRayQuery();
  cldSetRay({{0, 0, 1}, {0, 0, -1}});
  EXPECT_FALSE(cldCheckRay());
  // The template tests its own shape at a placement and sets the distance.
  CPrimitiveHullTemplate &pht = *NewObject<CPrimitiveHullTemplate>();
  hkt_apobj.push_back(&pht);
  pht.pht_pdPrimitive = {PRT_BOX, 2, 2, 2};
  cldResetRayQuery();
  // The ray is passed in directly here. The box at -3 has its near face at -2, which gives the
  // distance of 2.
  EXPECT_TRUE(pht.CheckRay(Placement(0, 0, -3), {{0, 0, 0}, {0, 0, -1}}));
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 2.0f);
}

TEST_F(HullKindTest, ShapesWithoutVolumeFloatOnNothing) {
  CPrimitiveHullTemplate &pht = *NewObject<CPrimitiveHullTemplate>();
  hkt_apobj.push_back(&pht);
  // The flat box has volume 1 * 0 * 1 = 0, so mass over volume would divide by zero. The
  // adjustment has to come out as 0 and not as infinity.
  for (const CPrimitiveDesc &pd :
       {CPrimitiveDesc{PRT_CONE, 1, 2, 1}, CPrimitiveDesc{PRT_ELLIPSOID, 1, 2, 3}, CPrimitiveDesc{PRT_BOX, 1, 0, 1}}) {
    pht.pht_pdPrimitive = pd;
    CPrimitiveHull *phu = static_cast<CPrimitiveHull *>(pht.CreateHull(nullptr, 6.0f, {1, 1, 1}));
    hkt_apobj.push_back(phu);
    EXPECT_EQ(phu->hu_fBuoyancyAdjustment, 0.0f) << pd.pd_prtType;
  }
}
