/*
 * Checks which objects a view accepts, by distance, by frustum, by recorded visibility and by the
 * occlusion answers of earlier frames. Some tests call the culling function directly with a
 * hand-made command, while others render whole frames and count how often each box was drawn. Two
 * tests hold the fast culling paths against the plain matrix and box functions, first for
 * identical results and then for identical decisions at the very edge of the frustum. Occlusion
 * works across frames: a query issued in one frame decides what the next one draws, so those tests
 * depend on the order of their frames. Visibility freezing likewise records in one mode and
 * replays in another.
 */
#include "engine/render/object_culling.h"

#include <cmath>
#include <new>
#include <random>

#include "core/handles/handles.h"
#include "engine/render/frustum.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/occlusion_queries.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
class ObjectCullingTest : public RendererWorldTest {};
class OcclusionCullingTest : public RendererWorldTest {
protected:
  // The last argument identifies the view. KeyOf builds its key from the same 7, so the two have
  // to change together.
  void Frame(void) { renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 7); }
  // The key the renderable's command queries under in the frame's view.
  static ULONG KeyOf(CRenderable *pre) {
    // Keys nest: the view's key is made first and then serves as the parent of the renderable's,
    // so one object has separate answers in different views.
    const ULONG ulView = renQueryKey(7, nullptr);
    return renQueryKey(hdlPointerToHandle(pre), &ulView);
  }
};

// Commands live in memory from renAllocateRenCmd and are only constructed in place, so they are
// released with renDeleteRenCmd and not with delete.
CRenderableRenCmd *NewCommand(void) { return new (renAllocateRenCmd(sizeof(CRenderableRenCmd))) CRenderableRenCmd; }
}  // namespace

// A box of size 1 at z = -10 has its near face at 9.5, the depth when measured to the box, against
// 10 to its centre. A box of size 4 at z = -1 spans -3 to 1 and so contains the camera; its depth
// becomes 0.001 to put it in front. While recording (mode 1) the same box keeps its measured 1.0.
// In mode 2 only the recorded flag and distance count, even for a box behind the camera.
TEST_F(ObjectCullingTest, DistanceFrustumAndFrozenVisibilityAsATable) {
  const struct {
    const char *strName;
    Vector3f vPos;
    FLOAT fSize;
    ULONG ulFlags;
    FLOAT fVisibility;
    BOOL bMeasureToBox;
    BOOL bFrustumCulling;
    INDEX iFreeze;
    FLOAT fFrozenDistance;
    BOOL bAccepted;
    FLOAT fDepth;
  } aCases[] = {
      {"in view, measured to the box", {0, 0, -10}, 1, 0, 3e38f, TRUE, TRUE, 0, 0, TRUE, 9.5f},
      {"in view, measured to the centre", {0, 0, -10}, 1, 0, 3e38f, FALSE, TRUE, 0, 0, TRUE, 10.0f},
      {"beyond the visibility distance", {0, 0, -10}, 1, 0, 5, TRUE, TRUE, 0, 0, FALSE, 0},
      {"3e38 never rejects by distance", {0, 0, -900}, 1, 0, 3e38f, TRUE, TRUE, 0, 0, TRUE, 899.5f},
      {"edited: beyond the distance still", {0, 0, -10}, 1, ASF_INEDITMODE, 5, TRUE, TRUE, 0, 0, TRUE, 9.5f},
      {"behind the camera", {0, 0, 10}, 1, 0, 3e38f, TRUE, TRUE, 0, 0, FALSE, 0},
      {"behind the camera, no frustum culling", {0, 0, 10}, 1, 0, 3e38f, TRUE, FALSE, 0, 0, TRUE, 9.5f},
      {"camera inside: before the others", {0, 0, -1}, 4, 0, 3e38f, FALSE, TRUE, 0, 0, TRUE, 0.001f},
      {"frozen, not recorded", {0, 0, -10}, 1, 0, 3e38f, TRUE, TRUE, 2, 0, FALSE, 0},
      {"frozen, recorded: its distance", {0, 0, 10}, 1, ASF_FROZENVISIBLE, 5, TRUE, TRUE, 2, 42, TRUE, 42.0f},
      {"recording", {0, 0, -1}, 4, 0, 3e38f, FALSE, TRUE, 1, 0, TRUE, 1.0f},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedView sv;
    CTestBoxRenderable *pre = NewBox({{0, 0, 0, 1}, c.vPos}, c.fSize, c.ulFlags);
    pre->re_fFrozenDistance = c.fFrozenDistance;
    ren_bFrustumCulling = c.bFrustumCulling;
    ren_bFreezeVisibility = c.iFreeze;
    CRenderableRenCmd *prc = NewCommand();
    const BOOL bAccepted = renCullRenderable(prc, pre, c.fVisibility, c.bMeasureToBox);
    EXPECT_EQ(bAccepted, c.bAccepted);
    if (bAccepted) {
      // The tolerance is 0.001 up to a depth of 1 and grows with the depth beyond that, since
      // large floats are coarser: about 0.9 at 899.5.
      EXPECT_NEAR(prc->rc_fDepth, c.fDepth, 1e-3f * std::max(1.0f, c.fDepth));
      EXPECT_EQ(prc->rrc_preRenderable, pre);
      if (c.iFreeze == 1) {
        // Recording leaves the distance on the renderable, where the frozen mode later picks it
        // up.
        EXPECT_FLOAT_EQ(pre->re_fFrozenDistance, prc->rrc_fLODDistance);
      }
    } else {
      // A rejected command was not added to the view's list, so the test still has to free it; an
      // accepted one is in the list.
      renDeleteRenCmd(prc);
    }
    EXPECT_EQ(sv.sv_pvrc->vrc_pacCommands->Count(), bAccepted ? 1 : 0);
    // These switches are globals, so they go back to normal before the next case and before the
    // object is deleted.
    ren_bFreezeVisibility = 0;
    ren_bFrustumCulling = TRUE;
    Delete(pre);
  }
}

