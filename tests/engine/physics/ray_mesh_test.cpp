#include "engine/physics/ray_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/math/ray_triangle.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/median_split_builder.h"

namespace {
class RayMeshTest : public ::testing::Test {
public:
  std::vector<CModelInstance *> rmt_apmi;
  void SetUp() override { RegisterPhysicsTestTypes(); }
  void TearDown() override {
    for (CModelInstance *pmi : rmt_apmi) mdlDeleteModelInstance(pmi);
    cld_bUseCollisionMeshTree = TRUE;
    cldResetRayQuery();
  }
  CModelInstance *Model(const std::vector<Vector3f> &av, const std::vector<ULONG> &aul, INDEX ctLeaf = 8) {
    CCollisionMesh *pcm = tstNewCollisionMesh();
    tstBuildCollisionMesh(*pcm, av, aul, FALSE, ctLeaf);
    CModelInstance *pmi = tstNewModelWithCollisionMesh(pcm);
    rmt_apmi.push_back(pmi);
    return pmi;
  }
  static CCollisionMesh *MeshOf(CModelInstance *pmi) {
    CRenderMesh *prm = nullptr;
    return mdlGetInstanceCollisionMesh(pmi, &prm);
  }
  // The distance of the nearest accepted hit, or -1.
  static FLOAT Cast(CModelInstance *pmi, const Matrix34f &m, const Ray3f &ray, FLOAT fThickness = 0.0f,
                    FLOAT fMax = 3e38f) {
    cldResetRayQuery();
    cldSetRay(ray);
    cldSetRayMaxDistance(fMax);
    if (!cldCheckSweptRayOnModelMesh(pmi, m, fThickness)) return -1.0f;
    return cldGetRayHitDistance();
  }
};

// One triangle in the plane z = 0 facing +z, over x 1..2, y 0..1.
const std::vector<Vector3f> g_avFacingUp = {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
const std::vector<ULONG> g_aulOne = {0, 1, 2};
const Ray3f RAY_DOWN = {{1.25f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f}};
}  // namespace

TEST_F(RayMeshTest, OnlyFrontFacesAreHitAtPositiveDistances) {
  CModelInstance *pmi = Model(g_avFacingUp, g_aulOne);
  CCollisionMesh *pcm = MeshOf(pmi);
  pcm->cm_acmsSurfaces[0].cms_bDoubleSided = TRUE;
  // clang-format off
  const struct { const char *strCase; Ray3f ray; FLOAT fExpected; } aCases[] = {
    {"from the front", RAY_DOWN, 5.0f},
    {"from behind, double-sided or not", {{1.25f, 0.25f, -5.0f}, {0.0f, 0.0f, 1.0f}}, -1.0f},
    {"starting on the plane", {{1.25f, 0.25f, 0.0f}, {0.0f, 0.0f, -1.0f}}, -1.0f},
    {"beside it", {{2.5f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f}}, -1.0f},
  };
  // clang-format on
  for (const auto &c : aCases) EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, c.ray), c.fExpected) << c.strCase;
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN, 0.0f, 5.0f), -1.0f);  // not at the limit itself
}

TEST_F(RayMeshTest, StretchMirrorsAndScalesInWorldDistances) {
  CModelInstance *pmi = Model(g_avFacingUp, g_aulOne);
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, {0.0f, 0.0f, 1.0f});
  pmi->mi_vStretch = {-1.0f, 1.0f, 1.0f};
  EXPECT_EQ(Cast(pmi, m, RAY_DOWN), -1.0f);
  EXPECT_EQ(Cast(pmi, m, {{-1.25f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f}}), 4.0f);
  const Vector3f vNormal = cldGetRayHitNormal();
  EXPECT_EQ(vNormal, (Vector3f{0.0f, 0.0f, 1.0f}));
  pmi->mi_vStretch = {2.0f, 2.0f, 3.0f};
  EXPECT_EQ(Cast(pmi, m, {{2.5f, 0.5f, 5.0f}, {0.0f, 0.0f, -1.0f}}), 4.0f);
  // A turned placement turns the normal.
  pmi->mi_vStretch = {1.0f, 1.0f, 1.0f};
  Matrix34f mTurned = {{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0}};  // z becomes y
  EXPECT_EQ(Cast(pmi, mTurned, {{1.25f, 5.0f, -0.25f}, {0.0f, -1.0f, 0.0f}}), 5.0f);
  EXPECT_NEAR(cldGetRayHitNormal().y, 1.0f, 1e-6f);
}

