/*
 * Opens menu panels through the fixture's Spawn and checks where they land, when they close and
 * which control they highlight. The placement tests read a panel's box after opening and hold it
 * against a parent of 800 by 600 pixels. The others send mouse events or "Message.Execute", then
 * look at the root and innermost menu panels, the messages a test panel has heard and which nodes
 * are terminated. A picked item's message is counted after RunAfterDispatch, so that call has to
 * come before Heard.
 */
#include <climits>
#include <string>

#include "core/handles/handles.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"

namespace {
class MenuPanel : public MenuFixture {};
class MenuPanelPlacement : public MenuFixture {};

// Marks an edge that a case leaves unchecked. INT_MIN cannot clash with an expected edge, since a
// placed box has to lie within 0 to 800 and 0 to 600.
constexpr SLONG ANY = INT_MIN;

// A count of 0 gives no steps. The items carry no command, so they suit measuring but not
// hovering.
MenuSteps Items(INDEX ct) {
  MenuSteps asteps;
  for (INDEX i = 0; i < ct; i++) asteps.push_back(AddItemStep("Item"));
  return asteps;
}
}  // namespace

TEST_F(MenuPanelPlacement, TheMenuFlipsSlidesAndClampsToStayInsideItsParent) {
  // The first anchor ends at x 790, 10 pixels short of the parent's edge, so the panel's right
  // edge goes to the anchor's left edge, 700. The second ends at y 590 and flips likewise, its
  // bottom at 570. The third starts at y 590 and slides up until its bottom is 600. Eighty items
  // need more than 600 pixels, so that panel spans 0 to 600 and scrolls.
  const struct {
    const char *strCase;
    Box2l boxAnchor;
    GNodeSide gns;
    INDEX ctItems;
    Box2l boxExpected;  // ANY: not checked
    SLONG slMinWidth;
    BOOL bScrolls;
  } acase[] = {
      {"no room on the right opens left", {700, 100, 790, 120}, GNS_RIGHT, 3, {ANY, 100, 700, ANY}, 0, FALSE},
      {"below a button near the bottom opens above",
       {100, 570, 160, 590},
       GNS_BOTTOM,
       3,
       {100, ANY, ANY, 570},
       0,
       FALSE},
      {"overlapping the bottom slides up", {100, 590, 200, 600}, GNS_RIGHT, 3, {200, ANY, ANY, 600}, 0, FALSE},
      {"too tall is clamped and scrolls", {100, 0, 200, 20}, GNS_RIGHT, 80, {200, 0, ANY, 600}, 0, TRUE},
      {"a drop-down is as wide as its anchor", {100, 100, 400, 120}, GNS_BOTTOM, 1, {100, 120, ANY, ANY}, 300, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strCase);
    IMenuPanel *pmp = Spawn(Items(c.ctItems), c.boxAnchor, c.gns);
    ASSERT_NE(pmp, nullptr);
    const Box2l box = BoxOf(pmp);
    if (c.boxExpected.x0 != ANY) {
      EXPECT_EQ(box.x0, c.boxExpected.x0);
    }
    if (c.boxExpected.y0 != ANY) {
      EXPECT_EQ(box.y0, c.boxExpected.y0);
    }
    if (c.boxExpected.x1 != ANY) {
      EXPECT_EQ(box.x1, c.boxExpected.x1);
    }
    if (c.boxExpected.y1 != ANY) {
      EXPECT_EQ(box.y1, c.boxExpected.y1);
    }
    // The drop-down has to cover its anchor's 400 - 100 = 300 pixels. The other cases pass 0,
    // which asks nothing of the width.
    EXPECT_GE(box.x1 - box.x0, c.slMinWidth);
    EXPECT_TRUE(box.x0 >= 0 && box.y0 >= 0 && box.x1 <= 800 && box.y1 <= 600);
    Vector2l vLogical;
    Box2l boxClient;
    guiGetNodeLogicalSize(vLogical, Impl(pmp));
    guiGetNodeClientBox(boxClient, Impl(pmp));
    // A panel scrolls when its content, the logical size, is taller than the client box that shows
    // it.
    EXPECT_EQ(vLogical.y > boxClient.y1 - boxClient.y0, c.bScrolls);
    // The panel is closed before the next case opens its own. The check below also proves that
    // terminating the node clears the root panel.
    guiTerminateNode(Impl(pmp));
    EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  }
}

TEST_F(MenuPanelPlacement, AnEmptyFillGivesOneEmptyItem) {
  IMenuPanel *pmp = Spawn({}, {10, 10, 20, 20});
  // The count is asserted first because the next line reads control 0.
  ASSERT_EQ(IMenuNode::GetItemCount(pmp), 1);
  EXPECT_STREQ(guiAsControl(ControlOf(pmp, 0))->GetCaption().Text(), "(empty)");
}

