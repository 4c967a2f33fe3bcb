/*
 * Checks the array containers and the sort and compare helpers, looking into their storage as well
 * as their results. The fixed array is tested for resizing, copying and the count words in front
 * of its elements, the stack array for its growth and the order of its elements, and the pointer
 * container for removal and search. Several tests read storage counts and raw pointers directly,
 * so a change of growth policy or memory layout shows up here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/containers/dynamic_container.h"
#include "core/containers/sort.h"
#include "core/containers/static_stack_array.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

TEST(ContainersStaticArray, ResizeKeepsTheCommonPrefix) {
  CStaticArray<CString> sa;
  sa.New(5);
  for (INDEX i = 0; i < 5; i++) sa[i] = strFromIndex(i);
  // Drops "3" and "4"; growing back to five must give fresh empty strings in their place, not the
  // old ones.
  sa.Resize(3);
  ASSERT_EQ(sa.Count(), 3);
  EXPECT_STREQ(sa[2], "2");
  sa.Resize(5);
  ASSERT_EQ(sa.Count(), 5);
  EXPECT_STREQ(sa[0], "0");
  EXPECT_STREQ(sa[2], "2");
  EXPECT_TRUE(sa[3].IsEmpty());
  EXPECT_TRUE(sa[4].IsEmpty());
  sa.Resize(0);
  EXPECT_EQ(sa.Count(), 0);
  EXPECT_EQ(sa.sa_pArray, nullptr);
}

TEST(ContainersStaticArray, CountWordsInFrontOfElements) {
  CStaticArray<ULONG> saPlain;
  saPlain.New(3);
  EXPECT_EQ(memArrayWord(saPlain.sa_pArray), MEM_ARRAY_FLAG | 3u);
  // Elements with a destructor keep their own count, the count word further back.
  CStaticArray<CString> saStrings;
  saStrings.New(2);
  EXPECT_EQ(memArrayWord(saStrings.sa_pArray), 2u);
  EXPECT_EQ(memArrayWord(reinterpret_cast<UBYTE *>(saStrings.sa_pArray) - MEM_ARRAY_HEADER), MEM_ARRAY_FLAG | 2u);
  // The elements must stay on a 16-byte boundary even with both count words in front of them.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(saStrings.sa_pArray) % 16, 0u);
}

namespace {
// Objects with a class-level operator new must still be built in place.
class CArrayTestObject : public CObject {
public:
  INDEX ato_iValue = 7;
  CDataType *mdGetDataType(void) const override { return nullptr; }
};
}  // namespace

TEST(ContainersStaticArray, HoldsObjectsWithTheirOwnOperatorNew) {
  CStaticArray<CArrayTestObject> sa;
  sa.New(3);
  ASSERT_EQ(sa.Count(), 3);
  // The 7 comes from the member initializer, so the last element was really constructed and not
  // just allocated.
  EXPECT_EQ(sa[2].ato_iValue, 7);
  EXPECT_EQ(memArrayWord(sa.sa_pArray), 3u);
  sa.Clear();
  EXPECT_EQ(sa.sa_pArray, nullptr);
}

TEST(ContainersStaticArray, CopyFrom) {
  CStaticArray<CString> saSource, saTarget;
  // The target starts with two elements, so that copying an empty array has something to remove.
  saTarget.New(2);
  saTarget.CopyFrom(saSource);
  EXPECT_EQ(saTarget.Count(), 0);
  saSource.New(2);
  saSource[1] = "b";
  saTarget.CopyFrom(saSource);
  ASSERT_EQ(saTarget.Count(), 2);
  EXPECT_STREQ(saTarget[1], "b");
  // Each string needs a buffer of its own, or both arrays would free the same one.
  EXPECT_NE(saTarget[1].str_pchBuffer, saSource[1].str_pchBuffer);
}

TEST(ContainersStackArray, GrowsLinearlyAndRemovesInOrder) {
  CStaticStackArray<INDEX> ssa;
  EXPECT_EQ(ssa.ssa_ctGrowStep, 16);
  for (INDEX i = 0; i < 16; i++) ssa.Push(i);
  EXPECT_EQ(ssa.ssa_saStorage.Count(), 16);
  // Sixteen elements fill the first step exactly; the seventeenth adds another 16 slots.
  ssa.Push(16);
  EXPECT_EQ(ssa.ssa_saStorage.Count(), 32);
  EXPECT_EQ(ssa.Count(), 17);
  ssa.RemoveAt(0);
  EXPECT_EQ(ssa.Count(), 16);
  EXPECT_EQ(ssa[0], 1);
  EXPECT_EQ(ssa[15], 16);
  // Removing closes the gap but keeps the storage; only Clear gives it back.
  EXPECT_EQ(ssa.ssa_saStorage.Count(), 32);
  ssa.Clear();
  EXPECT_EQ(ssa.Count(), 0);
  EXPECT_EQ(ssa.ssa_saStorage.sa_pArray, nullptr);
}

TEST(ContainersStackArray, InsertsADefaultElementKeepingTheOrder) {
  CStaticStackArray<CString> ssa;
  ssa.Push("a");
  ssa.Push("c");
  ssa.InsertAt(1) = "b";
  ssa.InsertAt(0);
  // An index equal to the count appends. The contents go from a, c to a, b, c, then get an empty
  // string in front and d at the end.
  ssa.InsertAt(ssa.Count()) = "d";
  ASSERT_EQ(ssa.Count(), 5);
  EXPECT_TRUE(ssa[0].IsEmpty());
  EXPECT_STREQ(ssa[1], "a");
  EXPECT_STREQ(ssa[2], "b");
  EXPECT_STREQ(ssa[3], "c");
  EXPECT_STREQ(ssa[4], "d");
}

TEST(ContainersStackArray, PushOfOwnElementSurvivesGrowth) {
  CStaticStackArray<CString> ssa;
  // With a step of 1 the second push has to grow, while its argument still refers to an element in
  // the old storage. The element must be copied before that storage goes.
  ssa.SetGrowStep(1);
  ssa.Push("first");
  ssa.Push(ssa[0]);
  ASSERT_EQ(ssa.Count(), 2);
  EXPECT_STREQ(ssa[1], "first");
  ssa.RemoveAt(0);
  EXPECT_STREQ(ssa[0], "first");
}

// Growing by the step while small, then by half the storage: ten thousand
// pushes reallocate a few dozen times instead of hundreds, and a pushed
// element of the array itself survives the growth.
TEST(ContainersStackArray, PushGrowingGrowsByHalfOnceLarge) {
  CStaticStackArray<INDEX> ssa;
  INDEX ctGrowths = 0;
  for (INDEX i = 0; i < 10000; i++) {
    const INDEX ctBefore = ssa.ssa_saStorage.Count();
    ssa.PushGrowing(i);
    if (ssa.ssa_saStorage.Count() != ctBefore) ctGrowths++;
  }
  // Steps of 16 alone would need 625 growths for ten thousand elements.
  EXPECT_LT(ctGrowths, 40);
  EXPECT_EQ(ssa.ssa_ctGrowStep, 16);
  for (INDEX i = 0; i < 10000; i += 999) EXPECT_EQ(ssa[i], i);
  // Small arrays keep the fixed step.
  CStaticStackArray<INDEX> ssaSmall;
  for (INDEX i = 0; i < 17; i++) ssaSmall.PushGrowing(i);
  // Half of 16 is only 8, so the fixed step of 16 wins here.
  EXPECT_EQ(ssaSmall.ssa_saStorage.Count(), 32);

  CStaticStackArray<CString> astr;
  astr.SetGrowStep(2);
  for (INDEX i = 0; i < 8; i++) astr.PushGrowing(CString(i == 0 ? "first" : "next"));
  // The loop below fills whatever room there is, so the push after it is certain to grow while it
  // refers to element 0.
  const INDEX ctFull = astr.ssa_saStorage.Count();
  while (astr.Count() < ctFull) astr.PushGrowing(CString("next"));
  astr.PushGrowing(astr[0]);
  EXPECT_EQ(astr.ssa_saStorage.Count(), ctFull + ctFull / 2);
  EXPECT_STREQ(astr[ctFull], "first");
}

TEST(ContainersDynamicContainer, Removal) {
  int a = 0, b = 0, c = 0;
  struct Case {
    const char *strName;
    BOOL bOrdered;
    int *pRemove;
    std::vector<int *> apAfter;
  };
  const Case aCases[] = {
      {"swap first", FALSE, &a, {&c, &b}},
      {"swap last", FALSE, &c, {&a, &b}},
      {"ordered first", TRUE, &a, {&b, &c}},
  };
  for (const Case &cs : aCases) {
    CDynamicContainer<int> dc;
    // The container holds addresses of local variables, so it must not delete what it is given.
    dc.Add(&a);
    dc.Add(&b);
    dc.Add(&c);
    // Both calls return the count that is left. Remove puts the last pointer into the gap, so a,
    // b, c without a becomes c, b; RemoveOrdered moves the rest down to b, c.
    INDEX ct = cs.bOrdered ? dc.RemoveOrdered(cs.pRemove) : dc.Remove(cs.pRemove);
    ASSERT_EQ(ct, 2) << cs.strName;
    for (INDEX i = 0; i < 2; i++) EXPECT_EQ(dc[i], cs.apAfter[i]) << cs.strName;
  }
}

TEST(ContainersDynamicContainer, RemovingAStrangerChangesNothing) {
  int a = 0, x = 0;
  CDynamicContainer<int> dc;
  dc.Add(&a);
  // Captures what the two failing removals may print, to keep it out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dc.Remove(&x), 1);
  EXPECT_EQ(dc.RemoveOrdered(&x), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dc[0], &a);
}

TEST(ContainersDynamicContainer, FindsTheFirstAndTheLastSlotOfAPointer) {
  int a = 0, b = 0, x = 0;
  CDynamicContainer<int> dc;
  dc.Add(&a);
  dc.Add(&b);
  // The same pointer may be in the container twice, which is what sets Find and FindLast apart.
  dc.Add(&a);
  EXPECT_EQ(dc.Find(&a), 0);
  EXPECT_EQ(dc.FindLast(&a), 2);
  EXPECT_EQ(dc.Find(&b), 1);
  EXPECT_EQ(dc.FindLast(&b), 1);
  EXPECT_EQ(dc.Find(&x), -1);
  EXPECT_EQ(dc.FindLast(&x), -1);
  dc.RemoveSlot(0);  // the last pointer takes the slot
  ASSERT_EQ(dc.Count(), 2);
  EXPECT_EQ(dc[0], &a);
  EXPECT_EQ(dc[1], &b);
}

TEST(ContainersHelpers, SortAndCompare) {
  INDEX ai[] = {3, -1, 2};
  sysSortArray(ai, 3, sizeof(INDEX), [](const void *pvA, const void *pvB) {
    return *static_cast<const INDEX *>(pvA) - *static_cast<const INDEX *>(pvB);
  });
  EXPECT_EQ(ai[0], -1);
  EXPECT_EQ(ai[2], 3);
  // The low 32 bits alone would order these two the other way round, and an unsigned comparison
  // would put -1 above 0 in the next check.
  EXPECT_TRUE(cmpIsGreaterSQUAD(0x100000000LL, 0xFFFFFFFFLL));
  EXPECT_FALSE(cmpIsGreaterSQUAD(-1, 0));
}
