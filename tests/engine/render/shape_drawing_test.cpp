/*
 * Draws each debug shape into a recording graphics table and checks what arrived there, so no
 * window or real device takes part. A test calls one of the gfu functions, then reads the recorded
 * draws for primitive type, counts, positions, colours, blending and culling. The recording is
 * shared and keeps growing, so a test that draws several shapes clears it between them or picks
 * its entry by index. Expected positions follow from the sizes and angles passed in.
 */
#include "engine/render/shape_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/render/recording_gfx_table.h"

namespace {
// The table member lives as long as one test, so recording is in place before the test body runs.
// Draws() hands out a reference, because the tests also clear the list through it.
class ShapeDrawTest : public ::testing::Test {
protected:
  ScopedRecordingGfxTable sdt_table;
  std::vector<RecordedDraw> &Draws(void) { return Recorded().rgt_aDraws; }
};

const Vector3f vZero = {0, 0, 0};
const Vector3f vU = {1, 0, 0};
const Vector3f vV = {0, 1, 0};

// Arc points come out of float sine and cosine, so components are compared with a tolerance
// instead of for equality.
void ExpectNear(const Vector3f &a, const Vector3f &b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

TEST_F(ShapeDrawTest, PrimitiveCountsOfEveryShape) {
  struct Case {
    const char *strName;
    std::function<void()> fnDraw;
    // A shape may be one draw with many primitives or many draws with one each. An outlined sector
    // is 34 draws: 32 arc pieces and 2 radius lines, while the filled one is 32 single triangles.
    size_t ctDraws;
    GfxPrimitive ePrimitive;
    INDEX ctPrimitives;  // of every draw
    BOOL bIndexed;
  };
  const Box3f box = {-1, -2, -3, 1, 2, 3};
  const Case acase[] = {
      {"shape box", [] { gfuDrawShapeBox(0xFF808080, 1, 2, 3, FALSE); }, 1, GFX_QUADS, 6, FALSE},
      {"ellipsoid", [] { gfuDrawEllipsoid(1, 2, 3, 0xFF808080, FALSE); }, 1, GFX_TRIANGLES, 256, FALSE},
      {"cylinder", [] { gfuDrawCylinder(0xFF808080, 1, 2, FALSE); }, 1, GFX_TRIANGLES, 64, FALSE},
      {"cone", [] { gfuDrawCone(1, 2, 0xFF808080, FALSE); }, 1, GFX_TRIANGLES, 32, FALSE},
      {"capsule", [] { gfuDrawCapsule(1, 4, 0xFF808080, FALSE); }, 1, GFX_TRIANGLES, 288, FALSE},
      {"aligned box faces", [box] { gfuDrawAlignedBox(box, 0xFF808080, 0); }, 1, GFX_TRIANGLES, 12, TRUE},
      {"aligned box edges", [box] { gfuDrawAlignedBox(box, 0, 0xFF808080); }, 1, GFX_LINES, 12, TRUE},
      {"solid box", [box] { gfuDrawSolidBox(MTH_IDENTITY34, box, 0); }, 1, GFX_TRIANGLES, 12, TRUE},
      {"sector", [] { gfuDrawSector(vZero, vU, vV, 2, 1, 0, 1, 0xFF808080); }, 34, GFX_LINES, 1, FALSE},
      {"filled sector", [] { gfuFillSector(vZero, vU, vV, 2, 1, 0, 1, 0xFF808080); }, 32, GFX_TRIANGLES, 1, FALSE},
      {"offset sector", [] { gfuDrawOffsetSector(vZero, vU, vV, 2, 1, 1, 0, 1, 0xFF808080); }, 34, GFX_LINES, 1, FALSE},
      {"filled offset sector", [] { gfuFillOffsetSector(vZero, vU, vV, 2, 1, 1, 0, 1, 0xFF808080); }, 32, GFX_TRIANGLES,
       1, FALSE},
      {"rectangle", [] { gfuDrawRectangle(vZero, vU, vV, 2, 1, 0xFF808080); }, 4, GFX_LINES, 1, FALSE},
      {"filled rectangle", [] { gfuFillRectangle(vZero, vU, vV, 2, 1, 0xFF808080); }, 1, GFX_QUADS, 1, FALSE},
      {"pie slice", [] { gfuDrawPieSlice(vZero, vU, vV, 1, 2, 0, 1, 1, 0xFF808080); }, 1, GFX_QUADS, 130, FALSE},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    // Without this the count below would include the draws of the preceding cases.
    Draws().clear();
    c.fnDraw();
    ASSERT_EQ(Draws().size(), c.ctDraws);
    for (const RecordedDraw &rd : Draws()) {
      EXPECT_EQ(rd.rd_ePrimitive, c.ePrimitive);
      EXPECT_EQ(rd.rd_ctPrimitives, c.ctPrimitives);
      EXPECT_EQ(rd.rd_bIndexed, c.bIndexed);
    }
  }
}

TEST_F(ShapeDrawTest, UnknownPrimitiveIsTheUnitSphereInItsOwnColour) {
  CPrimitiveDesc pd;
  pd.pd_prtType = PrimitiveType(77);
  gfuDrawPrimitive(pd, 0xFF00FF00, FALSE);
  ASSERT_EQ(Draws().size(), 1u);
  const RecordedDraw &rd = Draws()[0];
  EXPECT_EQ(rd.rd_ctPrimitives, 256);
  // 256 triangles without indices give 256 x 3 = 768 positions. Each must lie at distance 1 from
  // the origin, which makes the shape a unit sphere.
  ASSERT_EQ(rd.rd_avPositions.size(), 768u);
  for (const Vector3f &v : rd.rd_avPositions) EXPECT_NEAR(mthLength(v), 1.0f, 1e-5f);
  // The side light at angle 0 gives grey 185; the poles are darker.
  EXPECT_EQ(rd.rd_acolColors[0], colMultiply(0xFFB9B9B9, 0xFFC87878));
  // The tint 0xC87878 has more red than green and equal green and blue. Grey shading keeps that
  // relation, so the caller's pure green cannot have been used.
  for (COLOR col : rd.rd_acolColors) {
    EXPECT_GT(colRed(col), colGreen(col)) << std::hex << col;
    EXPECT_EQ(colGreen(col), colBlue(col)) << std::hex << col;
  }

  // A known type takes the caller's colour and its own sizes.
  Draws().clear();
  pd.pd_prtType = PRT_CYLINDER;
  pd.pd_fSizeX = 4.0f;
  pd.pd_fSizeY = 6.0f;
  gfuDrawPrimitive(pd, 0xFF00FF00, FALSE);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].rd_ctPrimitives, 64);
  // The sizes are full extents: a height of 6 puts the top at y = 3, and a width of 4 gives a
  // radius of 2 around the Y axis.
  FLOAT fMaxY = 0, fMaxR = 0;
  for (const Vector3f &v : Draws()[0].rd_avPositions) {
    fMaxY = std::max(fMaxY, v.y);
    fMaxR = std::max(fMaxR, std::sqrt(v.x * v.x + v.z * v.z));
  }
  EXPECT_NEAR(fMaxY, 3.0f, 1e-5f);
  EXPECT_NEAR(fMaxR, 2.0f, 1e-5f);
}