TEST_F(MenuPanelPlacement, ASideThatIsNoSideChangesNothing) {
  IMenuPanel *pmp = guiCreateMenuPanel(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 10, 10), nullptr, IDENT());
  // The value 7 is no side. The panel neither becomes the root nor gets filled, not even with the
  // "(empty)" row of an opened one, so the test terminates it by hand.
  guiOpenMenuPanel(pmp, {10, 10, 20, 20}, GNodeSide(7));
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  EXPECT_EQ(IMenuNode::GetItemCount(pmp), 0);
  guiTerminateNode(Impl(pmp));
}

TEST_F(MenuPanel, TheOpeningReleaseDoesNotExecuteAMoveAndASecondReleaseDo) {
  CTestPanel *ptpTarget = NewPanel({600, 500, 700, 550}, nullptr, {"Message.TestPicked"});
  IMenuPanel *pmp = Spawn({AddMessageItemStep("Pick", "Message.TestPicked", ptpTarget)}, {100, 100, 100, 100});
  const Vector2l vItem = CentreOf(ControlOf(pmp, 0));
  // This release stands for the end of the click that opened the menu: no move came before it, so
  // it must not pick the item under the cursor. After a move the same release counts, and the
  // target's count goes from 0 to 1.
  Mouse(vItem, MET_LMOUSE_UP);
  RunAfterDispatch();
  EXPECT_EQ(ptpTarget->Heard("Message.TestPicked"), 0);
  EXPECT_NE(guiGetRootMenuPanel(), nullptr);
  Mouse(vItem, MET_MOUSE_MOVE);
  Mouse(vItem, MET_LMOUSE_UP);
  RunAfterDispatch();
  EXPECT_EQ(ptpTarget->Heard("Message.TestPicked"), 1);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
}

TEST_F(MenuPanel, AShiftClickOnACheckKeepsTheMenuAPlainClickClosesIt) {
  IMenuPanel *pmp = Spawn({AddCheckStep("Wrap")}, {100, 100, 100, 100});
  IMenuCheck *pmc = static_cast<IMenuCheck *>(guiGetObjectInterface(ControlOf(pmp, 0)));
  const Vector2l vCheck = CentreOf(ControlOf(pmp, 0));
  Mouse(vCheck, MET_MOUSE_MOVE);
  // Shift is held over both the press and the release. That click checks the item and leaves the
  // panel open; the next, without Shift, unchecks it and closes the panel.
  HoldModifiers(WND_MOD_SHIFT);
  Mouse(vCheck, MET_LMOUSE_DOWN);
  Mouse(vCheck, MET_LMOUSE_UP);
  EXPECT_TRUE(IMenuCheck::IsChecked(pmc));
  EXPECT_EQ(guiGetRootMenuPanel(), pmp);
  HoldModifiers(WND_MOD_SHIFT, FALSE);
  Mouse(vCheck, MET_LMOUSE_DOWN);
  Mouse(vCheck, MET_LMOUSE_UP);
  EXPECT_FALSE(IMenuCheck::IsChecked(pmc));
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
}

TEST_F(MenuPanel, ExecutingThreeLevelsDeepClosesAllAndRestoresTheEarlierActivation) {
  const IDENT idGroup = Id("ActivationGroup.TestBefore");
  CTestPanel *ptpBefore = NewPanel({500, 400, 600, 500});
  guiInitializeNode(ptpBefore);
  IActivationAugment *paa = guiAddActivationAugment(ptpBefore);
  IActivationAugment::AddGroup(paa, idGroup, TRUE);
  IActivationAugment::RequestActivation(paa, idGroup);
  // The group has to be active before the first menu opens, or the last check would have no
  // earlier activation to find restored.
  ASSERT_EQ(guiGetActiveNodeInGroup(idGroup), ptpBefore);
  CTestPanel *ptpTarget = NewPanel({600, 500, 700, 550}, nullptr, {"Message.TestPicked"});
  // The fillers are built from the innermost menu outwards, because a spawner step takes the
  // filler of the menu it opens.
  CCustomMenuFiller *pcmf3 = Filler({AddMessageItemStep("Deep", "Message.TestPicked", ptpTarget)});
  CCustomMenuFiller *pcmf2 = Filler({AddSpawnerStep("Third", pcmf3)});
  IMenuPanel *pmp1 = Spawn({AddSpawnerStep("Second", pcmf2)}, {100, 100, 100, 100});
  // Executing a spawner opens its sub-menu, which becomes the innermost panel. Each pointer is
  // therefore fetched before the next message goes out.
  guiSendMessage(ControlOf(pmp1, 0), Id("Message.Execute"));
  IMenuPanel *pmp2 = guiGetInnermostMenuPanel();
  guiSendMessage(ControlOf(pmp2, 0), Id("Message.Execute"));
  IMenuPanel *pmp3 = guiGetInnermostMenuPanel();
  ASSERT_TRUE(pmp1 != pmp2 && pmp2 != pmp3 && pmp3 != nullptr);
  // The keyboard opened them with their first control highlighted.
  EXPECT_EQ(Impl(pmp3)->Selected(), ControlOf(pmp3, 0));
  guiSendMessage(ControlOf(pmp3, 0), Id("Message.Execute"));
  RunAfterDispatch();
  EXPECT_EQ(ptpTarget->Heard("Message.TestPicked"), 1);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  for (IMenuPanel *pmp : {pmp1, pmp2, pmp3}) EXPECT_TRUE(guiIsNodeTerminated(Impl(pmp)));
  EXPECT_EQ(RegulatorCount(), 0);
  EXPECT_EQ(guiGetActiveNodeInGroup(idGroup), ptpBefore);
}

