/*
 * Exercises the stack of argument lists that accompanies messages. guiPushArguments opens a list,
 * appends and reads work on the top one, and guiPopArguments drops it. Every list has its own
 * failure flag, which a bad read sets and guiArgumentsOk reports and clears. Small scenarios sit
 * in a table and return what they saw as text; the other tests cover misuse, depth and copying.
 */
#include "gui/core/gui_args.h"

#include <functional>
#include <string>

#include "tests/gui/core/gui_core_test_support.h"

namespace {
class GuiArgs : public GuiCoreTest {};

std::string Flag(BOOL bOk) { return bOk ? "ok" : "failed"; }

// A handler of a nested message: pushes, appends, sends and pops a list of
// its own, and reads it properly.
void NestedCall(void) {
  guiPushArguments();
  // Differs from the caller's 7, so a read from the wrong list would show.
  guiPushArgumentIndex(99);
  CTestObject *pto = NewTestObject();
  guiSendMessageImpl(pto, IDENT::FromText("Message.Nested"));
  // Read after the send, which therefore has to leave this list on top.
  EXPECT_EQ(guiGetArgumentIndex(0), 99);
  guiPopArguments();
  guiTerminateObject(pto);
}

// A case may leave its lists on the stack, since the loop that runs the table resets the stack
// after each one.
struct ArgsCase {
  const char *ac_strName;
  std::function<std::string(void)> ac_fRun;  // what the case observed
  const char *ac_strExpected;
};
}  // namespace

TEST_F(GuiArgs, ReadsAndFlags) {
  const ArgsCase aac[] = {
      {"index 0 of an empty list fails once",
       [] {
         guiPushArguments();
         guiGetArgument(0);
         // Stored in a statement of its own because the first guiArgumentsOk clears the flag and
         // so changes the second answer, and C++ does not fix the order in which the operands of +
         // are evaluated.
         const std::string str = Flag(guiArgumentsOk());
         return str + " " + Flag(guiArgumentsOk());
       },
       "failed ok"},
      {"a string read as an index fails",
       [] {
         guiPushArguments();
         guiPushArgumentString("12");
         // The text "12" is not converted: the read gives 0 and sets the flag.
         const INDEX i = guiGetArgumentIndex(0);
         return std::to_string(i) + " " + Flag(guiArgumentsOk());
       },
       "0 failed"},
      {"an index read as a string fails",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(3);
         const std::string str = "'" + std::string(guiGetArgumentString(0).Text()) + "' ";
         return str + Flag(guiArgumentsOk());
       },
       "'' failed"},
      {"reads in range succeed",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(3);
         guiPushArgumentString("three");
         const std::string str = std::to_string(guiGetArgumentCount()) + " " + std::to_string(guiGetArgumentIndex(0)) +
                                 " " + guiGetArgumentString(1).Text();
         return str + " " + Flag(guiArgumentsOk());
       },
       "2 3 three ok"},
      {"a pointer read of another kind does not fail; a missing one does",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(3);
         // Only the missing argument counts as a failure for pointers. Index 0 holds an index, so
         // the result is invalid but the flag stays clear; index 1 is past the end and sets it.
         const BOOL bValid = guiGetArgumentPointer(0).IsValid();
         const std::string str = std::to_string(bValid) + " " + Flag(guiArgumentsOk());
         guiGetArgumentPointer(1);
         return str + " " + Flag(guiArgumentsOk());
       },
       "0 ok failed"},
      {"a negative index fails",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(3);
         guiGetArgumentIndex(-1);
         return Flag(guiArgumentsOk());
       },
       "failed"},
      {"reading with no list fails; the count is 0",
       [] {
         // Nothing is pushed here, so the failure is guiArgumentsOk's own answer for an empty
         // stack.
         const std::string str = std::to_string(guiGetArgumentCount()) + " ";
         return str + Flag(guiArgumentsOk());
       },
       "0 failed"},
      {"a nested call leaves the caller's arguments readable and its flag clear",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(7);
         NestedCall();
         const std::string str = std::to_string(guiGetArgumentIndex(0)) + " ";
         return str + Flag(guiArgumentsOk());
       },
       "7 ok"},
      {"a failed read survives a nested push, send and pop",
       [] {
         guiPushArguments();
         // Sets the flag of the caller's list. The good read inside NestedCall belongs to another
         // list and must not clear it.
         guiGetArgumentIndex(4);
         NestedCall();
         const std::string str = Flag(guiArgumentsOk());
         return str + " " + Flag(guiArgumentsOk());
       },
       "failed ok"},
      {"a holder's append leaves the stack's top untouched",
       [] {
         guiPushArguments();
         guiPushArgumentIndex(1);
         CCmdArgHolder cah = CCmdArgHolder::FromString("held");
         cah.AddArgument(CVariant::FromIndex(2));
         // The stack's list still holds one argument, while the holder's own list has two, "held"
         // and 2.
         return std::to_string(guiGetArgumentCount()) + " " +
                std::to_string(cah.cah_pcalList->cal_avarVariants.Count()) + " " +
                cah.cah_pcalList->cal_avarVariants[0].GetString().Text();
       },
       "1 2 held"},
      {"a copy of null pushes an empty list",
       [] {
         // Null still pushes a list, so a later pop has one to match it.
         guiPushArgumentsCopy(nullptr);
         return std::to_string(guiGetArgumentDepth()) + " " + std::to_string(guiGetArgumentCount());
       },
       "1 0"},
      {"a copy pushes the stored arguments",
       [] {
         CCmdArgHolder cah = CCmdArgHolder::FromIndex(5);
         cah.AddString("five");
         guiPushArgumentsCopy(cah.cah_pcalList);
         return std::to_string(guiGetArgumentIndex(0)) + " " + guiGetArgumentString(1).Text();
       },
       "5 five"},
  };
  for (const ArgsCase &ac : aac) {
    EXPECT_EQ(ac.ac_fRun(), ac.ac_strExpected) << ac.ac_strName;
    // Without this, a list left by one case would change the depth and count seen by the next.
    guiResetArguments();
  }
}

