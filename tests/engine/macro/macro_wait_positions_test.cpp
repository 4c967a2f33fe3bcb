/*
 * Runs the same pseudo-random inserts, sets and erasures on CWaitPositions and on a standard map
 * and compares them. The seed is fixed, so each run repeats the same steps.
 */
#include "engine/macro/macro_wait_positions.h"

#include <gtest/gtest.h>

#include <unordered_map>

TEST(MacroWaitPositions, AgreesWithAMapThroughInsertsSetsAndErasures) {
  // IDs from narrow and wide ranges, so that runs of neighbours form, wrap
  // around the end of the table and lose entries from their middle.
  struct Case {
    ULONG ulRange;
    ULONG ulBase;
  } const acases[] = {{40, 1}, {5000, 0}, {64, 0xFFFFFFE0u}};
  for (const Case &c : acases) {
    SCOPED_TRACE(c.ulRange);
    CWaitPositions wp;
    std::unordered_map<ULONG, INDEX> mapModel;
    ULONG ulSeed = 12345;
    for (INDEX iStep = 0; iStep < 20000; iStep++) {
      ulSeed = ulSeed * 1664525u + 1013904223u;
      const ULONG ulID = c.ulBase + (ulSeed >> 8) % c.ulRange;
      const INDEX iPosition = INDEX(ulSeed >> 20);
      switch ((ulSeed >> 4) % 4) {
        // Like emplace, Insert keeps an existing position and returns whether the ID was new; Set
        // overwrites.
        case 0: EXPECT_EQ(wp.Insert(ulID, iPosition), mapModel.emplace(ulID, iPosition).second); break;
        case 1:
          wp.Set(ulID, iPosition);
          mapModel[ulID] = iPosition;
          break;
        // Two of the four values erase, often an ID that is not there.
        default:
          wp.Erase(ulID);
          mapModel.erase(ulID);
          break;
      }
      ASSERT_EQ(wp.Count(), INDEX(mapModel.size())) << "step " << iStep;
      if (iStep % 1000 != 999) continue;
      for (ULONG ul = 0; ul < c.ulRange; ul++) {
        const auto it = mapModel.find(c.ulBase + ul);
        // An absent ID gives -1.
        ASSERT_EQ(wp.Find(c.ulBase + ul), it != mapModel.end() ? it->second : -1) << "step " << iStep;
      }
      if (iStep % 7000 == 6999) {
        wp.Clear();
        mapModel.clear();
      }
    }
  }
}