TEST_F(RayMeshTest, ARayAlongASplitWalksOnlyItsOwnSide) {
  // Two triangles side by side in x; the tree lists the one at x 1..2 in the
  // child above the split at x = 2.5, where no ray below the split looks.
  std::vector<Vector3f> av = g_avFacingUp;
  for (const Vector3f &v : g_avFacingUp) av.push_back({v.x + 2.0f, v.y, v.z});
  CModelInstance *pmi = Model(av, {0, 1, 2, 3, 4, 5});
  CCollisionMesh *pcm = MeshOf(pmi);
  pcm->cm_aNodes.Clear();
  pcm->cm_aNodes.New(3);
  pcm->cm_aNodes[0].mnd_uwSplitOffset = tstSplitWord(0, 0.5f);
  pcm->cm_aNodes[0].mnd_uwFrontNodeIndex = 1;
  pcm->cm_aNodes[1] = {UWORD(CM_AXIS_LEAF << 14), 0, 1, 0};
  pcm->cm_aNodes[2] = {UWORD(CM_AXIS_LEAF << 14), 0, 1, 1};
  pcm->cm_aiTriangles[0] = 1;
  pcm->cm_aiTriangles[1] = 0;
  // Along -z the ray crosses no split: only the lower child.
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN), -1.0f);
  cld_bUseCollisionMeshTree = FALSE;
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN), 5.0f);
}

TEST_F(RayMeshTest, OfTwoHitsAtOneDistanceTheTriangleListedFirstStays) {
  // A flat and a tilted triangle meet along x = 0, where the ray hits both
  // at distance 5; sixteen more beside them, which it misses, make the leaf's
  // list long enough to be cut into groups, the flat one's group before the
  // tilted one's.
  const std::vector<Vector3f> avFlat = {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  const std::vector<Vector3f> avTilted = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
  const FLOAT fHalf = std::sqrt(0.5f);
  // clang-format off
  const struct { const char *strCase; BOOL bFlatFirst; Vector3f vNormal; } aCases[] = {
    {"flat listed first", TRUE, {0.0f, 0.0f, 1.0f}},
    {"tilted listed first", FALSE, {-fHalf, 0.0f, fHalf}},
  };
  // clang-format on
  for (const auto &c : aCases) {
    std::vector<Vector3f> av = c.bFlatFirst ? avFlat : avTilted;
    for (const Vector3f &v : c.bFlatFirst ? avTilted : avFlat) av.push_back(v);
    for (INDEX i = 0; i < 16; i++) {
      const FLOAT x = (i < 8 ? -2.0f : 2.0f) * FLOAT(1 + i % 8);
      for (const Vector3f &v : g_avFacingUp) av.push_back({v.x * 0.5f + x, v.y, v.z});
    }
    std::vector<ULONG> aul;
    for (size_t i = 0; i < av.size(); i++) aul.push_back(ULONG(i));
    CModelInstance *pmi = Model(av, aul, 64);
    EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, {{0.0f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f}}), 5.0f) << c.strCase;
    const Vector3f vNormal = cldGetRayHitNormal();
    for (INDEX i = 0; i < 3; i++) EXPECT_NEAR(vNormal[i], c.vNormal[i], 1e-6f) << c.strCase;
  }
}