TEST_F(GuiArgs, PopOnEmptyStackReportsOnce) {
  CGuardCounter gc;
  guiPopArguments();
  guiPopArguments();
  // Two pops give a single report, and the depth stays at 0 instead of going negative.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(guiGetArgumentDepth(), 0);
}

TEST_F(GuiArgs, AppendWithoutListReportsOnceAndAppendsNothing) {
  CGuardCounter gc;
  guiPushArgumentIndex(1);
  guiPushArgumentString("x");
  // The two append functions share one report.
  EXPECT_EQ(gc.Count(), 1);
  guiPushArguments();
  EXPECT_EQ(guiGetArgumentCount(), 0);
}

// Lists move when the stack grows; each keeps its own arguments and flag.
TEST_F(GuiArgs, DeepStackKeepsEveryList) {
  constexpr INDEX ctDepth = 40;
  for (INDEX i = 0; i < ctDepth; i++) {
    guiPushArguments();
    guiPushArgumentIndex(i);
    guiPushArgumentString(std::to_string(i).c_str());
    // Index 5 is past the two arguments, so lists 0, 3, 6 and so on up to 39 carry a set flag.
    if (i % 3 == 0) guiGetArgument(5);
  }
  // Walks down from the top list and stops at -1, which needs INDEX to be signed. Both reads are
  // in range, so they leave the flag as the first loop set it.
  for (INDEX i = ctDepth - 1; i >= 0; i--) {
    EXPECT_EQ(guiGetArgumentIndex(0), i);
    EXPECT_STREQ(guiGetArgumentString(1).Text(), std::to_string(i).c_str());
    EXPECT_EQ(guiArgumentsOk(), BOOL(i % 3 != 0)) << i;
    guiPopArguments();
  }
  // A reused slot starts empty.
  guiPushArguments();
  EXPECT_EQ(guiGetArgumentCount(), 0);
}

TEST_F(GuiArgs, ListsAndHoldersCopyDeeply) {
  CCmdArgList *pcal = guiNewArgumentList();
  // Null gives null here, unlike guiPushArgumentsCopy, which pushes an empty list for it.
  EXPECT_EQ(guiCopyArgumentList(nullptr), nullptr);
  {
    CCmdArgHolder cah = CCmdArgHolder::FromIndex(1);
    CCmdArgHolder cahCopy(cah);
    // Appended after the copy was made, so a shared list would show 2 in both holders.
    cah.AddString("only in the first");
    EXPECT_EQ(cah.cah_pcalList->cal_avarVariants.Count(), 2);
    EXPECT_EQ(cahCopy.cah_pcalList->cal_avarVariants.Count(), 1);
    // Assignment replaces the old contents: the count becomes 2, not 1 + 2 = 3.
    cahCopy = cah;
    EXPECT_EQ(cahCopy.cah_pcalList->cal_avarVariants.Count(), 2);
    CCmdArgList *pcalCopy = guiCopyArgumentList(cah.cah_pcalList);
    EXPECT_STREQ(pcalCopy->cal_avarVariants[1].GetString().Text(), "only in the first");
    // The copy belongs to the caller and has to be deleted apart from the holder's list.
    guiDeleteArgumentList(pcalCopy);
  }
  guiDeleteArgumentList(pcal);
  guiDeleteArgumentList(nullptr);
}
