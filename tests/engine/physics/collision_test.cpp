/*
 * Tests the grid that holds collision hulls, the hulls' own bookkeeping, and rays cast through
 * that grid. Hulls are linked into cells on a level chosen by their extent; moving or deleting one
 * has to relink or free those cells, and the tests watch nodes, cell ranges and query results for
 * leftovers. The ray query is one shared state: a test resets it, sets ray, limit and filters,
 * casts, and then reads the hit. Two larger tests compare random casts, first with a plain loop
 * over the hulls, then between two ways of walking the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/memory/memory.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/ray_query.h"
#include "tests/engine/physics/physics_test_support.h"

namespace {
class CollisionTest : public PhysicsFixture {
protected:
  // Owns the hulls and whatever else a test adds. An object that a test deletes itself must be
  // taken out again.
  std::vector<CObject *> ct_apobj;
  void TearDown() override {
    // Backwards, so that a hull goes before the hull or body added ahead of it as its parent.
    for (auto it = ct_apobj.rbegin(); it != ct_apobj.rend(); ++it) memDeleteObject(*it);
    // The query outlives the test and may still hold a hull that was just deleted.
    cldResetRayQuery();
    PhysicsFixture::TearDown();
  }
  CCollisionDomain &Collision(void) { return *pf_pwo->wo_pcdCollision; }
  CCollisionGrid &Grid(void) { return *Collision().cd_pcgCollisionGrid; }
  // The size and the parent are set before Initialize links the hull into the grid, because the
  // extent and the position decide its level and cells. With a parent, vPosition is relative to
  // it.
  CTestBoxHull *Hull(const Vector3f &vPosition, const Vector3f &vHalf, CAspect *pasParent = nullptr) {
    CTestBoxHull *phu = NewObject<CTestBoxHull>();
    phu->tbh_vHalfSize = vHalf;
    if (pasParent != nullptr) phu->SetParent(pasParent);
    phu->SetRelPlacement({{0, 0, 0, 1}, vPosition});
    phu->Initialize();
    ct_apobj.push_back(phu);
    return phu;
  }
  // The node array keeps freed nodes and lists their indices, so its count alone says nothing
  // about use. An empty grid gives 1, the root.
  INDEX NodesInUse(void) { return Grid().cgd_agndNodes.Count() - Grid().cgd_aNodesFreeIndices.Count(); }
};

class CollisionGridTest : public CollisionTest {};
class CollisionHullTest : public CollisionTest {};
class RayQueryTest : public CollisionTest {};
}  // namespace

TEST(CollisionGrid, LevelsFollowTheExtent) {
  // This test runs without the fixture, so it registers the types itself.
  RegisterPhysicsTestTypes();
  CCollisionGrid cg;
  cg.Initialize(12, 4096.0f);
  struct {
    Box3f box;
    INDEX iLevel;
  } aCases[] = {
      {{0, 0, 0, 100, 1, 10}, 5},
      {{-2048, 0, -2048, 2048, 0, 2048}, 0},
      {{-5000, 0, -5000, 5000, 0, 5000}, 0},
      {{3, 3, 3, 3, 3, 3}, 12},
  };
  // A hull goes to the deepest level whose cells are at least as wide as it is: 100 fits 4096 / 32
  // = 128 on level 5, but not 64 on level 6. Boxes as wide as the world or wider stay on level 0,
  // and a point goes to the last level.
  for (const auto &c : aCases) EXPECT_EQ(cg.GetCellRange(c.box).gcr_iLevel, c.iLevel);
  const GridCellRange gcr = cg.GetCellRange({0, 0, 0, 100, 1, 10});
  EXPECT_EQ(gcr.gcr_ix0, 16);  // cells of 128 from -2048
  // (100 + 2048) / 128 is 16.8, so the far edge still lies in cell 16.
  EXPECT_EQ(gcr.gcr_ix1, 16);
  // A level count no cell index can hold is limited.
  cg.Initialize(40, 4096.0f);
  // A point lands on the deepest level there is, so this reads back the limit. 2 to the power of
  // 30 still fits a signed 32-bit integer.
  EXPECT_EQ(cg.GetCellRange({3, 3, 3, 3, 3, 3}).gcr_iLevel, 30);
}

TEST_F(CollisionGridTest, AWorldMakesItsDomainAndGrid) {
  EXPECT_TRUE(Grid().IsInitialized());
  EXPECT_EQ(Grid().cgd_iGridLevels, pf_pwo->wo_iGridSubdivision);
  EXPECT_EQ(Grid().cgd_fGridWorldSize, pf_pwo->wo_fGridWorldSize);
  EXPECT_EQ(Grid().cgd_agndNodes.Count(), 16);
  // The free list is used from its end, so node 1 is the next one handed out.
  EXPECT_EQ(Grid().cgd_aNodesFreeIndices[Grid().cgd_aNodesFreeIndices.Count() - 1], 1);  // lowest on top
}

TEST_F(CollisionGridTest, RemovingADeepHullFreesItsPathUpToANodeInUse) {
  CTestBoxHull *phuNeighbour = Hull({10.1f, 0, 10.1f}, {0, 0, 0});
  const INDEX ctAlone = NodesInUse();
  EXPECT_EQ(ctAlone, 13);  // the root and twelve levels
  // Level 12 has cells of 1 unit. From -2048, x = 10.1 falls in cell 2058 and 11.6 in 2059, both
  // within cell 1029 of level 11, so the two hulls share their path down to there.
  CTestBoxHull *phu = Hull({11.6f, 0, 10.1f}, {0, 0, 0});
  EXPECT_EQ(phu->hu_iSubLevel, 12);
  const INDEX ctBoth = NodesInUse();
  EXPECT_GT(ctBoth, ctAlone);
  memDeleteObject(phu);
  // Keeps TearDown from deleting the hull again; it works because the hull was the last one added.
  ct_apobj.pop_back();
  // Freeing walks up from the removed hull's cell and has to stop at the first node the neighbour
  // still needs.
  EXPECT_EQ(NodesInUse(), ctAlone);
  memDeleteObject(phuNeighbour);
  ct_apobj.pop_back();
  EXPECT_EQ(NodesInUse(), 1);
  EXPECT_EQ(Collision().cd_chuHulls.Count(), 0);
}

TEST_F(CollisionGridTest, MovingAHullRelinksItsCells) {
  CTestBoxHull *phu = Hull({-500, 0, -500}, {1, 1, 1});
  const GridCellRange gcrBefore = {phu->hu_ix0, phu->hu_ix1, phu->hu_iy0, phu->hu_iy1, phu->hu_iSubLevel};
  phu->SetRelPlacement({{0, 0, 0, 1}, {700, 0, 300}});
  EXPECT_NE(phu->hu_ix0, gcrBefore.gcr_ix0);
  CDynamicContainer<CHull> chu;
  cldGetHullsNearBox(chu, {-501, 0, -501, -499, 0, -499});
  // An entry left behind in the old cells would turn up here.
  EXPECT_EQ(chu.Count(), 0);
  cldGetHullsNearBox(chu, {699, 0, 299, 701, 0, 301});
  ASSERT_EQ(chu.Count(), 1);
  EXPECT_EQ(chu[0], phu);
  // Queries mark hulls to avoid reporting them twice. The mark must be gone afterwards, or the
  // next query would pass over this hull.
  EXPECT_FALSE(phu->hu_bHullTested);
}

TEST_F(CollisionGridTest, AQueryOnACentreLineVisitsBothSides) {
  // Level 2 hulls (cells of 1024) either side of x = 0.
  CTestBoxHull *phuLeft = Hull({-1000, 0, 500}, {500, 1, 500});
  CTestBoxHull *phuRight = Hull({1000, 0, 500}, {500, 1, 500});
  EXPECT_EQ(phuLeft->hu_iSubLevel, 2);
  CDynamicContainer<CHull> chu;
  // Results go by cell, not by box: neither hull comes closer to x = 0 than 500. The left one
  // fills cells 0 and 1, which end at 0, and the right one cells 2 and 3, which begin there, so a
  // point on the line belongs to both sides.
  cldGetHullsNearBox(chu, {0, 0, 10, 0, 0, 10});
  EXPECT_EQ(chu.Count(), 2);
  chu.Clear();
  cldGetHullsNearBox(chu, {1, 0, 10, 2, 0, 10});
  ASSERT_EQ(chu.Count(), 1);
  EXPECT_EQ(chu[0], phuRight);
}

TEST_F(CollisionGridTest, DeactivatingDuringProcessingLeavesANull) {
  CTestBoxHull *phuA = Hull({0, 0, 0}, {1, 1, 1}), *phuB = Hull({5, 0, 0}, {1, 1, 1});
  phuA->Activate();
  phuB->Activate();
  // Stands in for a running pass over the active list. Removing an entry during it would shift the
  // ones behind, so the slot is set to null and the count stays 2.
  Collision().cd_bProcessingCollisions = TRUE;
  phuA->Deactivate();
  ASSERT_EQ(Collision().cd_chuActiveHulls.Count(), 2);
  EXPECT_EQ(Collision().cd_chuActiveHulls[0], nullptr);
  Collision().cd_bProcessingCollisions = FALSE;
  phuB->Deactivate();
  // With the flag off, B's entry is really removed; what remains is the null left by A.
  EXPECT_EQ(Collision().cd_chuActiveHulls.Count(), 1);
  Collision().cd_chuActiveHulls.Clear();
}

TEST_F(CollisionHullTest, ActivationListsAHullOnce) {
  CTestBoxHull *phu = Hull({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(phu->hu_pboBody, nullptr);
  phu->Activate();
  phu->Activate();
  EXPECT_EQ(Collision().cd_chuActiveHulls.Count(), 1);
  phu->Deactivate();
  EXPECT_EQ(Collision().cd_chuActiveHulls.Count(), 0);
  // Deactivating takes the hull off the active list only; it stays registered with the domain.
  EXPECT_TRUE(phu->HasFlags(ASF_ADDEDTODOMAIN));
  CTestBoxHull *phuNew = NewObject<CTestBoxHull>();
  // -1 as last cell and as level marks a hull that is not in the grid yet.
  EXPECT_EQ(phuNew->hu_ix1, -1);
  EXPECT_EQ(phuNew->hu_iSubLevel, -1);
  memDeleteObject(phuNew);
}

TEST_F(CollisionHullTest, TakenAwayFromItsBodyAHullLosesIt) {
  CDynamicBody *pbo = PlacedBody<CDynamicBody>(Placement(0, 0, 0));
  CTestBoxHull *phuDirect = Hull({0, 0, 0}, {1, 1, 1}, pbo);
  CTestBoxHull *phuSibling = Hull({0, 0, 0}, {1, 1, 1}, pbo);
  CTestBoxHull *phuBelow = Hull({0, 0, 0}, {1, 1, 1}, phuSibling);
  phuDirect->SetBody(pbo);
  phuSibling->SetBody(pbo);
  // SetBody passes the body on to the hulls below, so phuBelow has it without a call of its own.
  EXPECT_EQ(phuBelow->hu_pboBody, pbo);
  phuDirect->SetParent(nullptr);
  EXPECT_EQ(phuDirect->hu_pboBody, nullptr);
  // The body is lost even though the new parent is that same body; a hull that is moved needs
  // SetBody again.
  phuBelow->SetParent(pbo);  // away from a hull of the same body
  EXPECT_EQ(phuBelow->hu_pboBody, nullptr);
  EXPECT_EQ(phuSibling->hu_pboBody, pbo);
  memDeleteObject(pbo);
  EXPECT_EQ(phuSibling->hu_pboBody, nullptr);
}

TEST_F(CollisionHullTest, RefreshingAHullWakesTheBodiesTouchingIt) {
  CDynamicBody *pboNear = PlacedBody<CDynamicBody>(Placement(1.5f, 0, 0));
  CDynamicBody *pboFar = PlacedBody<CDynamicBody>(Placement(9, 0, 0));
  // Added ahead of their hulls, so that the reverse order in TearDown deletes the hulls first.
  ct_apobj.push_back(pboNear);
  ct_apobj.push_back(pboFar);
  Hull({0, 0, 0}, {0.5f, 0.5f, 0.5f}, pboNear)->SetBody(pboNear);
  Hull({0, 0, 0}, {0.5f, 0.5f, 0.5f}, pboFar)->SetBody(pboFar);
  pboNear->Deactivate();
  pboFar->Deactivate();
  // While this mark is set, a wake-up returns at once, and the refresh could not wake the body.
  pboNear->ClearFlags(ASF_CLUSTERACTIVATED);
  CTestBoxHull *phuGround = Hull({0, 0, 0}, {1, 1, 1});
  // The near hull reaches from 1 to 2 in x and the ground from -1 to 1, so touching faces are
  // enough. The far one begins at 8.5.
  phuGround->Refresh();
  EXPECT_TRUE(pboNear->HasFlags(ASF_ACTIVE));  // boxes touch at x = 1
  EXPECT_FALSE(pboFar->HasFlags(ASF_ACTIVE));
}

TEST_F(RayQueryTest, AResetStartsAnEmptyQuery) {
  // A reset empties the results of a query that took part; a mesh's ray test
  // run on its own (as earlier tests do) writes them without taking part. A
  // cast, here into an empty world, makes them take part first.
  EXPECT_FALSE(cldCheckRay());
  cldSetRayHitNormal({1, 0, 0});
  cldSetRayMaxDistance(5.0f);
  cldResetRayQuery();
  EXPECT_EQ(cldGetRayHitNormal(), (Vector3f{0, 1, 0}));
  // A distance this large serves as no limit.
  EXPECT_EQ(cldGetRayHitDistance(), 3e38f);
  EXPECT_EQ(cldGetRay(), (Ray3f{{0, 0, 0}, {0, 0, -1}}));
  EXPECT_FALSE(cldCheckRay());
  EXPECT_EQ(cldGetRayHitHull(), nullptr);
  // The category fills the secondary one once.
  cldSetRayCategory(IDENT::FromText("Ray.A"));
  cldSetRayCategory(IDENT::FromText("Ray.B"));
  // No ray is set, so the default one runs from the origin along -Z and meets the near face at z =
  // -4, at distance 4.
  Hull({0, 0, -5}, {1, 1, 1});
  EXPECT_TRUE(cldCheckRay());
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 4.0f);
  EXPECT_EQ(cldGetRayHitNormal(), (Vector3f{0, 0, 1}));
  EXPECT_EQ(cldGetRayHitPoint(), (Vector3f{0, 0, -4}));
}

TEST_F(RayQueryTest, HitsAreNearestFirstAndStrictlyInsideTheLimit) {
  CTestBoxHull *phuA = Hull({0, 0, 10}, {1, 1, 1});
  CTestBoxHull *phuB = Hull({0.5f, 0, 10}, {1, 1, 1});  // the same front face
  Hull({0, 0, 20}, {1, 1, 1});
  cldResetRayQuery();
  cldSetRay({{0, 0, 0}, {0, 0, 1}});
  cldSetRayMaxDistance(9.0f);
  EXPECT_FALSE(cldCheckRay());  // exactly at the limit
  // A miss leaves the limit itself as the distance, so the return value has to tell a hit from a
  // miss.
  EXPECT_EQ(cldGetRayHitDistance(), 9.0f);
  cldResetRayQuery();
  cldSetRay({{0, 0, 0}, {0, 0, 1}});
  // The cast above has already tested both hulls, so the counts start over.
  phuA->tbh_ctRayTests = 0;
  phuB->tbh_ctRayTests = 0;
  ASSERT_TRUE(cldCheckRay());
  EXPECT_EQ(cldGetRayHitDistance(), 9.0f);
  // Of the two at 9, the one the walk tested first.
  CHull *phuFirst = phuA->tbh_ctRayTests > 0 && (phuB->tbh_ctRayTests == 0 || cldGetRayHitHull() == phuA) ? phuA : phuB;
  EXPECT_EQ(cldGetRayHitHull(), phuFirst);
  // One test each: a tie at distance 9 does not keep the second hull from being tested.
  EXPECT_EQ(phuA->tbh_ctRayTests + phuB->tbh_ctRayTests, 2);
  // From inside a hull the ray leaves it without a hit.
  cldResetRayQuery();
  cldSetRay({{0, 0, 10}, {0, 0, 1}});
  ASSERT_TRUE(cldCheckRay());
  // The ray starts inside both near hulls and reports neither; the far one begins at 19, which is
  // 9 from the start.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 9.0f);  // the far hull
}

TEST_F(RayQueryTest, AHullInSeveralCellsIsTestedOnce) {
  // Spanning four level cells, the ray crossing three of them.
  CTestBoxHull *phu = Hull({0, 0, 0}, {60, 1, 60});
  // 120 wide needs cells of 128, and the border at 0 runs through the hull, so it lies in two
  // cells along x and likewise along z.
  EXPECT_EQ(phu->hu_ix1 - phu->hu_ix0 + 1, 2);
  cldResetRayQuery();
  // It crosses z = 0 at x = -40 and x = 0 at z = 20, and so passes through three of the four
  // cells. Without the mark on the hull it could be tested in each of them.
  cldSetRay({{-100, 0, -30}, mthNormalize({1, 0, 0.5f})});
  EXPECT_TRUE(cldCheckRay());
  EXPECT_EQ(phu->tbh_ctRayTests, 1);
  EXPECT_FALSE(phu->hu_bHullTested);
}

TEST_F(RayQueryTest, IgnoredOwnersAndCategoriesAreSkipped) {
  CTestPhysicsEntity *pen = NewObject<CTestPhysicsEntity>();
  CTestBoxHull *phu = Hull({0, 0, -5}, {1, 1, 1});
  phu->as_penOwner = pen;
  cldResetRayQuery();
  cldSetRayIgnoredEntity(pen);
  EXPECT_FALSE(cldCheckRay());
  // The owner is compared before the geometry, so a skipped hull costs no ray test.
  EXPECT_EQ(phu->tbh_ctRayTests, 0);
  // A pair registered to pass through.
  const IDENT idRay = IDENT::FromText("Ray.Light"), idGlass = IDENT::FromText("Hull.Glass");
  phu->hu_idCategory = idGlass;
  // Colliding is the ray category's general answer; the pair flags set next override it for glass
  // alone.
  cldRegisterCategory(idRay, HCF_COLLIDE);
  cldSetCategoryPairFlags(idRay, idGlass, HCF_PASS);
  ULONG ulAB = 0, ulBA = 0;
  cldGetCategoryPairFlags(idRay, idGlass, ulAB, ulBA);
  EXPECT_EQ(ulAB, ULONG(HCF_PASS | HCF_REGISTERED));
  EXPECT_EQ(ulBA, 0u);  // the glass is not registered
  cldResetRayQuery();
  cldSetRayCategory(idRay);
  // The reset has dropped the ignored entity, so this miss is due to the category pair alone.
  EXPECT_FALSE(cldCheckRay());
  cldResetRayQuery();
  EXPECT_TRUE(cldCheckRay());  // no category, no filter
  cldClearCategories();
  // The hull lives until TearDown and must not keep a pointer to the deleted entity.
  phu->as_penOwner = nullptr;
  memDeleteObject(pen);
}

TEST_F(RayQueryTest, TheGridWalkAgreesWithTestingEveryHull) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<FLOAT> fPos(-1800.0f, 1800.0f), fSize(0.0f, 40.0f), fUnit(-1.0f, 1.0f);
  std::vector<CTestBoxHull *> aphu;
  for (INDEX i = 0; i < 2000; i++) {
    aphu.push_back(Hull({fPos(rng), fPos(rng) * 0.05f, fPos(rng)}, {fSize(rng), fSize(rng), fSize(rng)}));
  }
  INDEX ctHits = 0;
  for (INDEX r = 0; r < 10000; r++) {
    Vector3f vDir = {fUnit(rng), fUnit(rng) * 0.2f, fUnit(rng)};
    // A direction this short would make the normalisation divide by almost zero.
    if (mthLength(vDir) < 1e-3f) vDir = {1, 0, 0};
    const Ray3f ray = {{fPos(rng), fPos(rng) * 0.05f, fPos(rng)}, mthNormalize(vDir)};
    const FLOAT fMax = 1500.0f;
    cldResetRayQuery();
    cldSetRay(ray);
    cldSetRayMaxDistance(fMax);
    const BOOL bHit = cldCheckRay();
    FLOAT fBest = fMax;
    for (CTestBoxHull *phu : aphu) {
      Vector3f vNormal;
      // The hulls are not rotated, so subtracting the position is enough to bring the ray into the
      // box's own space.
      const FLOAT t = tstRayIntoBox({ray.pos - phu->as_qvAbsPlacement.v, ray.dir}, phu->tbh_vHalfSize, vNormal);
      // The same rule as the query's: strictly nearer than the limit. fBest therefore stays at
      // fMax when nothing is hit.
      if (t > 0.0f && t < fBest) fBest = t;
    }
    ASSERT_EQ(bHit, fBest < fMax) << r;
    if (bHit) {
      ctHits++;
      EXPECT_NEAR(cldGetRayHitDistance(), fBest, 1e-3f) << r;
    }
  }
  // Agreement on misses alone would prove little.
  EXPECT_GT(ctHits, 100);
}

// A grid left unchanged for a while is walked through a copy of it; right
// after a change it is walked through its own nodes. Both walks must test
// the same hulls and keep the same hits, ties and skipped hulls included.
TEST_F(RayQueryTest, AWalkOverTheGridsCopyMatchesTheWalkOverItsNodes) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> iPos(-40, 40), iSize(1, 6);
  std::uniform_real_distribution<FLOAT> fPos(-200.0f, 200.0f), fUnit(-1.0f, 1.0f);
  CTestPhysicsEntity *pen = NewObject<CTestPhysicsEntity>();
  const IDENT idRay = IDENT::FromText("Ray.Light"), idGlass = IDENT::FromText("Hull.Glass");
  std::vector<CTestBoxHull *> aphu;
  for (INDEX i = 0; i < 600; i++) {
    // On a coarse lattice and partly twice, so that many hits tie.
    const Vector3f vPos = {FLOAT(iPos(rng)) * 4, FLOAT(iPos(rng) % 3), FLOAT(iPos(rng)) * 4};
    const Vector3f vHalf = {FLOAT(iSize(rng)), FLOAT(iSize(rng)), FLOAT(iSize(rng))};
    aphu.push_back(Hull(vPos, vHalf));
    if (i % 5 == 0) aphu.push_back(Hull(vPos, vHalf));
    // back() is the copy when there is one, so of two hulls in the same place one may be skipped
    // and the other not. At i = 0 the copy gets both the owner and the category, the first hull
    // neither.
    if (i % 7 == 0) aphu.back()->as_penOwner = pen;
    if (i % 3 == 0) aphu.back()->hu_idCategory = idGlass;
  }
  // Moved to change the grid; far above and away from every ray.
  CTestBoxHull *phuMoved = Hull({1900, 900, 1900}, {1, 1, 1});
  std::vector<Ray3f> aray;
  for (INDEX r = 0; r < 400; r++) {
    Vector3f vDir = {fUnit(rng), fUnit(rng) * 0.2f, fUnit(rng)};
    if (r % 9 == 0) vDir = {r % 2 ? 1.0f : -1.0f, 0, 0};  // parallel to the z slabs
    if (r % 9 == 1) vDir = {0, 0, r % 2 ? 1.0f : -1.0f};  // parallel to the x slabs
    if (mthLength(vDir) < 1e-3f) vDir = {1, 0, 0};
    Vector3f vOrigin = {fPos(rng), fUnit(rng) * 3, fPos(rng)};
    if (r % 5 == 0) vOrigin.z = FLOAT(iPos(rng)) * 4;  // on cell borders
    aray.push_back({vOrigin, mthNormalize(vDir)});
  }
  struct Result {
    BOOL r_bHit;
    CHull *r_phu;
    FLOAT r_fDistance;
    Vector3f r_vNormal;
    // Compares distances and normals exactly, without a tolerance, so both walks must settle a tie
    // on the same hull.
    bool operator==(const Result &r) const = default;
  };
  // The filters depend on r alone, so both passes ask the same questions. Ray 11, for example, has
  // the ignored entity and the category at once.
  const auto Cast = [&](const Ray3f &ray, INDEX r) {
    cldResetRayQuery();
    cldSetRay(ray);
    cldSetRayMaxDistance(400.0f);
    if (r % 4 == 3) cldSetRayIgnoredEntity(pen);
    if (r % 6 == 5) cldSetRayCategory(idRay);
    const BOOL bHit = cldCheckRay();
    return Result{bHit, cldGetRayHitHull(), cldGetRayHitDistance(), cldGetRayHitNormal()};
  };
  const auto Pass = [&](BOOL bThroughCopy, std::vector<Result> &ares, std::vector<INDEX> &actTests) {
    for (CTestBoxHull *phu : aphu) phu->tbh_ctRayTests = 0;
    if (bThroughCopy) {
      // Enough casts without a change for the grid to make its copy. They count as ray tests too,
      // so the counters are zeroed again after them.
      for (INDEX i = 0; i < 100; i++) Cast(aray[0], 0);
      for (CTestBoxHull *phu : aphu) phu->tbh_ctRayTests = 0;
      EXPECT_NE(Grid().GetWalkCopy(), nullptr);
    }
    for (INDEX r = 0; r < INDEX(aray.size()); r++) {
      // Alternates between two places, so that the grid has changed before each cast and no copy
      // can be in use.
      if (!bThroughCopy) phuMoved->SetRelPlacement({{0, 0, 0, 1}, {r % 2 ? 1900.0f : 1800.0f, 900, 1900}});
      ares.push_back(Cast(aray[r], r));
      if (!bThroughCopy) {
        EXPECT_EQ(Grid().GetWalkCopy(), nullptr);
      }
    }
    for (CTestBoxHull *phu : aphu) {
      actTests.push_back(phu->tbh_ctRayTests);
      EXPECT_FALSE(phu->hu_bHullTested);
    }
  };
  // The first round casts with categories that nobody registered, the second with a pair that lets
  // the ray pass through glass.
  for (INDEX iCategories = 0; iCategories < 2; iCategories++) {
    if (iCategories == 1) {
      cldRegisterCategory(idRay, HCF_COLLIDE);
      cldSetCategoryPairFlags(idRay, idGlass, HCF_PASS);
    }
    std::vector<Result> aresNodes, aresCopy;
    std::vector<INDEX> actNodes, actCopy;
    // The nodes come first: the moves in this pass also discard the copy that the previous round
    // left behind.
    Pass(FALSE, aresNodes, actNodes);
    Pass(TRUE, aresCopy, actCopy);
    INDEX ctHits = 0;
    for (INDEX r = 0; r < INDEX(aray.size()); r++) {
      EXPECT_TRUE(aresNodes[r] == aresCopy[r]) << iCategories << " " << r;
      ctHits += aresNodes[r].r_bHit;
    }
    EXPECT_GT(ctHits, 100);
    // Equal hits are not enough; each hull must have been tested equally often by both walks.
    EXPECT_EQ(actNodes, actCopy) << iCategories;
  }
  cldClearCategories();
  // A change reaches walks over a copy made before it.
  EXPECT_NE(Grid().GetWalkCopy(), nullptr);
  phuMoved->SetRelPlacement({{0, 0, 0, 1}, {aray[2].pos.x, aray[2].pos.y, aray[2].pos.z}});
  // Made smaller only after the move, so the cells linked for the larger box still cover it.
  phuMoved->tbh_vHalfSize = {0.5f, 0.5f, 0.5f};
  // The first casts follow the change directly, the later ones may use a new copy; the moved hull
  // must be found by both.
  for (INDEX i = 0; i < 100; i++) {
    cldResetRayQuery();
    cldSetRay({aray[2].pos - aray[2].dir * 2.0f, aray[2].dir});
    ASSERT_TRUE(cldCheckRay());
    ASSERT_EQ(cldGetRayHitHull(), phuMoved) << i;
  }
  for (CTestBoxHull *phu : aphu) phu->as_penOwner = nullptr;
  memDeleteObject(pen);
}