TEST_F(ShapeDrawTest, CurvedShapesLeaveBackFaceCulling) {
  // The cone is drawn with culling off, and the last cull state set must be GFX_BACK again, or
  // later draws would inherit the two-sided state.
  gfuDrawCone(1, 2, 0xFF808080, TRUE);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].rd_eCull, GFX_NONE);
  ASSERT_FALSE(Recorded().rgt_aeCull.empty());
  EXPECT_EQ(Recorded().rgt_aeCull.back(), GFX_BACK);
  // Drops the cone's cull changes, so that the single entry expected next is the box's own.
  Recorded().rgt_aeCull.clear();
  gfuDrawShapeBox(0xFF808080, 1, 1, 1, FALSE);
  ASSERT_EQ(Recorded().rgt_aeCull.size(), 1u);
  EXPECT_EQ(Recorded().rgt_aeCull[0], GFX_BACK);
  // The shape box shades its sides by axis.
  const std::vector<COLOR> &acol = Draws().back().rd_acolColors;
  // Six quads with four corners each make 24 colours. Indices 0, 8 and 16 start the first, third
  // and fifth quad, where the shade goes from full to about three quarters to about half.
  ASSERT_EQ(acol.size(), 24u);
  EXPECT_EQ(acol[0], 0xFF808080u);
  EXPECT_EQ(acol[8], colMultiply(0xFF808080, 0xFFBFBFBF));
  EXPECT_EQ(acol[16], colMultiply(0xFF808080, 0xFF7F7F7F));
}