TEST_F(ObjectCullingTest, ViewBoxesAndFrustumSidesAreTheSharedMathsToTheBit) {
  // Culling works the view box and the frustum test out inline: the same
  // boxes and the same sides as the matrix and box functions give.
  const Matrix44f mProjection = TestProjection();
  renSetFrustumPlanes(mProjection);
  // A view that is both turned and shifted, so a mistake in the order of the products or in the
  // translation changes the result.
  Matrix34f mView = MTH_IDENTITY34;
  mView.SetRotation(mthQuatToMatrix(mthAxisAngleToQuat({0.3f, 0.9f, 0.1f, 0.7f})));
  mView.SetColumn(3, {1.5f, -2.0f, 0.25f});
  const Box3f box = {-0.5f, -1.0f, -0.25f, 0.75f, 1.5f, 2.0f};
  const Vector4f avAxisAngle[] = {{0, 0, 1, 0}, {1, 0, 0, 1.1f}, {0.2f, 0.7f, 0.4f, 2.9f}, {0.6f, 0.1f, 0.8f, -0.4f}};
  const Vector3f avPosition[] = {{0, 0, -10}, {3, 1, -6}, {-40, 2, -20}, {0.1f, 0.2f, 5}, {7, -3, -2.5f}};
  BOOL abSeen[3] = {FALSE, FALSE, FALSE};
  for (const Vector4f &vAxisAngle : avAxisAngle) {
    for (const Vector3f &vPosition : avPosition) {
      const QuatVect qv = {mthAxisAngleToQuat(vAxisAngle), vPosition};
      Matrix34f mPlacement = MTH_IDENTITY34;
      mPlacement.SetRotation(mthQuatToMatrix(qv.q));
      mPlacement.SetColumn(3, qv.v);
      OrientedBox3f obShared;
      obShared.ob_mPlacement = mView * mPlacement;
      // The box's placement is centred on the box and not on the object's origin. The right-hand
      // side still uses the old translation, so the centre is carried into view space before
      // column 3 is overwritten.
      obShared.ob_mPlacement.SetColumn(3, obShared.ob_mPlacement * ((box.Min() + box.Max()) * 0.5f));
      obShared.ob_vHalfSize = (box.Max() - box.Min()) * 0.5f;
      // Starts as fully inside (1). A plane the box crosses gives 0, which the AND keeps to the
      // end; a negative side makes the result -1 and ends the loop. Sides 1, 0, 1 therefore give
      // 0, crossing.
      INDEX iShared = 1;
      for (INDEX i = 0; i < 6 && iShared >= 0; i++) {
        const INDEX iSide = mthClassifyBoxToPlane(renGetFrustumPlanes()[i], obShared);
        iShared = iSide < 0 ? -1 : (iShared & iSide);
      }
      // Compared for equality without a tolerance: the inline versions have to round exactly as
      // the shared functions do.
      EXPECT_EQ(renPlacementToMatrix(qv), mPlacement);
      const OrientedBox3f ob = renViewBox(mView, qv, box);
      EXPECT_EQ(ob.ob_mPlacement, obShared.ob_mPlacement);
      EXPECT_EQ(ob.ob_vHalfSize, obShared.ob_vHalfSize);
      EXPECT_EQ(renTestBoxInFrustum(ob), iShared);
      // The results -1, 0 and 1 map to the entries 0, 1 and 2, for outside, crossing and inside.
      abSeen[iShared + 1] = TRUE;
    }
  }
  // Outside, crossing and inside all came up.
  EXPECT_TRUE(abSeen[0] && abSeen[1] && abSeen[2]);
}

