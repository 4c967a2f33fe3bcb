/*
 * Checks primitive descriptions and mass helpers against values worked out by hand: volume, box,
 * smallest half size, normalising, inertia and inverse mass. The last test sends a description
 * through an in-memory meta file and compares what comes back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/files/stream.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "engine/physics/inertia.h"
#include "tests/engine/physics/physics_test_support.h"

namespace {
void ExpectVector(const Vector3f &v, FLOAT x, FLOAT y, FLOAT z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}
}  // namespace

// Sizes are full extents, so a sphere of size 2 has radius 1 and volume 4/3 pi. The capsule's Y is
// the length between its caps: 3 pi plus that sphere, while its box spans only the 3. The cone and
// the ellipsoid expect volume 0 and half size 0.5.
TEST(PrimitiveDesc, VolumeBoxAndSmallestHalfSizeByType) {
  struct {
    CPrimitiveDesc pd;
    FLOAT fVolume;
    Box3f box;
    FLOAT fMinHalf;
  } aCases[] = {
      {{PRT_SPHERE, 2, 2, 2}, 4.1887903f, {-1, -1, -1, 1, 1, 1}, 1.0f},
      {{PRT_BOX, 1, 2, 3}, 6.0f, {-0.5f, -1, -1.5f, 0.5f, 1, 1.5f}, 0.5f},
      {{PRT_CAPSULE, 2, 3, 2}, 3.1415927f * 3 + 4.1887903f, {-1, -1.5f, -1, 1, 1.5f, 1}, 1.0f},
      {{PRT_CYLINDER, 2, 4, 9}, 3.1415927f * 4, {-1, -2, -1, 1, 2, 1}, 1.0f},
      {{PRT_CONE, 7, 3, 1}, 0.0f, {-3.5f, -1.5f, -3.5f, 3.5f, 1.5f, 3.5f}, 0.5f},
      // Before it is normalised an ellipsoid is boxed like a box.
      {{PRT_ELLIPSOID, 2, 4, 6}, 0.0f, {-1, -2, -3, 1, 2, 3}, 0.5f},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.pd.pd_prtType);
    EXPECT_FLOAT_EQ(c.pd.GetVolume(), c.fVolume);
    EXPECT_EQ(c.pd.GetBox(), c.box);
    EXPECT_FLOAT_EQ(c.pd.GetMinHalfSize(), c.fMinHalf);
  }
}

// The capsule's Y of 0.5 rises to its X of 1 and its Z becomes 1. The ellipsoid turns into a
// sphere of diameter 1, whatever its sizes were.
TEST(PrimitiveDesc, NormalisingFollowsTheType) {
  CPrimitiveDesc pdCapsule = {PRT_CAPSULE, 1, 0.5f, 7};
  pdCapsule.Normalize();
  EXPECT_EQ(pdCapsule.pd_fSizeY, 1.0f);
  EXPECT_EQ(pdCapsule.pd_fSizeZ, 1.0f);
  CPrimitiveDesc pdEllipsoid = {PRT_ELLIPSOID, 2, 4, 6};
  pdEllipsoid.Normalize();
  EXPECT_EQ(pdEllipsoid.pd_prtType, PRT_SPHERE);
  EXPECT_EQ(pdEllipsoid.GetBox(), (Box3f{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}));
}

// Box, mass 12: 12/12 * (4 + 9) = 13 about x. Cylinder, mass 2, radius 1, height 3 along y: 2 * 1
// / 2 = 1 about y, 2 * (3 + 9) / 12 = 2 across. Sphere: 2/5 * 5 * 4 = 8.
TEST(PrimitiveInertia, TheThreeFormulas) {
  ExpectVector(phyGetBoxInertia(12, 1, 2, 3), 13, 10, 5);
  ExpectVector(phyGetCylinderInertia(2, 1, 3), 2, 1, 2);
  ExpectVector(phyGetSphereInertia(5, 2), 8, 8, 8);
}

TEST(PrimitiveInertia, UnusableMassesHaveNoInverse) {
  // The last value is positive, but its reciprocal overflows a FLOAT, so it counts as unusable as
  // well.
  const FLOAT afBad[] = {0.0f, -1.0f, std::numeric_limits<FLOAT>::infinity(), std::numeric_limits<FLOAT>::quiet_NaN(),
                         1e-45f};
  for (FLOAT f : afBad) EXPECT_EQ(phyInverseOf(f), 0.0f) << f;
  EXPECT_FLOAT_EQ(phyInverseOf(4.0f), 0.25f);
}

TEST(PrimitiveDesc, ReadsBackWhatWasWrittenAtItsVersion) {
  // No fixture here, so the types are registered by hand before mdGetType is used.
  RegisterPhysicsTestTypes();
  EXPECT_EQ(mdGetType<CPrimitiveDesc>()->dt_slVersion, 3);
  CPrimitiveDesc pd = {PRT_CYLINDER, 0.5f, 2.5f, 0.5f};
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CPrimitiveDesc>(), &pd));
  // Writing leaves the position at the end; reading has to start from the beginning.
  strm.SetPos(0);
  const CMetaPointer mp = mdReadMetaFile(strm);
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CPrimitiveDesc>());
  const CPrimitiveDesc *ppd = static_cast<const CPrimitiveDesc *>(mp.mp_pvObject);
  EXPECT_EQ(ppd->pd_prtType, PRT_CYLINDER);
  EXPECT_EQ(ppd->pd_fSizeX, 0.5f);
  EXPECT_EQ(ppd->pd_fSizeY, 2.5f);
  // The reader made a new object that belongs to the test, deleted by its type because the pointer
  // is untyped.
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}
