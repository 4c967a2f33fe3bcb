/*
 * Checks how body and joint templates show themselves in an editor view: what they draw, which box
 * they report and how a ray picks them. Drawing goes through a recording layer, whose captured
 * vertices and model matrix are compared with fixed numbers. Picking goes through the shared ray
 * query, where a hit counts only if it is nearer than what the query already holds, so the query
 * is reset before each fresh attempt. One further test follows template settings into the bodies
 * they create.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/math/ray_shapes.h"
#include "core/memory/memory.h"
#include "engine/physics/body_template.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
// A joint template of no particular kind: the base's gizmo.
class CTestJointTemplate : public CJointTemplate {
public:
  // Type and joint creation are stubbed with null, since the tests use nothing but the gizmo
  // methods inherited from the base.
  CDataType *mdGetDataType(void) const override { return nullptr; }
  CJoint *CreateJoint(void) override { return nullptr; }
};

// A quarter turn about z, with sin 45 = cos 45 = 0.7071 in the z and w places, combined with a
// shift that differs on each axis so that mixed-up matrix entries show.
const QuatVect AT = {{0.0f, 0.0f, 0.70710677f, 0.70710677f}, {1.0f, 2.0f, 3.0f}};

void ExpectBoxNear(const Box3f &box, const Box3f &boxExpected) {
  EXPECT_NEAR(box.x0, boxExpected.x0, 1e-5f);
  EXPECT_NEAR(box.y0, boxExpected.y0, 1e-5f);
  EXPECT_NEAR(box.z0, boxExpected.z0, 1e-5f);
  EXPECT_NEAR(box.x1, boxExpected.x1, 1e-5f);
  EXPECT_NEAR(box.y1, boxExpected.y1, 1e-5f);
  EXPECT_NEAR(box.z1, boxExpected.z1, 1e-5f);
}
}  // namespace

TEST(BodyTemplateGizmo, EachKindDrawsItsPrimitiveAtThePlacement) {
  RegisterPhysicsTestTypes();
  // The drawn shape and the reported box are listed apart because they need not agree: the
  // kinematic body draws out to 0.025 but reports 0.01.
  struct {
    CBodyTemplate *pbot;
    Box3f boxDrawn;
    Box3f boxGizmo;
  } aCases[] = {
      {NewObject<CKinematicBodyTemplate>(),
       {-0.025f, -0.025f, -0.025f, 0.025f, 0.025f, 0.025f},
       {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f}},
      {NewObject<CHybridBodyTemplate>(),
       {-0.025f, -0.05f, -0.025f, 0.025f, 0.05f, 0.025f},
       {-0.025f, -0.05f, -0.025f, 0.025f, 0.05f, 0.025f}},
      {NewObject<CDynamicBodyTemplate>(),
       {-0.025f, -0.025f, -0.025f, 0.025f, 0.025f, 0.025f},
       {-0.025f, -0.025f, -0.025f, 0.025f, 0.025f, 0.025f}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.pbot->IsHybrid() ? "hybrid" : (c.pbot->IsDynamic() ? "dynamic" : "kinematic"));
    {
      ScopedRecordingGfxLayer rgl;
      c.pbot->RenderGizmo(AT, 0x80FF0000);
      ASSERT_FALSE(rgl.Draws().empty());
      // Measured before the model matrix is applied, so the hybrid body stays tall in y although
      // AT turns that axis sideways.
      ExpectBoxNear(rgl.ModelBox(), c.boxDrawn);
      const LayerDraw &ld = rgl.Draws().back();
      EXPECT_TRUE(ld.ld_bBlend);
      EXPECT_EQ(ld.ld_mModel(0, 3), 1.0f);
      EXPECT_EQ(ld.ld_mModel(2, 3), 3.0f);
      // Row 1, column 0 is the y part of the turned x axis, which is 1 after a quarter turn.
      EXPECT_NEAR(ld.ld_mModel(1, 0), 1.0f, 1e-6f);  // a quarter turn about z
    }
    EXPECT_EQ(c.pbot->GetGizmoBox(), c.boxGizmo);
    memDeleteObject(c.pbot);
  }
}

TEST(BodyTemplateGizmo, CreatedBodiesTakeTheTemplatesSettings) {
  RegisterPhysicsTestTypes();
  CDynamicBodyTemplate *pbotDynamic = NewObject<CDynamicBodyTemplate>();
  CKinematicBodyTemplate *pbotKinematic = NewObject<CKinematicBodyTemplate>();
  pbotDynamic->bot_fFrictionMultiplier = 0.5f;
  pbotDynamic->bot_fBounceMultiplier = 2.0f;
  pbotKinematic->bot_fFrictionMultiplier = 0.5f;
  // The opposite of what the dynamic template is left with, so both states of the friction flag
  // are covered.
  pbotKinematic->bot_bUseRandomizedFriction = FALSE;
  CBody *pboDynamic = pbotDynamic->CreateBody(1, 2, 3, 7);
  CBody *pboKinematic = pbotKinematic->CreateBody(1, 2, 3, 7);
  EXPECT_EQ(pboDynamic->mdGetDataType(), mdGetType<CDynamicBody>());
  EXPECT_EQ(pboDynamic->bo_vI, (Vector3f{1, 2, 3}));
  EXPECT_EQ(pboDynamic->bo_fMass, 7.0f);
  EXPECT_EQ(pboDynamic->bo_fFrictionMultiplier, 0.5f);
  EXPECT_EQ(pboDynamic->bo_fBounceMultiplier, 2.0f);
  EXPECT_TRUE(pboDynamic->HasFlags(ASF_RANDOMFRICTION));
  // A kinematic body takes neither the inertia passed in nor the template's friction multiplier of
  // 0.5, but it does take the random friction setting.
  EXPECT_EQ(pboKinematic->bo_vI, (Vector3f{0, 0, 0}));
  EXPECT_EQ(pboKinematic->bo_fFrictionMultiplier, 1.0f);
  EXPECT_FALSE(pboKinematic->HasFlags(ASF_RANDOMFRICTION));
  EXPECT_TRUE(pbotKinematic->IsKinematic());
  EXPECT_FALSE(pbotDynamic->IsHybrid());
  // The element type is spelled out because the pointers have different types, from which a plain
  // braced list can't deduce one.
  for (CObject *pobj : std::initializer_list<CObject *>{pboDynamic, pboKinematic, pbotDynamic, pbotKinematic}) {
    memDeleteObject(pobj);
  }
}

TEST(JointBaseGizmo, TheBaseDrawsAGreenSphere) {
  RegisterPhysicsTestTypes();
  CTestJointTemplate jt;
  ScopedRecordingGfxLayer rgl;
  jt.RenderGizmo(Placement(0, 1, 0), 0xFF0000FF);
  ASSERT_FALSE(rgl.Draws().empty());
  ExpectBoxNear(rgl.ModelBox(), {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f});
  EXPECT_EQ(rgl.Draws().back().ld_mModel(1, 3), 1.0f);
  // The reported box is a tenth of the drawn sphere's size.
  EXPECT_EQ(jt.GetGizmoBox(), (Box3f{-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f}));
}

TEST(JointBaseGizmo, HitTestsAcceptOnlyNearerHits) {
  RegisterPhysicsTestTypes();
  CTestJointTemplate jt;
  CDynamicBodyTemplate *pbot = NewObject<CDynamicBodyTemplate>();
  const Ray3f ray = {{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
  struct {
    const char *strCase;
    std::function<BOOL(void)> fnHit;
    // The ray starts 4 above the centre, so the entry is 4 minus the shape's half size: 3.9875 for
    // the sphere and 3.975 for the box. The sphere used for picking has radius 0.0125, far smaller
    // than the one drawn.
    FLOAT fEntry;
  } aCases[] = {
      {"joint sphere", [&] { return jt.HitTestGizmo(Placement(0, 1, 0), ray); }, 4.0f - 0.0125f},
      {"dynamic box", [&] { return pbot->HitTestGizmo(Placement(0, 1, 0), ray); }, 4.0f - 0.025f},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    cldResetRayQuery();
    cldSetRay(ray);
    EXPECT_TRUE(c.fnHit());
    const FLOAT fHit = cldGetRayHitDistance();
    EXPECT_NEAR(fHit, c.fEntry, 1e-5f);
    EXPECT_FALSE(c.fnHit());  // the same distance again is not nearer
    // Forgets the earlier hit, so that the distance limit set next is the one thing that can
    // refuse.
    cldResetRayQuery();
    cldSetRay(ray);
    cldSetRayMaxDistance(fHit);  // a hit exactly at the limit is refused
    EXPECT_FALSE(c.fnHit());
    cldSetRayMaxDistance(fHit + 0.001f);
    EXPECT_TRUE(c.fnHit());
    // The limit decides whether the hit is accepted but must not alter its distance, hence the
    // exact comparison.
    EXPECT_EQ(cldGetRayHitDistance(), fHit);
  }
  cldResetRayQuery();
  cldSetRay({{3.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
  EXPECT_FALSE(jt.HitTestGizmo(Placement(0, 1, 0), cldGetRay()));
  // With nothing hit, the distance stays at the 3e38 that the reset put there.
  EXPECT_EQ(cldGetRayHitDistance(), 3e38f);
  memDeleteObject(pbot);
}