TEST_F(RayMeshTest, AMeshWithoutSurfaceIndicesGetsOnePlainSurface) {
  CModelInstance *pmi = Model(g_avFacingUp, g_aulOne);
  CCollisionMesh *pcm = MeshOf(pmi);
  pcm->cm_aubSurfaceIndices.Clear();
  pcm->cm_acmsSurfaces.Clear();
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN), 5.0f);
  ASSERT_EQ(pcm->cm_acmsSurfaces.Count(), 1);
  EXPECT_FALSE(pcm->cm_acmsSurfaces[0].cms_bDoubleSided);
  ASSERT_EQ(pcm->cm_aubSurfaceIndices.Count(), 1);
  EXPECT_EQ(pcm->cm_aubSurfaceIndices[0], 0);
}

TEST_F(RayMeshTest, PositionsReplacedAfterAQueryAreTheNextQuerysPositions) {
  CModelInstance *pmi = Model(g_avFacingUp, g_aulOne);
  CCollisionMesh *pcm = MeshOf(pmi);
  pcm->cm_boxMesh = {-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f};
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN), 5.0f);
  // The triangle moves 4 along x, to where nothing was before.
  CStaticArray<Vector3f> av;
  av.New(3);
  for (INDEX i = 0; i < 3; i++) av[i] = g_avFacingUp[i] + Vector3f{4.0f, 0.0f, 0.0f};
  pcm->cm_avPositions = std::move(av);
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, {{5.25f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f}}), 5.0f);
  EXPECT_EQ(Cast(pmi, MTH_IDENTITY34, RAY_DOWN), -1.0f);
}

