#include "core/profiler/profiler.h"

#include "core/log/console.h"
#include "tests/core/profiler/test_clock.h"
#include "tests/support/code_guard_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/fresh_process.h"

using namespace ProfilerTest;

namespace {

const char strA[] = "A";
const char strB[] = "B";
const char strC[] = "C";

std::vector<const CProfileNode *> Children(const CProfileNode *ppn) {
  std::vector<const CProfileNode *> v;
  for (const CProfileNode *ppnChild = ppn->pn_ppnFirstChild; ppnChild != nullptr;
       ppnChild = ppnChild->pn_ppnNextSibling) {
    v.push_back(ppnChild);
  }
  return v;
}

void Begin(const char *strName, UQUAD ullStamp, FLOAT fAmount = 0.0f) {
  Clock().tc_ullStamp = ullStamp;
  prfBeginScope(strName, fAmount);
}

void End(UQUAD ullStamp) {
  Clock().tc_ullStamp = ullStamp;
  prfEndScope();
}

std::string LastLine(ULONG &ulType) {
  CString str;
  conGetHistoryLine(0, ulType, str);
  return str.Text();
}

class ProfilerScopes : public ProfilerFixture {};
class ProfilerFPS : public ProfilerFixture {};

}  // namespace

TEST_F(ProfilerScopes, NestIntoTreeWithCountsTicksAndAmounts) {
  // The profile tree as this test alone grows it.
  ExpectInFreshProcess([&] {
    CProfileNode *ppnRoot = prfGetRootNode();
    EXPECT_STREQ(ppnRoot->pn_strName, "Root");
    EXPECT_EQ(prfGetCurrentNode(), ppnRoot);

    Begin(strA, 100, 2.0f);
    Begin(strB, 110);
    End(115);
    Begin(strB, 120, 0.5f);
    End(130);
    End(150);
    Begin(strC, 200);
    End(201);
    EXPECT_EQ(prfGetCurrentNode(), ppnRoot);

    // The newest child comes first.
    const auto vRoot = Children(ppnRoot);
    ASSERT_EQ(vRoot.size(), 2u);
    EXPECT_EQ(vRoot[0]->pn_strName, strC);
    EXPECT_EQ(vRoot[1]->pn_strName, strA);
    const CProfileNode *ppnA = vRoot[1];
    EXPECT_EQ(ppnA->pn_ctCount, 1);
    EXPECT_EQ(ppnA->pn_ullTicks, 50u);
    EXPECT_EQ(ppnA->pn_fAmount, 2.0f);
    EXPECT_EQ(ppnA->pn_ctOpen, 0);
    EXPECT_EQ(ppnA->pn_ppnParent, ppnRoot);
    const auto vA = Children(ppnA);
    ASSERT_EQ(vA.size(), 1u);
    EXPECT_EQ(vA[0]->pn_ctCount, 2);
    EXPECT_EQ(vA[0]->pn_ullTicks, 15u);
    EXPECT_EQ(vA[0]->pn_fAmount, 0.5f);
    EXPECT_EQ(vRoot[0]->pn_ullTicks, 1u);
  });
}

TEST_F(ProfilerScopes, NodesAreToldApartByNamePointer) {
  // The profile tree as this test alone grows it.
  ExpectInFreshProcess([&] {
    static const char strOtherA[] = "A";
    Begin(strA, 0);
    End(1);
    Begin(strOtherA, 2);
    End(3);
    CProfileNode *ppnRoot = prfGetRootNode();
    EXPECT_EQ(Children(ppnRoot).size(), 2u);
    EXPECT_EQ(ppnRoot->FindOrAddChild(strA), Children(ppnRoot)[1]);
  });
}

TEST_F(ProfilerScopes, ReopeningTheCurrentScopeStaysOnItsNode) {
  // The profile tree as this test alone grows it.
  ExpectInFreshProcess([&] {
    Begin(strA, 10);
    Begin(strA, 20);
    CProfileNode *ppnA = prfGetCurrentNode();
    EXPECT_EQ(ppnA->pn_ctOpen, 2);
    EXPECT_EQ(ppnA->pn_ctCount, 2);
    EXPECT_EQ(Children(prfGetRootNode()).size(), 1u);
    EXPECT_TRUE(Children(ppnA).empty());
    End(30);
    EXPECT_EQ(prfGetCurrentNode(), ppnA);
    EXPECT_EQ(ppnA->pn_ctOpen, 1);
    End(40);
    EXPECT_EQ(prfGetCurrentNode(), prfGetRootNode());
    // Timed from the outer open to the outer close.
    EXPECT_EQ(ppnA->pn_ullTicks, 30u);
  });
}

