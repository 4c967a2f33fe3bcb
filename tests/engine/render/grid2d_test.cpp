/*
 * Checks a two-dimensional grid of boxes that is kept as a tree of nodes with four children each.
 * A box goes to a level that suits its size, and one link is made for each cell it covers there.
 * Queries walk the tree and use marks to report an entry once, however many of its cells they
 * meet. Nodes, links and entries are addressed by index and recycled through free lists, so
 * several tests look at the exact order of those lists. The last test compares the grid with a
 * plain list of boxes over a long random run.
 */
#include "engine/render/generic_grid_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "tests/engine/render/render_test_support.h"

namespace {
class Grid2DTest : public ::testing::Test {
protected:
  CGenericGrid2D *gg = nullptr;
  void SetUp() override {
    RegisterRenderTestTypes();
    gg = new (mdGetType<CGenericGrid2D>()) CGenericGrid2D;
    // Twelve levels, 0 to 11, over a square from -2048 to 2048. At level 11 a side has 2048 cells
    // of 2 units, so coordinate 0 falls in cell (0 + 2048) / 2 = 1024.
    gg->Initialize(12, 4096.0f);
  }
  void TearDown() override { memDeleteObject(gg); }

  std::vector<INDEX> Find(const Box2f &box) {
    CStaticStackArray<INDEX> ai;
    gg->FindEntries(ai, box);
    std::vector<INDEX> v;
    for (INDEX i = 0; i < ai.Count(); i++) v.push_back(ai[i]);
    return v;
  }
  // Counts the links in use. A released link stays in the array with its entry set to -1.
  INDEX LiveLinks(void) {
    INDEX ct = 0;
    for (INDEX i = 0; i < gg->gg_aglLinks.Count(); i++) ct += gg->gg_aglLinks[i].gl_iEntry != -1;
    return ct;
  }
};

struct LevelCase {
  const char *strName;
  Box2f box;
  // The expected level and the inclusive cell ranges. The cells of the chosen level are larger
  // than the box: side 512 goes to level 2 with cells of 1024, side 300 to level 3 with cells of
  // 512.
  INDEX iLevel, ix0, ix1, iy0, iy1;
};

TEST_F(Grid2DTest, LevelsAndCellsOfBoxes) {
  const LevelCase alc[] = {
      // 1/4096 is exactly 2^-12, which the constant puts one level up.
      {"1x1", {0, 0, 1, 1}, 11, 1024, 1024, 1024, 1024},
      {"512x512", {0, 0, 512, 512}, 2, 2, 2, 2, 2},
      {"300x10", {0, 0, 300, 10}, 3, 4, 4, 4, 4},
      {"zero", {5, 5, 5, 5}, 11, 1026, 1026, 1026, 1026},
      {"oversized", {-5000, -5000, 5000, 5000}, 0, 0, 0, 0, 0},
      {"outside +x", {3000, 0, 3001, 1}, 11, 2047, 2047, 1024, 1024},
      {"outside corner", {-9000, -9000, -8000, -8000}, 11, 0, 0, 0, 0},
      {"NaN", {NAN, NAN, NAN, NAN}, 11, 0, 0, 0, 0},
  };
  for (const LevelCase &lc : alc) {
    SCOPED_TRACE(lc.strName);
    // Boxes of earlier cases stay in the grid, so only the growth in links is compared.
    const INDEX ctLinks = LiveLinks();
    const INDEX i = gg->AddEntry(lc.box);
    const CGridEntry2D &ge = gg->gg_aglEntries[i];
    EXPECT_EQ(ge.ge_iSubLevel, lc.iLevel);
    EXPECT_EQ(ge.ge_ix0, lc.ix0);
    EXPECT_EQ(ge.ge_ix1, lc.ix1);
    EXPECT_EQ(ge.ge_iy0, lc.iy0);
    EXPECT_EQ(ge.ge_iy1, lc.iy1);
    EXPECT_EQ(LiveLinks() - ctLinks, (lc.ix1 - lc.ix0 + 1) * (lc.iy1 - lc.iy0 + 1));
  }
  // The oversized box sits on the root itself.
  EXPECT_NE(gg->gg_agnNodes[0].gn_iFirstLink, -1);
}

TEST_F(Grid2DTest, QueriesFindEntriesOnceAndOutsideTheSquare) {
  const INDEX iOut = gg->AddEntry({3000, 0, 3001, 1});
  // Entry and query are both clamped to the last column, so they meet there although the boxes
  // themselves do not overlap. Callers get candidates, not exact hits.
  EXPECT_EQ(Find({2500, 0, 2600, 1}), std::vector<INDEX>{iOut});
  EXPECT_TRUE(Find({-2500, 0, -2400, 1}).empty());
  // A box across the centre covers 2 x 2 cells and is reported once.
  const INDEX iCross = gg->AddEntry({-1, -1, 1, 1});
  // Zero is a cell border on the levels below the root, so -1 and 1 fall into neighbouring cells
  // on both axes.
  EXPECT_EQ(gg->gg_aglEntries[iCross].ge_ix1 - gg->gg_aglEntries[iCross].ge_ix0, 1);
  EXPECT_EQ(gg->gg_aglEntries[iCross].ge_iy1 - gg->gg_aglEntries[iCross].ge_iy0, 1);
  EXPECT_EQ(Find({-2, -2, 2, 2}), std::vector<INDEX>{iCross});
  // Marks are cleared: a second query reports it again.
  EXPECT_EQ(Find({-2, -2, 2, 2}), std::vector<INDEX>{iCross});
  // A mark left behind would hide its entry from the next query.
  for (INDEX i = 0; i < gg->gg_aubMarks.Count(); i++) EXPECT_EQ(gg->gg_aubMarks[i], 0);
}

TEST_F(Grid2DTest, NeverInitialisedGridFindsNothing) {
  CGenericGrid2D *pgg = new (mdGetType<CGenericGrid2D>()) CGenericGrid2D;
  CStaticStackArray<INDEX> ai;
  ai.Push() = 7;
  EXPECT_EQ(pgg->FindEntries(ai, {-1, -1, 1, 1}), 0);
  // The 7 that was in the array beforehand must survive the query.
  EXPECT_EQ(ai.Count(), 1);
  memDeleteObject(pgg);
}

TEST_F(Grid2DTest, FreedBranchIsReusedLastFreedFirst) {
  // The first block has 16 nodes. The root takes node 0, which leaves 15 free.
  EXPECT_EQ(gg->gg_agnNodes.Count(), 16);
  EXPECT_EQ(gg->gg_aiFreeNodes.Count(), 15);
  EXPECT_EQ(gg->gg_aiFreeNodes[14], 1);  // lowest index on top
  const INDEX i = gg->AddEntry({100, 100, 100, 100});
  // Eleven nodes below the root: 1 .. 11.
  EXPECT_EQ(gg->gg_aiFreeNodes.Count(), 4);
  gg->RemoveEntry(i);
  EXPECT_EQ(gg->gg_aiFreeNodes.Count(), 15);
  for (INDEX iSlot = 0; iSlot < 4; iSlot++) EXPECT_EQ(gg->gg_agnNodes[0].gn_aiChild[iSlot], -1);
  // The deepest node went first, the root's child last: it is on top.
  EXPECT_EQ(gg->gg_aiFreeNodes[14], 1);
  // Four nodes were never taken and lie at positions 0 to 3. The deepest node, 11, was released
  // first and so comes right above them.
  EXPECT_EQ(gg->gg_aiFreeNodes[4], 11);
  EXPECT_EQ(gg->gg_aiFreeEntries[gg->gg_aiFreeEntries.Count() - 1], i);
  const INDEX iAgain = gg->AddEntry({-100, 100, -100, 100});
  EXPECT_EQ(iAgain, i);
  // The new branch starts with node 1 again, this time in another quadrant of the root.
  EXPECT_EQ(gg->gg_agnNodes[0].gn_aiChild[2], 1);
}

TEST_F(Grid2DTest, MovesLinkBeforeTheyUnlink) {
  // The box spans cell coordinates 1024.25 to 1024.75 on both axes, hence a single cell and a
  // single link.
  const INDEX i = gg->AddEntry({0.5f, 0.5f, 1.5f, 1.5f});  // one cell at level 11
  ASSERT_EQ(gg->gg_aglEntries[i].ge_iSubLevel, 11);
  const INDEX iLinkBefore = gg->gg_aiFreeLinks[gg->gg_aiFreeLinks.Count() - 1];
  // Within the same cell: nothing changes.
  const INDEX ctFree = gg->gg_aiFreeLinks.Count();
  gg->MoveEntry(i, {0.6f, 0.6f, 1.6f, 1.6f});
  EXPECT_EQ(gg->gg_aiFreeLinks.Count(), ctFree);
  EXPECT_EQ(gg->gg_aiFreeLinks[ctFree - 1], iLinkBefore);
  // One cell along x: the new link is taken before the old one is freed, so
  // it does not reuse the old link's index.
  const INDEX iOldLink = 0;
  ASSERT_EQ(gg->gg_aglLinks[iOldLink].gl_iEntry, i);
  gg->MoveEntry(i, {2.5f, 0.5f, 3.5f, 1.5f});
  EXPECT_EQ(gg->gg_aglLinks[iOldLink].gl_iEntry, -1);
  EXPECT_EQ(gg->gg_aglLinks[1].gl_iEntry, i);
  EXPECT_EQ(gg->gg_aiFreeLinks[gg->gg_aiFreeLinks.Count() - 1], iOldLink);
  EXPECT_EQ(Find({2.6f, 0.6f, 2.7f, 0.7f}), std::vector<INDEX>{i});
  // Changing level relinks everything.
  gg->MoveEntry(i, {0, 0, 500, 500});
  // A side of 500 fits the 512-unit cells of level 3, and there the box needs only one link.
  EXPECT_EQ(gg->gg_aglEntries[i].ge_iSubLevel, 3);
  EXPECT_EQ(LiveLinks(), 1);
}

// Borders belong to the box, so touching counts as overlap. The comparison below needs this,
// because boxes clamped onto the edge can shrink to a line or a point.
bool Overlaps(const Box2f &a, const Box2f &b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

TEST_F(Grid2DTest, RandomOperationsAgreeWithBruteForce) {
  // Starts over with 8 levels from -500 to 500. The random positions reach beyond that on purpose,
  // so clamping is tested too.
  gg->Initialize(8, 1000.0f);
  // The fixed seed makes a failing run repeatable, and the printed operation number leads back to
  // the same state.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-600.0f, 600.0f);
  std::uniform_real_distribution<float> ext(0.0f, 40.0f);
  std::uniform_int_distribution<int> op(0, 99);
  auto RandomBox = [&](void) {
    const float x = pos(rng), y = pos(rng);
    return Box2f{x, y, x + ext(rng), y + ext(rng)};
  };
  std::vector<std::pair<INDEX, Box2f>> aLive;
  for (int iOp = 0; iOp < 100000; iOp++) {
    const int k = op(rng);
    // Of 100 draws about 40 add, 35 move and 25 remove, so the grid keeps growing. With nothing
    // alive the draw turns into an insertion.
    if (k < 40 || aLive.empty()) {
      const Box2f box = RandomBox();
      aLive.push_back({gg->AddEntry(box), box});
    } else if (k < 75) {
      auto &e = aLive[rng() % aLive.size()];
      e.second = RandomBox();
      gg->MoveEntry(e.first, e.second);
    } else {
      const size_t i = rng() % aLive.size();
      gg->RemoveEntry(aLive[i].first);
      // The last element fills the gap. The order of the list has no meaning here.
      aLive[i] = aLive.back();
      aLive.pop_back();
    }
    // Each check visits the whole list, so it is made only once in 500 operations.
    if (iOp % 500 == 0) {
      const Box2f boxQuery = RandomBox();
      const std::vector<INDEX> aiFound = Find(boxQuery);
      const std::set<INDEX> setFound(aiFound.begin(), aiFound.end());
      // Equal sizes mean that no entry was reported twice.
      ASSERT_EQ(setFound.size(), aiFound.size());
      std::set<INDEX> setLive;
      for (const auto &e : aLive) setLive.insert(e.first);
      for (INDEX i : aiFound) ASSERT_TRUE(setLive.count(i));
      for (const auto &e : aLive) {
        // Clamped onto the border, boxes outside the square still meet there.
        Box2f a = e.second, b = boxQuery;
        auto Clamp = [](Box2f &bx) {
          bx = {std::clamp(bx.x0, -500.0f, 500.0f), std::clamp(bx.y0, -500.0f, 500.0f),
                std::clamp(bx.x1, -500.0f, 500.0f), std::clamp(bx.y1, -500.0f, 500.0f)};
        };
        Clamp(a);
        Clamp(b);
        // Checked in one direction only: an overlapping box must be found, but the grid may also
        // report boxes that merely share a cell with the query.
        if (Overlaps(a, b)) {
          ASSERT_TRUE(setFound.count(e.first)) << iOp;
        }
      }
    }
  }
  for (const auto &e : aLive) gg->RemoveEntry(e.first);
  // Once everything is removed, no link may stay in use and no branch may hang below the root.
  EXPECT_EQ(LiveLinks(), 0);
  for (INDEX iSlot = 0; iSlot < 4; iSlot++) EXPECT_EQ(gg->gg_agnNodes[0].gn_aiChild[iSlot], -1);
}
}  // namespace
