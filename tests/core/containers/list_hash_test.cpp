#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/containers/index_hash_table.h"
#include "core/containers/list.h"

namespace {
struct Item {
  char chName;
  CListNode it_lnNode;
};
Item *ItemOf(CListNode *pln) {
  return reinterpret_cast<Item *>(reinterpret_cast<char *>(pln) - offsetof(Item, it_lnNode));
}
std::vector<char> Names(CListHead &lh) {
  std::vector<char> ach;
  for (CListNode *pln = lh.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    ach.push_back(ItemOf(pln)->chName);
  }
  return ach;
}
}  // namespace

TEST(ContainersList, LinkIterateUnlink) {
  CListHead lh;
  EXPECT_TRUE(lh.IsEmpty());
  EXPECT_EQ(lh.Count(), 0);
  Item a{'a', {}}, b{'b', {}}, c{'c', {}};
  lh.AddTail(a.it_lnNode);
  lh.AddHead(b.it_lnNode);
  lh.AddTail(c.it_lnNode);
  EXPECT_EQ(Names(lh), (std::vector<char>{'b', 'a', 'c'}));
  EXPECT_EQ(lh.Count(), 3);
  a.it_lnNode.Unlink();
  EXPECT_FALSE(a.it_lnNode.IsLinked());
  EXPECT_EQ(a.it_lnNode.ln_pNext, nullptr);
  EXPECT_EQ(Names(lh), (std::vector<char>{'b', 'c'}));
  a.it_lnNode.UnlinkIfLinked();
  lh.RemoveAll();
  EXPECT_TRUE(lh.IsEmpty());
  EXPECT_FALSE(b.it_lnNode.IsLinked());
  EXPECT_FALSE(c.it_lnNode.IsLinked());
}

TEST(ContainersIndexHash, InsertFindMoveToFrontRemove) {
  CIndexHashTable iht;
  iht.Init(5, 2, 1);
  EXPECT_EQ(iht.iht_aihnNodes.Count(), 5);
  EXPECT_EQ(iht.iht_aihnNodes.ssa_saStorage.Count(), 10);
  // Values 10, 11, 12 share bucket 2 (hashes 2, 7, 12); the newest is in the head.
  iht.Insert(10, 2);
  iht.Insert(11, 7);
  iht.Insert(12, 12);
  EXPECT_EQ(iht.Count(), 3);
  EXPECT_EQ(iht.iht_aihnNodes[2].ihn_iValue, 12);
  EXPECT_EQ(iht.Find(2, [](INDEX i) { return i == 10; }), 10);
  EXPECT_EQ(iht.iht_aihnNodes[2].ihn_iValue, 10);
  EXPECT_EQ(iht.Find(2, [](INDEX i) { return i == 11; }), -1);  // hash differs
  EXPECT_EQ(iht.Find(3, [](INDEX) { return true; }), -1);
  // Inner, head and last removals; released nodes are reused.
  EXPECT_TRUE(iht.Remove(11, 7));
  EXPECT_FALSE(iht.Remove(11, 7));
  EXPECT_TRUE(iht.Remove(10, 2));
  EXPECT_EQ(iht.iht_aihnNodes[2].ihn_iValue, 12);
  const INDEX ctNodes = iht.iht_aihnNodes.Count();
  iht.Insert(13, 17);
  EXPECT_EQ(iht.iht_aihnNodes.Count(), ctNodes);
  EXPECT_TRUE(iht.Remove(12, 12));
  EXPECT_TRUE(iht.Remove(13, 17));
  EXPECT_EQ(iht.iht_aihnNodes[2].ihn_iNext, IHT_EMPTY);
  EXPECT_EQ(iht.Count(), 0);
}

TEST(ContainersIndexHash, GrowsByTheGrowthStep) {
  CIndexHashTable iht;
  iht.Init(2, 1, 3);
  for (INDEX i = 0; i < 5; i++) iht.Insert(i, 0);
  EXPECT_EQ(iht.iht_aihnNodes.ssa_saStorage.Count(), 8);
  for (INDEX i = 0; i < 5; i++) EXPECT_EQ(iht.Find(0, [i](INDEX iValue) { return iValue == i; }), i);
}