TEST_F(ProfilerScopes, EndingAtTheRootIsGuarded) {
  CCodeGuardCounter cgc;
  prfEndScope();
  CProfileNode *ppnRoot = prfGetRootNode();
  EXPECT_EQ(prfGetCurrentNode(), ppnRoot);
  EXPECT_EQ(ppnRoot->pn_ctOpen, 0);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(ProfilerScopes, Samples) {
  // The profile tree as this test alone grows it.
  ExpectInFreshProcess([&] {
    // Named, from the root: booked on a child, the root stays current.
    prfAddSample(1.5f, strB, 3);
    CProfileNode *ppnRoot = prfGetRootNode();
    EXPECT_EQ(prfGetCurrentNode(), ppnRoot);
    const CProfileNode *ppnB = Children(ppnRoot)[0];
    EXPECT_EQ(ppnB->pn_ctCount, 3);
    EXPECT_EQ(ppnB->pn_fAmount, 1.5f);

    // Without a name: on the current node, count raised by count - 1.
    Begin(strA, 0);
    CProfileNode *ppnA = prfGetCurrentNode();
    prfAddSample(2.0f, nullptr, 4);
    EXPECT_EQ(ppnA->pn_ctCount, 1 + 3);
    EXPECT_EQ(ppnA->pn_fAmount, 2.0f);
    EXPECT_EQ(prfGetCurrentNode(), ppnA);

    // Named like the current node: booked there, and its parent becomes current.
    prfAddSample(1.0f, strA, 2);
    EXPECT_EQ(ppnA->pn_ctCount, 4 + 2);
    EXPECT_EQ(ppnA->pn_fAmount, 3.0f);
    EXPECT_EQ(prfGetCurrentNode(), ppnRoot);
  });
}

TEST_F(ProfilerScopes, ManualSampleClosesOnlyWhileShown) {
  // The profile tree as this test alone grows it.
  ExpectInFreshProcess([&] {
    prf_bShowProfiler = TRUE;
    {
      CProfileSampleManual psm;
      prfBeginScope(strA, 0.0f);
      EXPECT_NE(prfGetCurrentNode(), prfGetRootNode());
    }
    EXPECT_EQ(prfGetCurrentNode(), prfGetRootNode());

    Begin(strA, 0);
    prf_bShowProfiler = FALSE;
    { CProfileSampleManual psm; }
    EXPECT_EQ(prfGetCurrentNode()->pn_strName, strA);
  });
}

TEST_F(ProfilerScopes, DumpNeedsTheProfilerShown) {
  prfDumpProfile();
  ULONG ulType = 0;
  EXPECT_EQ(LastLine(ulType), "prfDumpProfile() doesn't work if prf_bShowProfiler is off\n");
  EXPECT_EQ(ulType, CMT_WARNING);
  EXPECT_FALSE(prfTakeDumpRequest());

  prf_bShowProfiler = TRUE;
  prfDumpProfile();
  EXPECT_TRUE(prfTakeDumpRequest());
  EXPECT_FALSE(prfTakeDumpRequest());
}

TEST_F(ProfilerFPS, CountsFramesPerRefreshInterval) {
  FLOAT fFPS = -1.0f;
  Time tmLast(0);
  INDEX ctFrames = 0;
  // The first update only starts the count.
  prfUpdateFPS(fFPS, tmLast, ctFrames);
  EXPECT_EQ(fFPS, -1.0f);
  EXPECT_EQ(tmLast.value, Clock().tc_tmNow.value);
  EXPECT_EQ(ctFrames, 0);

  struct Step {
    SQUAD llTicks;   // time passed before the update
    FLOAT fFPS;      // after it
    INDEX ctFrames;  // after it
  } const aSteps[] = {
      {256, -1.0f, 1},  // 0.25 s: too early
      {512, -1.0f, 2},  // 0.75 s
      {256, 3.0f, 0},   // 1 s: 3 frames
      {2048, 0.5f, 0},  // 2 s: 1 frame
  };
  for (const Step &s : aSteps) {
    Advance(s.llTicks);
    prfUpdateFPS(fFPS, tmLast, ctFrames);
    EXPECT_EQ(fFPS, s.fFPS) << s.llTicks;
    EXPECT_EQ(ctFrames, s.ctFrames) << s.llTicks;
  }

  // With no interval, no time passed gives no rate.
  prf_tmRefreshInterval = 0.0f;
  prfUpdateFPS(fFPS, tmLast, ctFrames);
  EXPECT_EQ(fFPS, 0.5f);
  EXPECT_EQ(ctFrames, 1);
}
