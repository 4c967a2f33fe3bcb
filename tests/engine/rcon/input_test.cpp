// The input line, the command list, history browsing and the wrapper's
// notifications.

#include <set>
#include <string>
#include <vector>

#include "core/files/file_queries.h"
#include "core/meta/types/declare.h"
#include "engine/rcon/input_wrapper.h"
#include "os/os_file.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/scoped_hook.h"

namespace {
// The observer stores what it hears here and not in itself, so a test can read the flags without a
// pointer to the observer. SetUp empties it before each test.
std::vector<ULONG> g_aulFlags;

class CTestInputObserver : public CRCInputObserver {
public:
  MD_DECLARE_TYPE()
  void OnInputChanged(ULONG ulFlags) override { g_aulFlags.push_back(ulFlags); }
};
}  // namespace

namespace {
// Completion candidates with a prefix of their own.
INDEX rctab_iFirst = 0;
INDEX rctab_iSecond = 0;
INDEX rctab_iThird = 0;
}  // namespace

// RegisterRConTestTypes processes this block by the name "RConTest", so the two names must stay
// equal. Without it the fixture could not look up CTestInputObserver with mdGetType, and the three
// completion variables would not be candidates.
MD_DECLARATIONS(RConTest) {
  MD_CLASS(CTestInputObserver, CRCInputObserver, 1)
  MD_END_CLASS()
  MD_VARIABLE(INDEX, rctab_iFirst, MGF_COMPLETION)
  MD_VARIABLE(INDEX, rctab_iSecond, MGF_COMPLETION)
  MD_VARIABLE(INDEX, rctab_iThird, MGF_COMPLETION)
}

namespace {
class RConInput : public ::testing::Test {
protected:
  CRConInputWrapper *ri_prciw = nullptr;
  void SetUp() override {
    // Registration comes first because the allocation of the observer below asks mdGetType for a
    // type that the "RConTest" block declares.
    RegisterRConTestTypes();
    g_aulFlags.clear();
    ri_prciw = new CRConInputWrapper;
    ri_prciw->rciw_crcioObservers.Push(new (mdGetType<CTestInputObserver>()) CTestInputObserver);
  }
  void TearDown() override { delete ri_prciw; }
  // Sends each character through InsertChar, so the text lands at the cursor and the observer is
  // notified along the way. Tests that check flags therefore clear g_aulFlags after typing.
  void Type(const char *str) {
    for (; *str != 0; str++) ri_prciw->InsertChar(*str);
  }
  std::string Text(void) const { return ri_prciw->GetText().Text(); }
};

// Builds the list through Add, so trimming, replacement and the size limit apply here too. Index 0
// is the oldest command.
CRConCommandList ListOf(const std::vector<const char *> &astr) {
  CRConCommandList rccl;
  for (const char *str : astr) rccl.Add(str);
  return rccl;
}
}  // namespace

TEST(RConCommandList, AddTrimsAndReplacesAnEqualCommandIgnoringCase) {
  CRConCommandList rccl = ListOf({"LOOK", "go"});
  // Trimmed, " look " equals "LOOK" when case is ignored. The old entry goes and the new spelling
  // is appended, which moves "go" from index 1 to index 0.
  rccl.Add(" look ");
  ASSERT_EQ(rccl.GetCount(), 2);
  EXPECT_STREQ(rccl.GetAt(0).Text(), "go");
  EXPECT_STREQ(rccl.GetAt(1).Text(), "look");
  // Text that is empty, or blank once trimmed, is not a command and leaves the count at 2.
  rccl.Add("");
  rccl.Add("    ");
  EXPECT_EQ(rccl.GetCount(), 2);
  EXPECT_EQ(rccl.Find("  GO"), 0);
  EXPECT_EQ(rccl.Find("gone"), -1);
}

TEST(RConCommandList, TheHundredAndFirstCommandDropsTheOldest) {
  CRConCommandList rccl;
  // The bound is inclusive: 0 to 100 makes 101 commands, one over the limit of 100, so "cmd0"
  // falls out and every other command moves down by one index.
  for (int i = 0; i <= 100; i++) rccl.Add(("cmd" + std::to_string(i)).c_str());
  EXPECT_EQ(rccl.GetCount(), 100);
  EXPECT_STREQ(rccl.GetAt(0).Text(), "cmd1");
  EXPECT_STREQ(rccl.GetAt(99).Text(), "cmd100");
}