// A large table grows its nodes and its free nodes by whole steps, about
// half their size at a time, instead of a step at a time: a hundred thousand
// values would otherwise copy the nodes thousands of times.
TEST(ContainersIndexHash, LargeTablesGrowByAboutHalf) {
  CIndexHashTable iht;
  iht.Init(4, 1, 2);  // four heads, room for four, then steps of eight
  INDEX ctNodeGrowths = 0, ctFreeGrowths = 0;
  INDEX ctNodeRoom = iht.iht_aihnNodes.ssa_saStorage.Count();
  for (INDEX i = 0; i < 20000; i++) {
    iht.Insert(i, ULONG(i));
    const INDEX ctRoom = iht.iht_aihnNodes.ssa_saStorage.Count();
    if (ctRoom == ctNodeRoom) continue;
    ctNodeGrowths++;
    ASSERT_EQ((ctRoom - ctNodeRoom) % 8, 0) << "at value " << i;
    ctNodeRoom = ctRoom;
  }
  INDEX ctFreeRoom = iht.iht_aiFreeNodes.ssa_saStorage.Count();
  for (INDEX i = 0; i < 20000; i++) {
    ASSERT_TRUE(iht.Remove(i, ULONG(i)));
    const INDEX ctRoom = iht.iht_aiFreeNodes.ssa_saStorage.Count();
    if (ctRoom == ctFreeRoom) continue;
    ctFreeGrowths++;
    ASSERT_EQ(ctRoom % 8, 0) << "at value " << i;
    ctFreeRoom = ctRoom;
  }
  EXPECT_EQ(iht.Count(), 0);
  EXPECT_LT(ctNodeGrowths, 40);
  EXPECT_LT(ctFreeGrowths, 40);
}

// A table that tracks its values does exactly what one that walks its chains
// does: the same nodes, free nodes and answers after every insertion, lookup
// (which moves the found value to the head) and removal, also of a value
// stored under another hash or not stored at all.
TEST(ContainersIndexHash, TrackedValuesChangeNothingButTheWalk) {
  CIndexHashTable ihtWalked, ihtTracked;
  ihtWalked.Init(7, 2, 1);
  ihtTracked.Init(7, 2, 1);
  ihtTracked.TrackValues();
  std::vector<ULONG> aulHashOf(400, 0);
  std::vector<bool> abStored(400, false);
  ULONG ulSeed = 5;
  auto Next = [&ulSeed](ULONG ulRange) {
    ulSeed = ulSeed * 1664525u + 1013904223u;
    return (ulSeed >> 8) % ulRange;
  };
  for (INDEX iStep = 0; iStep < 4000; iStep++) {
    const INDEX iValue = INDEX(Next(400));
    const ULONG ulOp = Next(4);
    if (!abStored[size_t(iValue)] && ulOp != 3) {
      aulHashOf[size_t(iValue)] = Next(60);
      ihtWalked.Insert(iValue, aulHashOf[size_t(iValue)]);
      ihtTracked.Insert(iValue, aulHashOf[size_t(iValue)]);
      abStored[size_t(iValue)] = true;
    } else if (ulOp == 0) {
      const ULONG ulHash = aulHashOf[size_t(iValue)];
      auto Matches = [iValue](INDEX i) { return i == iValue; };
      ASSERT_EQ(ihtTracked.Find(ulHash, Matches), ihtWalked.Find(ulHash, Matches));
    } else {
      // Now and then under a wrong hash, which may share the bucket.
      const ULONG ulHash = ulOp == 1 ? aulHashOf[size_t(iValue)] + 7 * Next(2) : aulHashOf[size_t(iValue)];
      const BOOL bRemoved = ihtWalked.Remove(iValue, ulHash);
      ASSERT_EQ(ihtTracked.Remove(iValue, ulHash), bRemoved);
      if (bRemoved) abStored[size_t(iValue)] = false;
    }
    ASSERT_EQ(ihtTracked.Count(), ihtWalked.Count());
    ASSERT_EQ(ihtTracked.iht_aihnNodes.Count(), ihtWalked.iht_aihnNodes.Count()) << "step " << iStep;
    for (INDEX i = 0; i < ihtWalked.iht_aihnNodes.Count(); i++) {
      const IndexHashNode &a = ihtWalked.iht_aihnNodes[i], &b = ihtTracked.iht_aihnNodes[i];
      ASSERT_TRUE(a.ihn_iNext == b.ihn_iNext && a.ihn_iValue == b.ihn_iValue && a.ihn_ulHash == b.ihn_ulHash)
          << "step " << iStep << " node " << i;
    }
    ASSERT_EQ(ihtTracked.iht_aiFreeNodes.Count(), ihtWalked.iht_aiFreeNodes.Count());
    for (INDEX i = 0; i < ihtWalked.iht_aiFreeNodes.Count(); i++) {
      ASSERT_EQ(ihtTracked.iht_aiFreeNodes[i], ihtWalked.iht_aiFreeNodes[i]);
    }
  }
}
