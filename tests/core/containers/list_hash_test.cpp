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
