/*
 * Checks the free functions that work on controls from outside: enabling, creation, search,
 * captions, selection and coordinate conversion. The tests build controls under a panel or the
 * fixture's root node, act on them through a gui function and read the result back from the
 * control or from a second function. Calls that have nothing to work on are measured with a guard
 * counter, which bounds the number of reports.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/nodes/node_coords.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class ControlInterface : public ControlFixture {};
}  // namespace

TEST_F(ControlInterface, DisablingFollowsTheLockerAndTheGroupAlone) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  EXPECT_TRUE(guiIsControlEnabled(ptc));
  guiEnableControl(ptc);  // nothing to release
  guiDisableControl(ptc);
  EXPECT_FALSE(guiIsControlEnabled(ptc));
  // Both queries agree while the lock is on the control itself; the panel case below is where they
  // part.
  EXPECT_FALSE(ptc->IsEnabled());
  {
    // The counter lives in its own block, so it sees the reports of the second disable alone.
    CCodeGuardCounter cgc;
    guiDisableControl(ptc);  // a second lock of the group is refused
    EXPECT_LE(cgc.Count(), 1);
  }
  // One enable is enough after two disables, because the second lock was refused and not counted.
  guiEnableControl(ptc);
  EXPECT_TRUE(guiIsControlEnabled(ptc));
  EXPECT_TRUE(ptc->IsEnabled());

  // A control in a disabled panel is not enabled, yet holds no lock itself.
  CTestPanel *ptp = NewPanel({0, 0, 100, 100});
  CTestControl *ptcInner = NewTestControl({0, 0, 10, 10}, ptp);
  guiLockNodeInGroup(ptp, Id("LockGroup.DisableState"));
  // IsEnabled takes the locked parent into account, while guiIsControlEnabled looks at the
  // control's own lock.
  EXPECT_FALSE(ptcInner->IsEnabled());
  EXPECT_TRUE(guiIsControlEnabled(ptcInner));
  guiUnlockNodeInGroup(ptp, Id("LockGroup.DisableState"));
  EXPECT_TRUE(ptcInner->IsEnabled());
}

TEST_F(ControlInterface, CreationFindingAndForwarding) {
  CTestPanel *ptp = NewPanel({0, 0, 200, 100});
  // Boxes are left, top, right, bottom, so this label is 100 wide and 20 high. The panel starts at
  // 0,0, which makes the absolute box equal to the one given here.
  CBaseControl *pbc = guiCreateControl(ptp, Id("Control.Label"), {10, 20, 110, 40}, Id("Label.Name"));
  ASSERT_NE(pbc, nullptr);
  EXPECT_EQ(guiGetControlStyle(pbc), Id("Control.Label"));
  EXPECT_EQ(guiGetControlIdentifier(pbc), Id("Label.Name"));
  const Box2l box = guiGetAbsoluteBox(pbc);
  EXPECT_EQ(box, (Box2l{10, 20, 110, 40}));
  guiSetNodePlacement(pbc, {0, 0, 50, 30});
  EXPECT_EQ(guiGetAbsoluteBox(pbc), (Box2l{0, 0, 50, 30}));
  guiSetControlCaption(pbc, "Name:");
  EXPECT_STREQ(pbc->GetCaption().Text(), "Name:");
  // "Name:" is five characters of the built-in font, 5 x 9 each, plus the
  // label's 4 pixels of margin.
  EXPECT_GT(guiGetDesiredWidth(pbc), 25);
  // The margin adds nothing to the height: one line of the font gives exactly 9.
  EXPECT_EQ(guiGetDesiredHeight(pbc), 9);

  EXPECT_EQ(guiFindControl(ptp, Id("Label.Name"), 0), pbc);
  ILabelControl *plci = guiFindLabelControl(ptp, Id("Label.Name"), 0);
  ASSERT_NE(plci, nullptr);
  EXPECT_EQ(guiGetObjectImpl(plci), pbc);
  CTestControl *ptc = NewTestControl({0, 0, 10, 10}, ptp);
  guiSetControlIdentifier(ptc, Id("Plain"));
  // The node exists under this identifier but is not a label, so the typed search gives null.
  EXPECT_EQ(guiFindLabelControl(ptp, Id("Plain"), 0), nullptr);
  // A search with flags 0 passes over a hidden control, while guiFindControlAnywhere still finds
  // it.
  guiHideControl(ptc);
  EXPECT_EQ(guiFindControl(ptp, Id("Plain"), 0), nullptr);
  EXPECT_EQ(guiFindControlAnywhere(ptp, Id("Plain")), ptc);
  guiShowControl(ptc);
  EXPECT_EQ(guiFindControl(ptp, Id("Plain"), 0), ptc);
  // Flags 0 stops at direct children. The control sits one level further down, inside the panel,
  // so from the root it takes GFC_RECURSIVE.
  EXPECT_EQ(guiFindControl(af_pgnRoot, Id("Plain"), 0), nullptr);
  EXPECT_EQ(guiFindControl(af_pgnRoot, Id("Plain"), GFC_RECURSIVE), ptc);
  // A node that is not a control is not found as one.
  guiSetNodeIdentifier(ptp, Id("Panel"));
  EXPECT_EQ(guiFindControl(af_pgnRoot, Id("Panel"), 0), nullptr);

  // The label through the object type.
  const CGNodeRect rc = CGNodeRect::FromFixed(0, 50, 80, 60);
  ILabelControl *plciMade = guiCreateLabelControl(ptp, rc, Id("Label.Made"));
  ASSERT_NE(plciMade, nullptr);
  CBaseControl *pbcMade = guiAsControl(guiGetNode(plciMade));
  // No caption was passed, so this is the text a new label starts with.
  EXPECT_STREQ(pbcMade->GetCaption().Text(), "Label");
  EXPECT_EQ(guiGetAbsoluteBox(pbcMade), (Box2l{0, 50, 80, 60}));

  // Reporting functions with nothing to work on.
  CCodeGuardCounter cgc;
  guiSetControlCaption(nullptr, "x");
  guiSetControlIcon(nullptr, Id("Icon.X"), IDENT());
  guiSetControlCommand(nullptr, Id("Command.X"), nullptr);
  guiSetLabelAlignment(ptc, 1);
  guiSelectControl(ptc);
  // Five calls with at most one report each give the upper bound; the lower one demands that
  // something was reported.
  EXPECT_LE(cgc.Count(), 5);
  EXPECT_GE(cgc.Count(), 1);
}

TEST_F(ControlInterface, SelectingAControl) {
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  ISelectionAugment *psa = guiAddSelectionAugment(ptc);
  guiSelectControl(ptc);
  EXPECT_TRUE(ISelectionAugment::IsSelectedInGroup(psa, Id("SelectionGroup.SelectedControl")));
  EXPECT_TRUE(ptc->IsSelected());
  IBaseControl *pbci = static_cast<IBaseControl *>(guiGetObjectInterface(ptc));
  // A second group holds the control as well. guiDeselectControl gives up its own group only, so
  // IsSelected stays true until the other group lets go too.
  IBaseControl::SelectInGroup(pbci, Id("SelectionGroup.Other"));
  guiDeselectControl(ptc);
  EXPECT_TRUE(ptc->IsSelected());
  IBaseControl::DeselectInGroup(pbci, Id("SelectionGroup.Other"));
  EXPECT_FALSE(ptc->IsSelected());
}

TEST_F(ControlInterface, ConversionsBetweenRootAndClient) {
  CTestPanel *ptp = NewPanel({100, 50, 300, 250});
  CTestControl *ptc = NewTestControl({10, 20, 60, 70}, ptp);
  // The offsets of panel and control add up: 100 + 10 + 1 = 111 and 50 + 20 + 2 = 72.
  const Vector2l vRoot = guiClientToRoot(ptc, Vector2l{1, 2});
  EXPECT_EQ(vRoot, (Vector2l{111, 72}));
  EXPECT_EQ(guiRootToClient(ptc, vRoot), (Vector2l{1, 2}));
  // The client box starts at the control's own origin, leaving just the size: 60 - 10 and 70 - 20.
  EXPECT_EQ(guiGetClientBox(ptc), (Box2l{0, 0, 50, 50}));
  guiDestroyControl(ptc);
  EXPECT_TRUE(guiIsNodeTerminated(ptc));
}