TEST_F(ShapeDrawTest, SectorEndsAndDirection) {
  const Vector3f vCentre = {1, 1, 1};
  gfuDrawSector(vCentre, vU, vV, 2, 1, 0, 3.14159265f / 2, 0xFF123456);
  ASSERT_EQ(Draws().size(), 34u);
  // With radii 2 and 1 around (1, 1, 1), angle 0 gives x = 1 + 2 = 3. The quarter turn ends at y =
  // 1 - 1 = 0, so positive angles run towards -V.
  ExpectNear(Draws()[0].rd_avPositions[0], {3, 1, 1});
  ExpectNear(Draws()[31].rd_avPositions[1], {1, 0, 1});
  ExpectNear(Draws()[32].rd_avPositions[0], vCentre);
  ExpectNear(Draws()[32].rd_avPositions[1], {3, 1, 1});
  ExpectNear(Draws()[33].rd_avPositions[1], {1, 0, 1});
  EXPECT_EQ(Draws()[0].rd_colCurrent, 0xFF123456u);

  // Backwards, in white.
  Draws().clear();
  gfuDrawSector(vCentre, vU, vV, 2, 1, 1, 0, 0xFF123456);
  for (const RecordedDraw &rd : Draws()) EXPECT_EQ(rd.rd_colCurrent, 0xFFFFFFFFu);
  Draws().clear();
  gfuFillSector(vCentre, vU, vV, 2, 1, 1, 0, 0xFF123456);
  ASSERT_EQ(Draws().size(), 32u);
  EXPECT_EQ(Draws()[0].rd_colCurrent, 0xFFFFFFFFu);
  EXPECT_TRUE(Draws()[0].rd_bBlend);
  EXPECT_EQ(Draws()[0].rd_eCull, GFX_NONE);

  // The offset arc moves along U x V; its radius lines start at the centre.
  Draws().clear();
  gfuDrawOffsetSector(vCentre, vU, vV, 2, 1, 0.5f, 0, 3.14159265f / 2, 0xFF123456);
  // U x V is (0, 0, 1) here, so the offset of 0.5 lifts z from 1 to 1.5.
  ExpectNear(Draws()[0].rd_avPositions[0], {3, 1, 1.5f});
  ExpectNear(Draws()[32].rd_avPositions[0], vCentre);
  ExpectNear(Draws()[32].rd_avPositions[1], {3, 1, 1.5f});
}

TEST_F(ShapeDrawTest, AlignedBoxCornersAndNothingForNoColour) {
  gfuDrawAlignedBox({-1, -2, -3, 1, 2, 3}, 0, 0);
  EXPECT_TRUE(Draws().empty());
  // Even when both colours are 0 and nothing is drawn, one array slot entry is still recorded.
  ASSERT_EQ(Recorded().rgt_aiArraySlots.size(), 1u);
  EXPECT_EQ(Recorded().rgt_aiArraySlots[0], 0);

  gfuDrawAlignedBox({-1, -2, -3, 1, 2, 3}, 0xFF0000FF, 0xFFFF0000);
  // Faces come first and edges second, each in its own colour.
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].rd_colCurrent, 0xFF0000FFu);
  EXPECT_EQ(Draws()[1].rd_colCurrent, 0xFFFF0000u);
  const std::vector<Vector3f> &av = Draws()[0].rd_avPositions;
  ASSERT_EQ(av.size(), 8u);
  // The box lists its minimum corner, then its maximum. Corners 0 and 7 are diagonally opposite,
  // and the indices of the box rely on this corner order.
  ExpectNear(av[0], {-1, 2, 3});
  ExpectNear(av[7], {1, -2, -3});
  ExpectNear(av[5], {1, 2, -3});
}
