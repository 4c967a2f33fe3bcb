/*
 * Checks two small counters that can be attached to GUI objects: a holder of named flags and an
 * enumerator that hands out numbers per group. Both are driven through free functions that find
 * the augment on the object, and the tests then compare the entry lists in the implementations.
 * For flags the announcements heard by the panel matter as well. The two differ in when they come
 * into being: raising a flag or taking a number creates the augment, while reading a number does
 * not.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/enumerator_augment.h"
#include "gui/augments/state/flag_holder_augment.h"
#include "gui/core/input/mouse_action_handler.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class FlagHolder : public AugmentFixture {};
class Enumerator : public AugmentFixture {};

// Reads the implementation behind the interface, since the entry counts are not asked for through
// the interface here.
CFlagHolderAugment *FlagsOf(CGuiObject *pgo) {
  return guiGetTypedImpl<CFlagHolderAugment>(guiGetFlagHolderAugment(pgo));
}
}  // namespace

TEST_F(FlagHolder, OnlyTheFirstRaiseOfAFlagIsAnnounced) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10}, nullptr, {"Message.ObjectFlagged"});
  // Three raises leave one entry with count 3 but one message, as the announcement belongs to the
  // step from 0 to 1.
  for (INDEX i = 0; i < 3; i++) guiAddObjectFlag(ptp, Id("Flag.MenuSeparator"));
  guiAddObjectFlag(ptp, Id("Flag.Other"));
  EXPECT_EQ(ptp->tp_astrHeard, (std::vector<std::string>{"Message.ObjectFlagged(Flag.MenuSeparator)",
                                                         "Message.ObjectFlagged(Flag.Other)"}));
  CFlagHolderAugment *pfha = FlagsOf(ptp);
  ASSERT_NE(pfha, nullptr);
  ASSERT_EQ(pfha->fha_aofFlags.Count(), 2);
  // Entries stay in the order of their first raise.
  EXPECT_EQ(pfha->fha_aofFlags[0].of_idFlag, Id("Flag.MenuSeparator"));
  EXPECT_EQ(pfha->fha_aofFlags[0].of_ctCount, 3);
  EXPECT_EQ(pfha->fha_aofFlags[1].of_ctCount, 1);
}

TEST_F(FlagHolder, AnEmptyFlagOrASecondHolderIsRefused) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10}, nullptr, {"Message.ObjectFlagged"});
  IFlagHolderAugment *pfha = guiAddFlagHolderAugment(ptp);
  ASSERT_NE(pfha, nullptr);
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddFlagHolderAugment(ptp), nullptr);
  // Neither an empty flag nor a null holder may add an entry or send a message. Together with the
  // second holder that makes three wrong calls, hence the limit of 3.
  IFlagHolderAugment::RaiseFlag(pfha, IDENT());
  IFlagHolderAugment::RaiseFlag(nullptr, Id("Flag.MenuSeparator"));
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_EQ(FlagsOf(ptp)->fha_aofFlags.Count(), 0);
  EXPECT_TRUE(ptp->tp_astrHeard.empty());
}

TEST_F(Enumerator, HostNumbersStartAtOneAndClientNumbersAtMinusOne) {
  // Any GUI object takes the augment, not only a node.
  IMouseActionHandler *pimah = guiCreateMouseActionHandler();
  ASSERT_NE(pimah, nullptr);
  CGuiObject *pgo = guiGetObjectImpl(pimah);
  const IDENT idItems = Id("EnumGroup.MenuItems");
  // The host number is raised first and then returned, so a group that starts at 0 gives 1, then
  // 2.
  EXPECT_EQ(guiNextEnumHostNumber(pgo, idItems), 1);
  EXPECT_EQ(guiNextEnumHostNumber(pgo, idItems), 2);
  // The client number is separate: taking host numbers leaves it at -1, the value for "not set".
  EXPECT_EQ(guiGetEnumClientNumber(pgo, idItems), -1);
  // The reset puts the stored number back to 0, so the next one handed out is 1 again.
  guiResetEnumHostNumber(pgo, idItems);
  EXPECT_EQ(guiNextEnumHostNumber(pgo, idItems), 1);
  guiSetEnumClientNumber(pgo, Id("EnumGroup.Other"), 7);
  EXPECT_EQ(guiGetEnumClientNumber(pgo, Id("EnumGroup.Other")), 7);
  CEnumeratorAugment *pea = guiGetTypedImpl<CEnumeratorAugment>(guiGetEnumeratorAugment(pgo));
  ASSERT_NE(pea, nullptr);
  ASSERT_EQ(pea->ea_aegGroups.Count(), 2);
  // This group was created by setting its client number, so its host number still has the starting
  // value 0.
  EXPECT_EQ(pea->ea_aegGroups[1].eg_iHostNumber, 0);
  // The handler was attached to no node, so the test ends it itself.
  guiTerminateObject(pgo);
}

TEST_F(Enumerator, ReadingAndResettingMakeNoAugment) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  EXPECT_EQ(guiGetEnumClientNumber(ptp, Id("EnumGroup.MenuItems")), -1);
  // Resetting a group that does not exist has nothing to do and must not create the augment for
  // it.
  guiResetEnumHostNumber(ptp, Id("EnumGroup.MenuItems"));
  EXPECT_EQ(guiGetEnumeratorAugment(ptp), nullptr);
  IEnumeratorAugment *pea = guiObtainEnumeratorAugment(ptp);
  // Obtaining creates the augment once and then returns the same one, unlike the add functions
  // that refuse a second.
  EXPECT_EQ(guiObtainEnumeratorAugment(ptp), pea);
  CCodeGuardCounter cgc;
  IEnumeratorAugment::SetClientNumber(pea, IDENT(), 3);
  // The null cases answer -1, which a real host number cannot be mistaken for, as those start at
  // 1.
  EXPECT_EQ(IEnumeratorAugment::NextHostNumber(nullptr, Id("EnumGroup.MenuItems")), -1);
  EXPECT_EQ(IEnumeratorAugment::GetClientNumber(nullptr, Id("EnumGroup.MenuItems")), -1);
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_EQ(guiGetTypedImpl<CEnumeratorAugment>(pea)->ea_aegGroups.Count(), 0);
}
