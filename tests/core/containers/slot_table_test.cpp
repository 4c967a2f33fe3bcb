#include "core/containers/slot_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<INDEX> Contents(const CSlotTable<INDEX> &st) {
  std::vector<INDEX> ai;
  for (INDEX i = 0; i < st.Count(); i++) ai.push_back(st[i]);
  return ai;
}
}  // namespace

// Records keep their slot; a released slot is taken before the table grows,
// the last released first.
TEST(SlotTable, ReusesTheLastReleasedSlotBeforeGrowing) {
  CSlotTable<INDEX> st;
  for (INDEX i = 0; i < 4; i++) EXPECT_EQ(st.Add(10 + i), i);
  st.Remove(1, -1);
  st.Remove(3, -1);
  EXPECT_EQ(Contents(st), (std::vector<INDEX>{10, -1, 12, -1}));
  EXPECT_EQ(st.CountFree(), 2);
  EXPECT_EQ(st.Add(20), 3);
  EXPECT_EQ(st.Add(21), 1);
  EXPECT_EQ(st.Add(22), 4);
  EXPECT_EQ(Contents(st), (std::vector<INDEX>{10, 21, 12, 20, 22}));
  EXPECT_EQ(st.CountFree(), 0);
  st.Clear();
  EXPECT_EQ(st.Count(), 0);
  EXPECT_EQ(st.Add(5), 0);
}

// A slot freed without being emptied comes back as it was left (what a
// handle's generation lives on); a new slot starts as asked.
TEST(SlotTable, TakenSlotKeepsWhatItsReleaseLeft) {
  CSlotTable<INDEX> st;
  EXPECT_EQ(st.TakeSlot(0), 0);
  EXPECT_EQ(st.TakeSlot(7), 1);
  st[1] = 8;
  st.FreeSlot(1);
  EXPECT_EQ(st.TakeSlot(0), 1);
  EXPECT_EQ(st[1], 8);
  EXPECT_EQ(Contents(st), (std::vector<INDEX>{0, 8}));
}