TEST(RConCommandList, GetAtWrapsByTheCount) {
  EXPECT_STREQ(CRConCommandList().GetAt(0).Text(), "");
  const CRConCommandList rccl = ListOf({"a", "b", "c"});
  const struct {
    INDEX i;
    const char *strExpected;
  } acases[] = {{0, "a"}, {2, "c"}, {3, "a"}, {7, "b"}, {-1, ""}, {-3, "a"}};
  for (const auto &c : acases) EXPECT_STREQ(rccl.GetAt(c.i).Text(), c.strExpected) << c.i;
  CRConCommandList rcclRemove = rccl;
  // RemoveAt does not wrap as GetAt does: index 3 would wrap to "a", yet nothing is removed.
  rcclRemove.RemoveAt(3);
  rcclRemove.RemoveAt(-1);
  EXPECT_EQ(rcclRemove.GetCount(), 3);
  rcclRemove.RemoveAt(1);
  EXPECT_STREQ(rcclRemove.GetAt(1).Text(), "c");
}

TEST(RConCommandList, FindPrefixNeverTestsItsStartAndWrapsBothWays) {
  // Ignoring case, "ma" matches only index 0 and index 2; "mb" shares just the first letter.
  // Backward from 0 with wrapping therefore gives 2, and without wrapping -1. A start of -1 or 4
  // lies outside the list, so no entry is skipped: backward from 4 finds 2 without needing to
  // wrap.
  const CRConCommandList rccl = ListOf({"map1", "xyz", "MAP2", "mb"});
  const struct {
    INDEX iStart;
    BOOL bBackward, bWrap;
    INDEX iExpected;
  } acases[] = {
      {-1, TRUE, TRUE, 2}, {2, TRUE, TRUE, 0},  {0, TRUE, TRUE, 2},    {0, TRUE, FALSE, -1}, {-1, FALSE, TRUE, 0},
      {0, FALSE, TRUE, 2}, {2, FALSE, TRUE, 0}, {2, FALSE, FALSE, -1}, {4, TRUE, FALSE, 2},
  };
  for (const auto &c : acases) {
    EXPECT_EQ(rccl.FindPrefix("ma", c.iStart, c.bBackward, c.bWrap), c.iExpected)
        << c.iStart << " " << c.bBackward << " " << c.bWrap;
  }
  // The single match is the start itself, and a wrapped search stops before coming back to it, so
  // both directions give -1.
  const CRConCommandList rcclOne = ListOf({"map"});
  EXPECT_EQ(rcclOne.FindPrefix("ma", 0, TRUE, TRUE), -1);
  EXPECT_EQ(rcclOne.FindPrefix("ma", 0, FALSE, TRUE), -1);
}

namespace {
// Gives an error code at the write and close points and 0 at all others, so the fault is limited
// to those two steps of a save.
SLONG FailWrites(INDEX iPoint) { return iPoint == OFF_WRITE || iPoint == OFF_CLOSE ? 28 : 0; }
}  // namespace

TEST(RConCommandList, SaveWritesLinesAndAFailedSaveLeavesTheOldFileWhole) {
  RegisterRConTestTypes();
  CRootedTree rt;
  const CRConCommandList rccl = ListOf({"first", "second"});
  rccl.Save("History.txt");
  EXPECT_EQ(rt.ReadFile("History.txt"), "first\r\nsecond\r\n");

  CLogMark lm;
  {
    // The inner scope ends the hook before the file is read back, so the check below runs without
    // the fault.
    CScopedHook sh(os_pfFileFault, &FailWrites);
    ListOf({"other"}).Save("History.txt");
  }
  EXPECT_EQ(rt.ReadFile("History.txt"), "first\r\nsecond\r\n");
  // The failed save reports itself in exactly one log line. The ASSERT also protects the access to
  // element 0 that follows.
  ASSERT_EQ(lm.Lines().size(), 1u);
  EXPECT_FALSE(lm.Lines()[0].empty());
}

TEST_F(RConInput, EditsAtTheEdgesChangeNothingAndTheCursorClamps) {
  Type("abc");
  ri_prciw->SetCursor(0);
  g_aulFlags.clear();
  ri_prciw->DeleteChar(-1);
  ri_prciw->SetCursor(3);
  ri_prciw->DeleteChar(0);
  ri_prciw->DeleteChar(5);
  EXPECT_EQ(Text(), "abc");
  // One entry per call: the delete before the start gives 0, the move from 0 to 3 gives
  // ICF_CURSOR, and the two deletes at the end give 0 each. A call that changes nothing still
  // notifies, with no flag set.
  EXPECT_EQ(g_aulFlags, (std::vector<ULONG>{0, ICF_CURSOR, 0, 0}));
  ri_prciw->SetCursor(-5);
  EXPECT_EQ(ri_prciw->GetCursor(), 0);
  ri_prciw->SetCursor(1000);
  EXPECT_EQ(ri_prciw->GetCursor(), 3);
  // With the cursor at 1 in "abc", deleting at -1 removes 'a' and pulls the cursor back to 0.
  // Deleting at 0 then removes 'b' under the cursor, which leaves "c".
  ri_prciw->SetCursor(1);
  ri_prciw->DeleteChar(-1);
  ri_prciw->DeleteChar(0);
  EXPECT_EQ(Text(), "c");
  EXPECT_EQ(ri_prciw->GetCursor(), 0);
  ri_prciw->InsertChar('x');
  EXPECT_EQ(Text(), "xc");
  EXPECT_EQ(ri_prciw->GetCursor(), 1);
}

