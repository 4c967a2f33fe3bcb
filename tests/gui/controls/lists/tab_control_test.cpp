/*
 * Exercises the tab bar on its own, then the tab control that joins such a bar to a set of pages,
 * through static interface calls on controls built under the fixture's root. The bar tests name
 * members by identifier and read order, active state and boxes back from the bar, while the
 * control tests pass around the page node that AddTab returns. Boxes are read after Idle, so that
 * they reflect the latest change. Events are counted by a subscribed callback whose counter has to
 * outlive the test body.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_bar_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "tests/gui/controls/control_fixture.h"

namespace {
// The pointer is the one given at subscription and must point to an INDEX.
ULONG CountTabEvent(void *pv, CGuiObject *) {
  (*static_cast<INDEX *>(pv))++;
  return 0;
}

class TabBar : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    tb_ptbi = guiCreateTabBarControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 400, 20), Id("Bar"));
    ASSERT_NE(tb_ptbi, nullptr);
  }
  // The member's name doubles as its caption. A size of -1 asks for a width taken from the
  // caption, and an empty strRelative is passed on as an empty IDENT, so that there is no member
  // to place the new one by.
  void Add(const char *strMember, SLONG slSize = 40, const char *strRelative = "", INDEX iMode = 0) {
    ITabBarControl::AddMember(tb_ptbi, Id(strMember), strMember, slSize,
                              strRelative[0] != 0 ? Id(strRelative) : IDENT(), iMode);
  }
  // Joins the identifiers in array order with nothing between them, so the result is only
  // unambiguous for one-letter names, such as "ABCN".
  std::string Members(void) {
    std::string str;
    CTabBarControl *ptbc = guiGetTypedImpl<CTabBarControl>(tb_ptbi);
    for (INDEX i = 0; i < ptbc->tbc_atbmMembers.Count(); i++) str += ptbc->tbc_atbmMembers[i].tbm_idMember.GetText();
    return str;
  }
  // Idle comes first because adding, hiding or showing a member moves the others.
  Box2l ItemBox(const char *strMember) {
    Idle();
    return guiGetAbsoluteBox(guiGetNode(ITabBarControl::GetMemberTabItem(tb_ptbi, Id(strMember))));
  }
  ITabBarControl *tb_ptbi = nullptr;
};

class TabControl : public ControlFixture {
protected:
  ITabControl *NewTabs(BOOL bRotated = FALSE) {
    ITabControl *ptci = guiCreateTabControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 300, 200), Id("Tabs"), bRotated);
    EXPECT_NE(ptci, nullptr);
    return ptci;
  }
  // Without strTab the tab gets an empty identifier, and the control then generates one.
  static IGuiNode *Add(ITabControl *ptci, BOOL bEnsureActive, const char *strTab = "") {
    return ITabControl::AddTab(ptci, "Page", Id("Control.Holder"), strTab[0] != 0 ? Id(strTab) : IDENT(),
                               bEnsureActive, nullptr, 0);
  }
  static BOOL Shown(IGuiNode *pgni) { return !guiIsNodeHidden(guiGetNode(pgni)); }
};
}  // namespace

TEST_F(TabBar, CaptionSizedMemberIsTheTextWidthPlusTen) {
  Add("Files", -1);
  Add("B", 25);
  const Box2l boxFiles = ItemBox("Files");
  EXPECT_EQ(boxFiles.x0, 0);
  // The expected width is measured in the font rather than written as a number, so the check
  // doesn't depend on the font's metrics.
  EXPECT_EQ(boxFiles.x1 - boxFiles.x0, guiGetTextWidth("Files", Id("Font.Default_Normal")) + 10);
  EXPECT_EQ(ItemBox("B").x0, boxFiles.x1);
  EXPECT_EQ(ItemBox("B").x1 - ItemBox("B").x0, 25);
  EXPECT_EQ(IBaseControl::GetCaption(ITabBarControl::GetMemberTabItem(tb_ptbi, Id("Files"))), CString("Files"));
}

TEST_F(TabBar, HiddenMemberTakesNoRoom) {
  Add("A");
  Add("B");
  ITabBarControl::HideMember(tb_ptbi, Id("A"));
  // B moves up into the 40 pixels that A gave away, and goes back to 40 once A is shown.
  EXPECT_EQ(ItemBox("B").x0, 0);
  ITabBarControl::ShowMember(tb_ptbi, Id("A"));
  EXPECT_EQ(ItemBox("A").x0, 0);
  EXPECT_EQ(ItemBox("B").x0, 40);
}

TEST_F(TabBar, InsertModesPlaceMembers) {
  // Mode 1 puts the new member after the relative one and mode 0 before it: N next to C gives
  // "ABCN" or "ABNC". If the relative member is missing or not given, the new member goes to the
  // end whatever the mode.
  const struct {
    const char *strRelative;
    INDEX iMode;
    const char *strOrder;
  } acase[] = {
      {"C", 1, "ABCN"}, {"C", 0, "ABNC"}, {"A", 1, "ANBC"}, {"Missing", 0, "ABCN"}, {"", 1, "ABCN"},
  };
  for (const auto &c : acase) {
    for (const char *str : {"A", "B", "C"}) Add(str);
    Add("N", 40, c.strRelative, c.iMode);
    EXPECT_EQ(Members(), c.strOrder) << c.strRelative << " " << c.iMode;
    // Each case reuses the same four names, so the bar must be empty again before the next one.
    for (const char *str : {"A", "B", "C", "N"}) ITabBarControl::RemoveMember(tb_ptbi, Id(str));
    EXPECT_EQ(Members(), "");
  }
}

TEST_F(TabBar, ActivatingTheActiveMemberFiresTwice) {
  Add("A");
  Add("B");
  // Subscribers outlive the test: the controls go with the GUI.
  static INDEX ctChanged;
  // A static keeps its value when the test is repeated in one process, so it starts from zero
  // here.
  ctChanged = 0;
  guiSubscribeEvent(guiGetNode(tb_ptbi), Id("Event.ActiveTabItemChanged"), &ctChanged, &CountTabEvent);
  ITabBarControl::SetActiveMember(tb_ptbi, Id("A"));
  EXPECT_EQ(ctChanged, 1);
  EXPECT_EQ(ITabBarControl::GetActiveMember(tb_ptbi), Id("A"));
  ITabBarControl::SetActiveMember(tb_ptbi, Id("A"));
  // The counts fit one event for the member left and one for the member entered: none to A adds 1,
  // A to A adds 2, A to B adds 2, and B to none adds 1, which makes 6 in the end.
  EXPECT_EQ(ctChanged, 3);
  CTabItemControl *pticA = guiGetTypedImpl<CTabItemControl>(ITabBarControl::GetMemberTabItem(tb_ptbi, Id("A")));
  CTabItemControl *pticB = guiGetTypedImpl<CTabItemControl>(ITabBarControl::GetMemberTabItem(tb_ptbi, Id("B")));
  EXPECT_TRUE(pticA->tic_bActive);
  // A click on a tab activates its member.
  const Box2l boxB = ItemBox("B");
  // The click goes to the middle of B, which spans 40 to 80, so x is 60. The absolute box can
  // serve as client coordinates because the bar sits at 0, 0.
  Mouse(guiClientToRoot(guiGetNode(tb_ptbi), {(boxB.x0 + boxB.x1) / 2, (boxB.y0 + boxB.y1) / 2}), MET_LMOUSE_DOWN);
  EXPECT_EQ(ITabBarControl::GetActiveMember(tb_ptbi), Id("B"));
  EXPECT_FALSE(pticA->tic_bActive);
  EXPECT_TRUE(pticB->tic_bActive);
  EXPECT_EQ(ctChanged, 5);
  // An empty identifier deactivates the current member without choosing another.
  ITabBarControl::SetActiveMember(tb_ptbi, IDENT());
  EXPECT_EQ(ITabBarControl::GetActiveMember(tb_ptbi), IDENT());
  EXPECT_FALSE(pticB->tic_bActive);
  EXPECT_EQ(ctChanged, 6);
}

TEST_F(TabControl, GeneratedIdentifiersReuseTheFirstFreeNumber) {
  ITabControl *ptci = NewTabs();
  IGuiNode *apgni[3];
  for (INDEX i = 0; i < 3; i++) {
    apgni[i] = Add(ptci, FALSE);
    ASSERT_NE(apgni[i], nullptr);
    EXPECT_EQ(guiGetNodeIdentifier(guiGetNode(apgni[i])), Id(("GNR_TabID_" + std::to_string(i)).c_str()));
  }
  ITabControl::RemoveTab(ptci, apgni[0], FALSE);
  IGuiNode *pgni = Add(ptci, FALSE);
  // Numbers 1 and 2 are still taken, so the freed 0 is used again instead of 3.
  EXPECT_EQ(guiGetNodeIdentifier(guiGetNode(pgni)), Id("GNR_TabID_0"));
  EXPECT_EQ(ITabControl::GetPageOfTabItem(ptci, ITabControl::GetTabItem(ptci, pgni)), pgni);
}

TEST_F(TabControl, RotatedControlCarriesItsBarOnTheRight) {
  for (BOOL bRotated : {FALSE, TRUE}) {
    ITabControl *ptci = NewTabs(bRotated);
    // Too late: the bar's side is fixed.
    ITabControl::SetRotated(ptci, !bRotated);
    IGuiNode *pgni = Add(ptci, TRUE);
    Idle();
    CGuiNode *pgnTabs = guiGetNode(ptci);
    IHolderDecorator *phd = guiFindHolderDecorator(pgnTabs, Id("Ident.TabControlTabBarHolder"), 0);
    ASSERT_NE(phd, nullptr);
    EXPECT_EQ(IHolderDecorator::GetSide(phd), bRotated ? GNS_RIGHT : GNS_BOTTOM);
    const Box2l boxPage = guiGetAbsoluteBox(guiGetNode(pgni));
    const Box2l boxClient = guiGetClientBox(pgnTabs);
    // The bar takes 20 pixels from the side it sits on: 300 x 200 leaves 280 x 200 when rotated
    // and 300 x 180 otherwise.
    EXPECT_EQ(boxClient.x1 - boxClient.x0, bRotated ? 280 : 300);
    EXPECT_EQ(boxClient.y1 - boxClient.y0, bRotated ? 200 : 180);
    EXPECT_EQ(boxPage.x1 - boxPage.x0, boxClient.x1 - boxClient.x0);
    CTabItemControl *ptic = guiGetTypedImpl<CTabItemControl>(ITabControl::GetTabItem(ptci, pgni));
    ASSERT_NE(ptic, nullptr);
    EXPECT_EQ(ptic->tic_bBeRotated, bRotated);
    // The next pass creates a control with the same identifier in the same place, so this one goes
    // first.
    guiTerminateNode(pgnTabs);
    Idle();
  }
}

TEST_F(TabControl, EnsureActiveOnlyActivatesWhenNoneIsActive) {
  ITabControl *ptci = NewTabs();
  // Subscribers outlive the test: the controls go with the GUI.
  static INDEX ctChanged;
  ctChanged = 0;
  guiSubscribeEvent(guiGetNode(ptci), Id("Event.ActiveTabChanged"), &ctChanged, &CountTabEvent);
  IGuiNode *pgniFirst = Add(ptci, TRUE, "First");
  EXPECT_EQ(ITabControl::GetActivePage(ptci), pgniFirst);
  EXPECT_TRUE(Shown(pgniFirst));
  EXPECT_EQ(ctChanged, 1);
  IGuiNode *pgniSecond = Add(ptci, TRUE);
  IGuiNode *pgniThird = Add(ptci, FALSE);
  EXPECT_EQ(ITabControl::GetActivePage(ptci), pgniFirst);
  EXPECT_FALSE(Shown(pgniSecond));
  EXPECT_FALSE(Shown(pgniThird));
  // Switching hides the old page, then shows the new one.
  ITabControl::ActivateTab(ptci, pgniThird);
  EXPECT_EQ(ctChanged, 3);
  // The tab named "First" uses up no number, so the second tab is 0 and the third is 1.
  EXPECT_EQ(ITabControl::GetActiveTabIdent(ptci), Id("GNR_TabID_1"));
  EXPECT_TRUE(Shown(pgniThird));
  EXPECT_FALSE(Shown(pgniFirst));
  ITabControl::ActivateTab(ptci, pgniThird);
  // Unlike the bar, the control fires nothing when the active tab is activated again.
  EXPECT_EQ(ctChanged, 3);
}

TEST_F(TabControl, HidingTheActiveTabActivatesTheFirstVisible) {
  ITabControl *ptci = NewTabs();
  IGuiNode *pgniFirst = Add(ptci, FALSE);
  IGuiNode *pgniSecond = Add(ptci, FALSE);
  IGuiNode *pgniThird = Add(ptci, FALSE);
  // With the first tab hidden, the second is the first visible one when the third is hidden below.
  ITabControl::HideTab(ptci, pgniFirst, FALSE);
  ITabControl::ActivateTab(ptci, pgniThird);
  ITabControl::HideTab(ptci, pgniThird, TRUE);
  EXPECT_EQ(ITabControl::GetActivePage(ptci), pgniSecond);
  EXPECT_TRUE(Shown(pgniSecond));
  EXPECT_FALSE(Shown(pgniThird));
  // Removing the active tab leaves none active without ensure-active.
  ITabControl::RemoveTab(ptci, pgniSecond, FALSE);
  EXPECT_EQ(ITabControl::GetActivePage(ptci), nullptr);
  // No tab is active at this point, so ensure-active makes the shown tab the active one.
  ITabControl::ShowTab(ptci, pgniFirst, TRUE);
  EXPECT_EQ(ITabControl::GetActivePage(ptci), pgniFirst);
}

TEST_F(TabControl, PagesSwitchWithTheBarHidden) {
  ITabControl *ptci = NewTabs();
  IGuiNode *pgniFirst = Add(ptci, TRUE);
  IGuiNode *pgniSecond = Add(ptci, FALSE);
  ITabControl::HideTabBar(ptci);
  Idle();
  const Box2l boxClient = guiGetClientBox(guiGetNode(ptci));
  // Hiding the bar gives its 20 pixels back to the client box, 180 to 200.
  EXPECT_EQ(boxClient.y1 - boxClient.y0, 200);
  ITabControl::ActivateTab(ptci, pgniSecond);
  EXPECT_EQ(ITabControl::GetActivePage(ptci), pgniSecond);
  EXPECT_TRUE(Shown(pgniSecond));
  EXPECT_FALSE(Shown(pgniFirst));
}