namespace {
// Random triangles, random rays: the tree walk finds what testing every
// triangle finds; the count of rays that hit.
INDEX CompareWithEveryTriangle(CModelInstance *(*pfModel)(void *, const std::vector<Vector3f> &,
                                                          const std::vector<ULONG> &),
                               void *pvFixture, FLOAT fRadius, INDEX ctRays) {
  std::mt19937 rng(87);
  std::uniform_real_distribution<FLOAT> fPos(-50.0f, 50.0f), fSize(-0.5f, 0.5f), fUnit(-1.0f, 1.0f);
  const INDEX ctTriangles = 20000;
  std::vector<Vector3f> av;
  std::vector<ULONG> aul;
  for (INDEX t = 0; t < ctTriangles; t++) {
    const Vector3f c = {fPos(rng), fPos(rng) * 0.2f, fPos(rng)};
    for (INDEX k = 0; k < 3; k++) {
      av.push_back(c + Vector3f{fSize(rng), fSize(rng), fSize(rng)});
      aul.push_back(ULONG(av.size() - 1));
    }
  }
  CModelInstance *pmi = pfModel(pvFixture, av, aul);
  // Every triangle is filed under each 4 x 4 column (in x and z) its box
  // meets, so a ray's segment is tested against all triangles it can meet.
  const FLOAT fCell = 4.0f, fOrigin = -56.0f;
  const INDEX ctCells = 28;
  std::vector<Box3f> aboxTriangles;
  std::vector<std::vector<INDEX>> aaiCells(ctCells * ctCells);
  const auto Cell = [&](FLOAT f) { return std::clamp(INDEX((f - fOrigin) / fCell), 0, ctCells - 1); };
  for (INDEX t = 0; t < ctTriangles; t++) {
    const Vector3f &a = av[3 * t], &b = av[3 * t + 1], &c = av[3 * t + 2];
    const Box3f box = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}),
                       std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
    aboxTriangles.push_back(box);
    for (INDEX ix = Cell(box.x0); ix <= Cell(box.x1); ix++) {
      for (INDEX iz = Cell(box.z0); iz <= Cell(box.z1); iz++) aaiCells[ix * ctCells + iz].push_back(t);
    }
  }
  std::vector<INDEX> aiStamp(ctTriangles, -1);
  const FLOAT fMax = 6.0f;
  INDEX ctHits = 0, ctDisagreements = 0;
  for (INDEX iRay = 0; iRay < ctRays; iRay++) {
    Vector3f d = {fUnit(rng), fUnit(rng), fUnit(rng)};
    d = mthNormalize(d);
    if (mthLength(d) < 0.5f) continue;
    const Ray3f ray = {{fPos(rng), fPos(rng) * 0.2f, fPos(rng)}, d};
    // Every triangle whose box, grown by the radius, meets the ray's segment.
    const Vector3f vEnd = ray.At(fMax);
    const Box3f boxSegment = {std::min(ray.pos.x, vEnd.x) - fRadius, std::min(ray.pos.y, vEnd.y) - fRadius,
                              std::min(ray.pos.z, vEnd.z) - fRadius, std::max(ray.pos.x, vEnd.x) + fRadius,
                              std::max(ray.pos.y, vEnd.y) + fRadius, std::max(ray.pos.z, vEnd.z) + fRadius};
    FLOAT fBest = fMax;
    std::vector<INDEX> aiCandidates;
    for (INDEX ix = Cell(boxSegment.x0); ix <= Cell(boxSegment.x1); ix++) {
      for (INDEX iz = Cell(boxSegment.z0); iz <= Cell(boxSegment.z1); iz++) {
        for (INDEX t : aaiCells[ix * ctCells + iz]) {
          if (aiStamp[t] == iRay) continue;
          aiStamp[t] = iRay;
          aiCandidates.push_back(t);
        }
      }
    }
    for (INDEX t : aiCandidates) {
      const Box3f &box = aboxTriangles[t];
      if (box.x1 < boxSegment.x0 || box.x0 > boxSegment.x1 || box.y1 < boxSegment.y0 || box.y0 > boxSegment.y1 ||
          box.z1 < boxSegment.z0 || box.z0 > boxSegment.z1) {
        continue;
      }
      const Vector3f &p0 = av[3 * t], &p1 = av[3 * t + 1], &p2 = av[3 * t + 2];
      FLOAT f;
      if (fRadius > 0.0f) {
        f = mthIntersectSweptSphereTriangle(ray, p0, p1, p2, mthNormalize(mthCross(p1 - p0, p2 - p0)), fRadius);
      } else {
        f = mthIntersectRayTriangle(ray, p0, p1, p2);
      }
      if (f > 0.0f && f < fBest) fBest = f;
    }
    const FLOAT fFound = RayMeshTest::Cast(pmi, MTH_IDENTITY34, ray, fRadius, fMax);
    // A hit within a hair of the limit is taken or not by the query's tie
    // rule, which no plain nearest-hit search repeats.
    if (std::fabs(fBest - fMax) < 1e-3f && fBest != fMax) continue;
    const FLOAT fExpected = fBest < fMax ? fBest : -1.0f;
    if (fExpected >= 0.0f) ctHits++;
    const BOOL bAgree = (fExpected < 0.0f) == (fFound < 0.0f) && std::fabs(fExpected - fFound) <= 1e-4f;
    if (!bAgree && ctDisagreements++ < 5) {
      ADD_FAILURE() << "ray " << iRay << " radius " << fRadius << ": tree " << fFound << ", every triangle "
                    << fExpected;
    }
  }
  EXPECT_EQ(ctDisagreements, 0);
  return ctHits;
}

CModelInstance *FixtureModel(void *pvFixture, const std::vector<Vector3f> &av, const std::vector<ULONG> &aul) {
  return static_cast<RayMeshTest *>(pvFixture)->Model(av, aul);
}
}  // namespace

TEST_F(RayMeshTest, RandomThinRaysAgreeWithTestingEveryTriangle) {
  EXPECT_GT(CompareWithEveryTriangle(&FixtureModel, this, 0.0f, 60000), 1000);  // the rays do meet triangles
}

TEST_F(RayMeshTest, RandomThickRaysAgreeWithTestingEveryTriangle) {
  EXPECT_GT(CompareWithEveryTriangle(&FixtureModel, this, 0.25f, 40000), 1000);
}