TEST_F(RConInput, ANonPrintableCharacterIsRefusedWithoutNotice) {
  CCodeGuardCounter cgc;
  Type("a");
  g_aulFlags.clear();
  ri_prciw->InsertChar('\t');
  ri_prciw->InsertChar(char(0xE9));
  EXPECT_EQ(Text(), "a");
  EXPECT_TRUE(g_aulFlags.empty());
  // Both characters are refused and the observer hears of neither, not even with flags of 0, but
  // the two calls together raise exactly one code guard.
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(RConInput, AChangeOfLetterCaseAloneIsNoTextChange) {
  Type("abc");
  g_aulFlags.clear();
  ri_prciw->SetText("ABC");
  ri_prciw->SetText("ABD");
  // "ABC" differs from "abc" only in case and gives 0; "ABD" differs in a letter and gives
  // ICF_TEXT. The cursor stays at 3 in both calls, so ICF_CURSOR is absent until the cursor is set
  // to 0 and a new text moves it.
  EXPECT_EQ(g_aulFlags, (std::vector<ULONG>{0, ICF_TEXT}));
  ri_prciw->SetCursor(0);
  ri_prciw->SetText("xy");
  EXPECT_EQ(g_aulFlags.back(), ULONG(ICF_TEXT | ICF_CURSOR));
}

TEST_F(RConInput, UpWalksTheNewestMatchingCommandsAndWraps) {
  for (const char *str : {"map1", "look", "MAP2", "mb"}) ri_prciw->AddToHistory(str);
  Type("ma");
  // The search keeps the typed prefix "ma" although the line now shows a whole command. If "MAP2"
  // became the prefix, the second step could not reach "map1".
  const char *astrExpected[] = {"MAP2", "map1", "MAP2"};
  for (const char *str : astrExpected) {
    ri_prciw->BrowseHistory(1);
    EXPECT_EQ(Text(), str);
  }
  // The opposite direction goes from "MAP2" at index 2 past "mb" and wraps to "map1" at index 0.
  ri_prciw->BrowseHistory(-1);
  EXPECT_EQ(Text(), "map1");
  // An edit starts a new search from the edited text.
  ri_prciw->SetText("l");
  ri_prciw->BrowseHistory(1);
  EXPECT_EQ(Text(), "look");
  // Nothing matches: the line stays.
  ri_prciw->SetText("zz");
  ri_prciw->BrowseHistory(1);
  EXPECT_EQ(Text(), "zz");
}

TEST_F(RConInput, TabCyclesTheCandidatesOfTheTextItStartedWith) {
  Type("x rctab_");
  std::vector<std::string> astrShown;
  for (int i = 0; i < 4; i++) {
    ri_prciw->AutoComplete(1);
    astrShown.push_back(Text());
    EXPECT_EQ(ri_prciw->GetCursor(), INDEX(Text().size()));
  }
  // The first three results are compared as a set, so the test does not depend on the order in
  // which the candidates come.
  EXPECT_EQ(std::set<std::string>(astrShown.begin(), astrShown.begin() + 3),
            (std::set<std::string>{"x rctab_iFirst", "x rctab_iSecond", "x rctab_iThird"}));
  // An edit starts a new cycle from the edited text.
  ri_prciw->SetText("x rctab_iS");
  ri_prciw->AutoComplete(1);
  EXPECT_EQ(Text(), "x rctab_iSecond");
  // Browsing the history is an edit for the completion too.
  ri_prciw->AddToHistory("x rctab_");
  // Browsing up from "x" brings back "x rctab_" from the history. Completion must take that as its
  // new start and show its first candidate again, instead of going on with the cycle begun from "x
  // rctab_iS".
  ri_prciw->SetText("x");
  ri_prciw->BrowseHistory(1);
  ri_prciw->AutoComplete(1);
  EXPECT_EQ(Text(), astrShown[0]);
}