TEST_F(MenuPanel, AnUnrelatedMenuClosesTheOpenOneAMenuMasteredInsideItDoesNot) {
  IMenuPanel *pmpRoot = Spawn({AddItemStep("Inside")}, {100, 100, 100, 100});
  // The last argument is a control of the open panel, so the new menu nests one level below it.
  // The later menu has ptpOther as its master, outside the open menus, and so takes their place.
  IMenuPanel *pmpInner = Spawn({AddItemStep("Context")}, {300, 100, 300, 100}, GNS_RIGHT, ControlOf(pmpRoot, 0));
  EXPECT_EQ(guiGetRootMenuPanel(), pmpRoot);
  EXPECT_FALSE(guiIsNodeTerminated(Impl(pmpRoot)));
  // Sub-menus lie above their openers, menus above ordinary nodes.
  EXPECT_GE(Impl(pmpRoot)->GetPriority(), 150000);
  EXPECT_EQ(Impl(pmpInner)->GetPriority(), Impl(pmpRoot)->GetPriority() + 10);
  CTestPanel *ptpOther = NewPanel({600, 500, 700, 550});
  IMenuPanel *pmpOther = Spawn({AddItemStep("Elsewhere")}, {500, 100, 500, 100}, GNS_RIGHT, ptpOther);
  EXPECT_TRUE(guiIsNodeTerminated(Impl(pmpRoot)));
  EXPECT_EQ(guiGetRootMenuPanel(), pmpOther);
}

TEST_F(MenuPanel, HoveringAnotherControlClosesTheSubMenuTheSameSpawnerDoesNotReopenIt) {
  // Items without a command are locked and take no hover: these send a message.
  CTestPanel *ptpTarget = NewPanel({600, 500, 700, 550}, nullptr, {"Message.TestPicked"});
  CCustomMenuFiller *pcmfSub = Filler({AddMessageItemStep("Inner", "Message.TestPicked", ptpTarget)});
  IMenuPanel *pmp = Spawn({AddSpawnerStep("More", pcmfSub), AddMessageItemStep("Other", "Message.TestPicked", ptpTarget)},
                          {100, 100, 100, 100});
  const Vector2l vSpawner = CentreOf(ControlOf(pmp, 0));
  // Hovering the spawner is enough to open its sub-menu; no button is pressed in this test.
  Mouse(vSpawner, MET_MOUSE_MOVE);
  IMenuPanel *pmpSub = guiGetInnermostMenuPanel();
  ASSERT_NE(pmpSub, nullptr);
  ASSERT_NE(pmpSub, pmp);
  // Into the sub-menu and back onto its spawner: the same sub-menu stays.
  Mouse(CentreOf(ControlOf(pmpSub, 0)), MET_MOUSE_MOVE);
  Mouse(vSpawner, MET_MOUSE_MOVE);
  EXPECT_EQ(guiGetInnermostMenuPanel(), pmpSub);
  EXPECT_FALSE(guiIsNodeTerminated(Impl(pmpSub)));
  // A sibling row, unlike the spawner, ends the sub-menu, and the highlight moves to that row.
  Mouse(CentreOf(ControlOf(pmp, 1)), MET_MOUSE_MOVE);
  EXPECT_TRUE(guiIsNodeTerminated(Impl(pmpSub)));
  EXPECT_EQ(guiGetInnermostMenuPanel(), pmp);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 1));
}