TEST_F(ObjectCullingTest, CullingRejectsExactlyWhereTheViewBoxIsOutside) {
  // Boxes slid out of turned and shifted views, across each side, in steps
  // of a few millionths around where the view-box test turns to "outside":
  // culling accepts wherever that test does not say outside. Points and flat
  // boxes away from their placement's origin, quaternions a little off unit
  // length and half turns (which stretch such a quaternion's rotation most)
  // leave the least room between the two.
  std::mt19937 rng(5);
  std::uniform_real_distribution<FLOAT> fUnit(-1.0f, 1.0f);
  // Vectors shorter than 0.1 are replaced by the y axis, because normalizing something close to
  // zero would give a useless direction.
  const auto Direction = [&](void) {
    const Vector3f v = {fUnit(rng), fUnit(rng), fUnit(rng)};
    return mthLength(v) > 0.1f ? mthNormalize(v) : Vector3f{0.0f, 1.0f, 0.0f};
  };
  const Matrix44f mProjection = TestProjection();
  const Box3f aboxLocal[] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                             {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                             {0.0f, 0.0f, -2.0f, 0.0f, 0.0f, -2.0f},
                             {-0.5f, 2.0f, -0.25f, 0.75f, 2.0f, 0.5f},
                             {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
  const Vector3f avOut[] = {{0, 0, 30}, {60, 5, -20}, {-60, -5, -20}, {5, 60, -20}, {-5, -60, -20}, {0, 0, -2000}};
  ScopedView sv;
  CTestBoxRenderable *pre = NewBox(At(0, 0, 0));
  CRenderableRenCmd *prc = NewCommand();
  INDEX ctAccepted = 0, ctRejected = 0;
  for (INDEX iCase = 0; iCase < 240; iCase++) {
    SCOPED_TRACE(iCase);
    Matrix34f mView = MTH_IDENTITY34;
    const Vector3f vViewAxis = Direction();
    mView.SetRotation(mthQuatToMatrix(mthAxisAngleToQuat({vViewAxis.x, vViewAxis.y, vViewAxis.z, 3.0f * fUnit(rng)})));
    mView.SetColumn(3, Direction() * (100.0f * fUnit(rng)));
    // Culling reads the view and the frustum from global state, while Outside gets the view matrix
    // as an argument. Both have to describe the same view for the comparison to mean anything.
    renSetViewMatrix(mView);
    renSetFrustumPlanes(mProjection);
    const Vector3f vAxis = Direction();
    const FLOAT fAngle = iCase % 3 == 0 ? 3.14159265f : 3.0f * fUnit(rng);
    Quaternion4f q = mthAxisAngleToQuat({vAxis.x, vAxis.y, vAxis.z, fAngle});
    // Squared lengths of 1.0099 and 0.9901, just under one hundredth off unit length on either
    // side.
    const FLOAT fStretch = iCase % 2 == 0 ? std::sqrt(1.0099f) : std::sqrt(0.9901f);
    q = {q.x * fStretch, q.y * fStretch, q.z * fStretch, q.w * fStretch};
    // Cycling through 5 boxes and 6 outside points pairs each box with each point, since 5 and 6
    // share no factor: 30 pairs, 8 times each in 240 cases.
    pre->tbr_box = aboxLocal[iCase % 5];
    // From a view point well inside towards one well outside, in world space.
    const Matrix33f mRT = mthTransposeMatrix33(mView.Rotation());
    // Undoes the view for a point: take off the translation, then apply the transposed rotation,
    // which is the inverse of a pure turn.
    const Vector3f vIn = mRT * (Vector3f{0.0f, 0.0f, -20.0f} - mView.Column(3));
    const Vector3f vOut = mRT * (avOut[iCase % 6] - mView.Column(3));
    const auto Outside = [&](FLOAT f) {
      return renTestBoxInFrustum(renViewBox(mView, {q, vIn + (vOut - vIn) * f}, pre->tbr_box)) < 0;
    };
    FLOAT fIn = 0.0f, fOutside = 1.0f;
    // The bisection needs one end on each side. If these failed, it would close in on a place
    // where nothing changes.
    ASSERT_FALSE(Outside(fIn));
    ASSERT_TRUE(Outside(fOutside));
    // Keeps fIn not outside and fOutside outside while halving the gap. Once the two are
    // neighbouring floats the midpoint rounds to one of them, so the remaining rounds do no harm.
    for (INDEX i = 0; i < 40; i++) {
      const FLOAT f = 0.5f * (fIn + fOutside);
      (Outside(f) ? fOutside : fIn) = f;
    }
    // 25 positions around the turning point, up to 1.2 millionths of the path to either side,
    // where rounding differences between the two tests would show.
    for (INDEX j = -12; j <= 12; j++) {
      const FLOAT f = fOutside + FLOAT(j) * 1e-7f;
      pre->as_qvAbsPlacement = {q, vIn + (vOut - vIn) * f};
      const BOOL bAccepted = renCullRenderable(prc, pre, 3e38f, TRUE);
      EXPECT_EQ(bAccepted, !Outside(f)) << f;
      (bAccepted ? ctAccepted : ctRejected)++;
    }
  }
  // Of the 240 * 25 = 6000 checks more than 1000 must fall on either side, so the comparison
  // cannot pass by accepting or rejecting nearly everything.
  EXPECT_GT(ctAccepted, 1000);
  EXPECT_GT(ctRejected, 1000);
  // A point a unit behind its placement, half turned about y by a
  // quaternion of squared length 1.0099: the turn takes it 1.0198 ahead,
  // towards the camera, as the placement moves out through the near plane.
  renSetViewMatrix(MTH_IDENTITY34);
  renSetFrustumPlanes(mProjection);
  pre->tbr_box = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  const FLOAT fStretch = std::sqrt(1.0099f);
  const Quaternion4f qHalfTurn = {0.0f, fStretch, 0.0f, 0.0f};
  BOOL abSeen[2] = {FALSE, FALSE};
  // The point starts at z = -1.0198 and ends at -1.0198 + 0.03 = -0.9898. Both answers must turn
  // up on the way, which shows that the steps really cross the plane.
  for (INDEX i = 0; i <= 30; i++) {
    const QuatVect qv = {qHalfTurn, {0.0f, 0.0f, 0.001f * FLOAT(i)}};
    pre->as_qvAbsPlacement = qv;
    const BOOL bAccepted = renCullRenderable(prc, pre, 3e38f, TRUE);
    EXPECT_EQ(bAccepted, renTestBoxInFrustum(renViewBox(MTH_IDENTITY34, qv, pre->tbr_box)) >= 0) << i;
    abSeen[bAccepted] = TRUE;
  }
  EXPECT_TRUE(abSeen[0] && abSeen[1]);
}

// The camera is at the origin. At z = 0.5 a face of the box passes exactly through it, which still
// counts as inside; 0.5001 puts the box just clear and yields no command.
TEST_F(ObjectCullingTest, EffectsOnlyWhileTheCameraIsInsideTheirBox) {
  const struct {
    FLOAT fZ;
    BOOL bAccepted;
  } aCases[] = {{0.0f, TRUE}, {-0.5f, TRUE}, {0.5f, TRUE}, {-0.5001f, FALSE}, {0.5001f, FALSE}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.fZ);
    ScopedView sv;
    CTestBoxRenderable *pre = NewBox(At(0, 0, c.fZ), 1.0f);  // faces at z - 0.5 and z + 0.5
    CEffectRenCmd *pec = pre->CreateEffectRenCmd();
    EXPECT_EQ(pec != nullptr, c.bAccepted);
    if (pec != nullptr) {
      EXPECT_EQ(pec->rc_fDepth, 0.0f);
    }
    Delete(pre);
  }
}

TEST_F(ObjectCullingTest, RecordedVisibilityIsAllThatFrozenModeDraws) {
  ScopedRecordingGfxTable srgt;
  CTestBoxRenderable *preSeen = NewBox(At(0, 0, -10));
  CTestBoxRenderable *preUnseen = NewBox(At(0, 0, 10));
  // Mode 1 culls as usual and marks what was seen.
  ren_bFreezeVisibility = 1;
  renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  EXPECT_TRUE(preSeen->HasFlags(ASF_FROZENVISIBLE));
  EXPECT_FALSE(preUnseen->HasFlags(ASF_FROZENVISIBLE));
  // Frozen: the camera turns round, and still only the recorded one is drawn.
  ren_bFreezeVisibility = 2;
  Matrix34f mTurned = MTH_IDENTITY34;
  // A half turn about y. It puts the recorded box behind the camera and the unrecorded one in
  // front, so ordinary culling would draw exactly the wrong one.
  mTurned(0, 0) = -1.0f;
  mTurned(2, 2) = -1.0f;
  renRenderView(mTurned, TestProjection(), 0.0f, 1.0f, 1);
  // One draw while recording and one while frozen.
  EXPECT_EQ(preSeen->tbr_ctRendered, 2);
  EXPECT_EQ(preUnseen->tbr_ctRendered, 0);
}

// The first frame has no answer to go by, so it draws the box in all cases; the second acts on the
// pixel count. At a threshold of 8, 7 pixels hide the object and 8 draw it. A hidden object has
// its box queried instead, so that it can be found again. The crossing box is drawn in spite of 0
// pixels.
TEST_F(OcclusionCullingTest, QueriesAndTheirAnswersAsATable) {
  const struct {
    const char *strName;
    Vector3f vPos;
    FLOAT fSize;
    SLONG slPixels;  // answered to the first frame's query
    INDEX ctThreshold;
    BOOL bDrawnSecond;
    BOOL bBoxQueried;    // the second frame queries the box, colour writes off
    INDEX iStateSecond;  // the second frame's query state; -1 none
  } aCases[] = {
      {"7 pixels hide it; its box is queried", {0, 0, -50}, 1, 7, 8, FALSE, TRUE, 0},
      {"8 pixels draw it inside the query", {0, 0, -50}, 1, 8, 8, TRUE, FALSE, 2},
      {"queried visible and crossing (state 3): drawn, its box queried in state 1",
       {-50, 0, -50},
       1,
       0,
       8,
       TRUE,
       TRUE,
       1},
      {"large on screen: drawn, never queried", {0, 0, -15}, 20, 0, 8, TRUE, FALSE, -1},
      {"threshold 0 counts as 1", {0, 0, -50}, 1, 1, 0, TRUE, FALSE, 2},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedRecordingGfxTable srgt;
    ScopedOcclusionQueries soq;
    // Answers every query of the case with the same pixel count, whatever was drawn.
    Recorded().rgt_pfPixels = [&](const RecordedDraw &) { return c.slPixels; };
    ren_ctOcclusionPassThreshold = c.ctThreshold;
    CTestBoxRenderable *pre = NewBox({{0, 0, 0, 1}, c.vPos}, c.fSize);
    pre->tbr_bOcclusionTest = TRUE;
    Frame();
    EXPECT_EQ(pre->tbr_ctRendered, 1);
    EXPECT_EQ(Recorded().rgt_aiQueriesBegun.size(), c.iStateSecond < 0 ? 0u : 1u);
    // Dropped so that the search for a box query below sees the second frame's draws alone.
    Recorded().rgt_aDraws.clear();
    Frame();
    EXPECT_EQ(pre->tbr_ctRendered, c.bDrawnSecond ? 2 : 1);
    BOOL bBoxQueried = FALSE;
    // A box query is recognised as a draw inside a query that writes no colour.
    for (const RecordedDraw &rd : Recorded().rgt_aDraws) bBoxQueried |= rd.rd_iQuery >= 0 && rd.rd_ulColorMask == 0;
    EXPECT_EQ(bBoxQueried, c.bBoxQueried);
    // Preset to a value that none of the expected states has; it stays 0xFF when there is no query
    // under the key.
    UBYTE ubState = 0xFF;
    gfxGetOcclusionTestResult(KeyOf(pre), nullptr, &ubState, nullptr);
    EXPECT_EQ(ubState, c.iStateSecond < 0 ? 0xFF : UBYTE(c.iStateSecond));
    if (c.ctThreshold < 1) {
      // The raised threshold is written back to the global itself, not just used for the
      // comparison.
      EXPECT_EQ(ren_ctOcclusionPassThreshold, 1);
    }
    Delete(pre);
    ren_ctOcclusionPassThreshold = 8;
  }
}

TEST_F(OcclusionCullingTest, ABoxBehindAWallIsCulledInTheSecondFrame) {
  ScopedRecordingGfxTable srgt;
  ScopedOcclusionQueries soq;
  // The wall stands in front of everything left of x = 0.
  Recorded().rgt_pfPixels = [](const RecordedDraw &rd) { return rd.rd_mModel(0, 3) < 0.0f ? 0 : 50; };
  // At x = -5 this box answers 0 pixels, and the open one at x = 5 answers 50, well above the
  // threshold.
  CTestBoxRenderable *preBehind = NewBox(At(-5, 0, -50));
  CTestBoxRenderable *preOpen = NewBox(At(5, 0, -50));
  preBehind->tbr_bOcclusionTest = preOpen->tbr_bOcclusionTest = TRUE;
  // Nothing is known yet, so both are drawn, and their queries supply the answers for the next
  // frame.
  Frame();
  EXPECT_EQ(preBehind->tbr_ctRendered, 1);
  EXPECT_EQ(preOpen->tbr_ctRendered, 1);
  Frame();
  EXPECT_EQ(preBehind->tbr_ctRendered, 1);
  EXPECT_EQ(preOpen->tbr_ctRendered, 2);
  // Its box keeps showing 0 pixels: it stays culled.
  Frame();
  EXPECT_EQ(preBehind->tbr_ctRendered, 1);
  EXPECT_EQ(preOpen->tbr_ctRendered, 3);
}
