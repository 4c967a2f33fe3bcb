/*
 * Checks oriented boxes against planes, points and other boxes. The tests build their boxes
 * through one helper from a centre, half sizes and up to two angles, then compare the answers with
 * tables worked out by hand. Many rows sit close to a limit, so a change of margin or of the
 * touching rule shows up here.
 */
#include "core/math/oriented_box.h"

#include <gtest/gtest.h>

#include "core/math/euler.h"

namespace {
// Angles are in radians; with both left at 0 the box is aligned to the axes.
OrientedBox3f Box(const Vector3f &vCentre, const Vector3f &vHalf, FLOAT fHeading = 0.0f, FLOAT fBanking = 0.0f) {
  OrientedBox3f box;
  box.ob_mPlacement.SetRotation(mthEulerToMatrix({fHeading, 0.0f, fBanking}));
  // Column 3 of the placement is the translation, which puts the box's centre at vCentre.
  box.ob_mPlacement.SetColumn(3, vCentre);
  box.ob_vHalfSize = vHalf;
  return box;
}
}  // namespace

TEST(GeometryBox, ClassifyBoxToPlane) {
  const Plane4f plY = {0, 1, 0, 0};
  const struct {
    OrientedBox3f box;
    // 1 is in front of the plane, -1 behind, 0 touching or crossing. Banked by 45°, the box
    // reaches 1.414 below its centre: at 1.5 it clears the plane, at 1.3 it crosses.
    INDEX iExpected;
  } aCases[] = {
      {Box({0, 3, 0}, {1, 1, 1}), 1},
      {Box({0, -3, 0}, {1, 1, 1}), -1},
      {Box({0, 1, 0}, {1, 1, 1}), 0},                     // touching
      {Box({0, 0.5f, 0}, {1, 1, 1}), 0},                  // crossing
      {Box({0, 1.5f, 0}, {1, 1, 1}, 0, 0.78539816f), 1},  // corner down, √2 deep
      {Box({0, 1.3f, 0}, {1, 1, 1}, 0, 0.78539816f), 0},
  };
  for (const auto &c : aCases) EXPECT_EQ(mthClassifyBoxToPlane(plY, c.box), c.iExpected) << c.box.Centre().y;
  // Offset planes: y = 2 passes behind the centre at y = 3.
  EXPECT_EQ(mthClassifyBoxToPlane({0, 1, 0, -2}, Box({0, 3, 0}, {1, 1, 1})), 0);
}

TEST(GeometryBox, PointInOrientedBox) {
  const OrientedBox3f box = Box({10, 0, 0}, {2, 1, 1}, 1.57079633f);  // long axis along −Z
  const struct {
    Vector3f p;
    // The margin of 0.5 widens every half size. Along Z the limit goes from 2 to 2.5, which lets z
    // = -2.2 in; along X it is only 1.5, so x = 12, two units from the centre, stays out.
    BOOL bIn, bInWithMargin;
  } aCases[] = {
      {{10, 0, -1.9f}, TRUE, TRUE},
      {{10, 0, -2.2f}, FALSE, TRUE},
      {{12, 0, 0}, FALSE, FALSE},
      {{10.5f, 0.5f, 1}, TRUE, TRUE},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(mthIsPointInOrientedBox(box, c.p), c.bIn) << c.p.x << ", " << c.p.z;
    EXPECT_EQ(mthIsPointInOrientedBoxEx(box, c.p, 0.5f), c.bInWithMargin) << c.p.x << ", " << c.p.z;
  }
}

TEST(GeometryBox, OrientedBoxesOverlapAndContainment) {
  const OrientedBox3f a = Box({0, 0, 0}, {1, 1, 1});
  const struct {
    OrientedBox3f b;
    // bInside asks whether b lies within a, not the reverse. In the last row the banked box's
    // lowest edge is at 2.5 - 1.414 = 1.086, a gap of 0.086 above a and so within the margin of
    // 0.1.
    BOOL bMayOverlap, bInside;
  } aCases[] = {
      {Box({0.5f, 0, 0}, {1, 1, 1}), TRUE, FALSE},  // overlapping, sticking out
      {Box({0, 0, 0}, {5, 5, 5}), TRUE, FALSE},     // a inside b
      {Box({0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}), TRUE, TRUE},
      {Box({3.5f, 0, 0}, {1, 1, 1}), FALSE, FALSE},
      {Box({2.05f, 0, 0}, {1, 1, 1}), TRUE, FALSE},  // apart by less than the margin
      {Box({0, 2.5f, 0}, {1, 1, 1}, 0.0f, 0.78539816f), TRUE, FALSE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.b.Centre().x << ", " << c.b.Centre().y);
    EXPECT_EQ(mthOrientedBoxesMayOverlap(a, c.b, 0.1f), c.bMayOverlap);
    EXPECT_EQ(mthIsOrientedBoxInside(a, c.b, 0.1f), c.bInside);
  }
}
