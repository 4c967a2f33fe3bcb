/*
 * Checks what an envelope provider says about its targets: parents, matrices, boxes, drawing and
 * picking. One test provider lists two targets and gives a box to one of them; the other adds
 * nothing, so the base's answers show through. Drawing is read back from a recording graphics
 * layer and picking from the ray query's shared state, which the fixture resets after each test.
 * The last test covers an animation host's start and deletion.
 */
#include "engine/model/envelope_provider.h"

#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_host.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
// Two targets: "Root" and "Arm" under it; only "Arm" has a box.
class CTwoTargetProvider : public CEnvelopeProvider {
public:
  MD_DECLARE_TYPE()
  CAnimHost *GetAnimHost(void) override { return nullptr; }
  CAnimQueue *GetAnimQueue(void) override { return nullptr; }
  // The second identifier of each entry is the parent, and an empty one marks a target without a
  // parent. The base class finds parents through this list, so the class needs no lookup of its
  // own.
  void CollectTargets(CStaticStackArray<CEnvelopeTarget> &aet) override {
    aet.Push() = {IDENT::FromText("Root"), IDENT()};
    aet.Push() = {IDENT::FromText("Arm"), IDENT::FromText("Root")};
  }
  // Names other than "Arm" fall through to the base's inverted box, which is how "Root" comes to
  // have none. The cube of side 2 sets the numbers for edges and ray distances in the tests below.
  Box3f GetTargetBox(IDENT id) override {
    if (id == IDENT::FromText("Arm")) return {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    return CEnvelopeProvider::GetTargetBox(id);
  }
};

// The base's own operations.
class CBareProvider : public CEnvelopeProvider {
public:
  MD_DECLARE_TYPE()
  CAnimHost *GetAnimHost(void) override { return nullptr; }
  CAnimQueue *GetAnimQueue(void) override { return nullptr; }
};

// A placement at the position, turned a quarter about Y.
Matrix34f QuarterTurnAt(const Vector3f &v) { return {{0, 0, 1, v.x, 0, 1, 0, v.y, -1, 0, 0, v.z}}; }

class EnvelopeProviderTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
  // The best hit distance outlives a test, so a near hit left behind would make later picks fail.
  void TearDown() override { cldResetRayQuery(); }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(ModelTest) {
  MD_CLASS(CTwoTargetProvider, CEnvelopeProvider, 1)
  MD_END_CLASS()
  MD_CLASS(CBareProvider, CEnvelopeProvider, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(EnvelopeProviderTest, TheBaseHasNoTargetsAndNeutralAnswers) {
  CBareProvider bp;
  const IDENT idArm = IDENT::FromText("Arm");
  EXPECT_EQ(bp.GetParentTargetName(idArm), IDENT());
  EXPECT_EQ(bp.GetTargetMatrix(idArm), Matrix34f{});
  const Matrix34f m = QuarterTurnAt({1, 2, 3});
  EXPECT_EQ(bp.GetTargetRelativeMatrix(idArm, m), m);
  EXPECT_EQ(bp.GetRootMatrix(), MTH_IDENTITY34);
  // The minimum lies above the maximum on each axis, so no point is inside. This is the answer
  // that stands for having no box.
  EXPECT_EQ(bp.GetTargetBox(idArm), (Box3f{3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f}));
  ScopedRecordingGfxLayer rgl;
  // Both flags are on, so only the lack of a box can account for the empty recording.
  bp.RenderTarget(m, idArm, TRUE, TRUE);
  EXPECT_TRUE(rgl.Draws().empty());
  cldResetRayQuery();
  EXPECT_FALSE(bp.IntersectTarget(MTH_IDENTITY34, idArm, {{0, 0, 5}, {0, 0, -1}}));
  // The miss must leave the distance at the value it has after a reset.
  EXPECT_EQ(cldGetRayHitDistance(), 3e38f);
}

TEST_F(EnvelopeProviderTest, ParentsComeFromTheCollectedTargets) {
  CTwoTargetProvider tp;
  EXPECT_EQ(tp.GetParentTargetName(IDENT::FromText("Arm")), IDENT::FromText("Root"));
  EXPECT_EQ(tp.GetParentTargetName(IDENT::FromText("Root")), IDENT());
  // An unknown name gives the same empty identifier as a target without a parent, so a caller
  // can't tell the two apart.
  EXPECT_EQ(tp.GetParentTargetName(IDENT::FromText("Leg")), IDENT());
}

TEST_F(EnvelopeProviderTest, SelectedTargetsWithABoxDrawItsTwelveEdges) {
  CTwoTargetProvider tp;
  const Matrix34f m = QuarterTurnAt({1, 2, 3});
  // clang-format off
  const struct { const char *strTarget; BOOL bSelected; BOOL bHighlighted; size_t ctLines; } acase[] = {
    {"Arm", FALSE, TRUE, 0}, {"Root", TRUE, FALSE, 0}, {"Arm", TRUE, FALSE, 12}, {"Arm", TRUE, TRUE, 12},
  };
  // clang-format on
  for (const auto &c : acase) {
    // A new recorder for each case keeps the draws of the one before out of the count.
    ScopedRecordingGfxLayer rgl;
    tp.RenderTarget(m, IDENT::FromText(c.strTarget), c.bSelected, c.bHighlighted);
    // Selection decides whether lines are drawn: highlighting alone gives none, and on top of
    // selection it changes neither their number nor the colour checked below.
    ASSERT_EQ(rgl.Draws().size(), c.ctLines) << c.strTarget << c.bSelected;
    if (c.ctLines == 0) continue;
    // The recorded box stays in the target's own space; the placement reaches the layer as the
    // model matrix.
    EXPECT_EQ(rgl.ModelBox(), (Box3f{-1, -1, -1, 1, 1, 1}));
    for (const LayerDraw &ld : rgl.Draws()) {
      EXPECT_EQ(ld.ld_avPositions.size(), 2u);
      EXPECT_EQ(ld.ld_mModel, m);
      EXPECT_EQ(ld.ld_colCurrent, 0x50FFFFC0u);
      // Each edge runs along one axis.
      const Vector3f vEdge = ld.ld_avPositions[1] - ld.ld_avPositions[0];
      // An edge from -1 to 1 has length 2, while a diagonal across a face would give about 2.83.
      EXPECT_EQ(mthLength(vEdge), 2.0f);
    }
  }
}

TEST_F(EnvelopeProviderTest, PicksCompeteWithTheRayQuerysBestHit) {
  CTwoTargetProvider tp;
  const IDENT idArm = IDENT::FromText("Arm");
  cldResetRayQuery();
  cldSetRay({{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}});
  // The box about (0, 0, 2) is entered at 7, the one about (0, 0, 4) at 5.
  EXPECT_TRUE(tp.IntersectTarget(QuarterTurnAt({0, 0, 2}), idArm, cldGetRay()));
  // The quarter turn leaves the cube's extent as it was, so it spans z from 1 to 3 and the ray
  // from z = 10 enters after 7.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 7.0f);
  // This box spans z from -4 to -2 and would be entered at 12, behind the hit at 7, so it's
  // refused and the distance stays.
  EXPECT_FALSE(tp.IntersectTarget(QuarterTurnAt({0, 0, -3}), idArm, cldGetRay()));
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 7.0f);
  EXPECT_TRUE(tp.IntersectTarget(QuarterTurnAt({0, 0, 4}), idArm, cldGetRay()));
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 5.0f);
  // Here x runs from 4 to 6, and the ray along x = 0 passes by. The "Root" pick below lies on the
  // ray and would win at distance 1 if that target had a box.
  EXPECT_FALSE(tp.IntersectTarget(QuarterTurnAt({5, 0, 8}), idArm, cldGetRay()));
  EXPECT_FALSE(tp.IntersectTarget(QuarterTurnAt({0, 0, 8}), IDENT::FromText("Root"), cldGetRay()));
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 5.0f);
}

TEST(AnimHost, NewHostsAreEmptyAndOwnNothingElse) {
  RegisterModelTestTypes();
  CAnimHost *pah = NewObject<CAnimHost>();
  EXPECT_EQ(pah->ah_aasiAnimSets.Count(), 0);
  EXPECT_EQ(pah->GetOwner(), nullptr);
  // The host has no owner at this point, so Notify has to manage without one.
  pah->Notify(1);
  // Without an editor the edit data goes with the host (ASan watches).
  pah->ah_peahEdit = NewObject<CEditAnimHost>();
  memDeleteObject(pah);
}
