/*
 * Sends real key events and mouse events to open menus and checks which menu is open, which
 * control is highlighted and what was executed. Each test spawns a menu from steps, then calls
 * Press, which queues a key and pumps the loop before it returns, so the expectations can follow
 * directly. The innermost menu shows how deep the sub-menus go, and the root menu shows whether
 * any is open. Control indices follow the order of the steps, sections and separators included.
 */
#include "core/handles/handles.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"

namespace {
// Set-1 scan codes; the arrows and their block come with the E0 prefix.
constexpr SLONG SC_ARROW_UP = 0x148;
// The prefix shows as 0x100 added to the base code: 0x50 becomes 0x150.
constexpr SLONG SC_ARROW_DOWN = 0x150;
constexpr SLONG SC_ARROW_LEFT = 0x14B;
constexpr SLONG SC_ARROW_RIGHT = 0x14D;
constexpr SLONG SC_HOME = 0x147;
constexpr SLONG SC_NUM_ENTER = 0x11C;
constexpr SLONG SC_F5 = 0x3F;
// Shortcut codes are numbered apart from scan codes: the left arrow is 0x14B when queued as a key
// and 130 when a shortcut is registered for it.
constexpr ULONG KEY_ARROW_LEFT = 130;
constexpr ULONG KEY_F5 = 85;

// Keys reach the menus through the windowed root's pump.
class MenuInput : public MenuFixture {
protected:
  void SetUp(void) override {
    MenuFixture::SetUp();
    WindowedRoot();
    // What is pending for the new window is taken before the test's keys:
    // after an earlier test restarted the GUI, the first key went with it.
    guiProcessMessages();
  }
  static void Press(SLONG slScanCode) {
    QueueKey(slScanCode);
    guiProcessMessages();
  }
};
}  // namespace

TEST_F(MenuInput, HomeSkipsALeadingSectionAndUpGoesBack) {
  IMenuPanel *pmp = Spawn({AddSectionStep("Group"), AddItemStep("First"), AddItemStep("Second")}, {100, 100, 100, 100});
  // Starts on the last item, so that Home has to move the highlight. Index 0 is the section, which
  // makes 1 the first item it can land on.
  Impl(pmp)->SelectItem(ControlOf(pmp, 2));
  Press(SC_HOME);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 1));
  // Up from the first selectable wraps past the section to the last.
  Press(SC_ARROW_UP);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 2));
}

TEST_F(MenuInput, ArrowDownWrapsAndFindsNothingAmongSectionsAndSeparators) {
  IMenuPanel *pmp = Spawn({AddItemStep("First"), AddSeparatorStep(), AddItemStep("Last")}, {100, 100, 100, 100});
  Impl(pmp)->SelectItem(ControlOf(pmp, 2));
  Press(SC_ARROW_DOWN);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 0));
  // The first menu is ended here so that the next one becomes the root menu, as the last
  // expectation requires.
  guiTerminateNode(Impl(pmp));
  IMenuPanel *pmpBare = Spawn({AddSectionStep("Group"), AddSeparatorStep()}, {100, 100, 100, 100});
  Press(SC_ARROW_DOWN);
  // With no selectable control the search has to end with nothing highlighted, and the menu stays
  // open.
  EXPECT_EQ(Impl(pmpBare)->Selected(), nullptr);
  EXPECT_EQ(guiGetRootMenuPanel(), pmpBare);
}

TEST_F(MenuInput, EnterAndNumEnterExecuteTheHighlightedItemOnly) {
  CTestPanel *ptpTarget = NewPanel({600, 500, 700, 550}, nullptr, {"Message.TestPicked"});
  for (SLONG slKey : {SC_ENTER, SC_NUM_ENTER}) {
    SCOPED_TRACE(slKey);
    // The target serves both rounds, so what it heard in the first is dropped and each round
    // counts from 0. The menu is spawned anew because executing its item closed the earlier one.
    ptpTarget->tp_astrHeard.clear();
    IMenuPanel *pmp = Spawn({AddMessageItemStep("Pick", "Message.TestPicked", ptpTarget)}, {100, 100, 100, 100});
    // Nothing highlighted: nothing happens.
    Press(slKey);
    RunAfterDispatch();
    EXPECT_EQ(ptpTarget->Heard("Message.TestPicked"), 0);
    ASSERT_EQ(guiGetRootMenuPanel(), pmp);
    Impl(pmp)->SelectItem(ControlOf(pmp, 0));
    Press(slKey);
    RunAfterDispatch();
    EXPECT_EQ(ptpTarget->Heard("Message.TestPicked"), 1);
    EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  }
}

TEST_F(MenuInput, EscapeClosesOneLevelAtATime) {
  // The last argument highlights the spawner from the start, so the right arrow has something to
  // open.
  IMenuPanel *pmp =
      Spawn({AddSpawnerStep("More", Filler({AddItemStep("Inner")}))}, {100, 100, 100, 100}, GNS_RIGHT, nullptr, TRUE);
  Press(SC_ARROW_RIGHT);
  IMenuPanel *pmpSub = guiGetInnermostMenuPanel();
  // If the sub-menu had not opened, the innermost menu would still be the root and the rest would
  // test the wrong panel.
  ASSERT_NE(pmpSub, pmp);
  EXPECT_EQ(Impl(pmpSub)->Selected(), ControlOf(pmpSub, 0));
  Press(SC_ESCAPE);
  EXPECT_TRUE(guiIsNodeTerminated(Impl(pmpSub)));
  EXPECT_EQ(guiGetInnermostMenuPanel(), pmp);
  // The spawner has the highlight back.
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 0));
  Press(SC_ESCAPE);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
}

TEST_F(MenuInput, ArrowLeftInTheRootPassesTheKeyOn) {
  // The counter shows where the key went: it stays at 0 while a menu uses the left arrow and
  // becomes 1 when the key gets through to the master's command.
  INDEX *pctLeft = CountingCommand("CommandHandler.TestMaster", "Command.TestMasterLeft", KEY_ARROW_LEFT);
  CTestPanel *ptpMaster = RoutedPanel({500, 400, 600, 500}, "CommandHandler.TestMaster");
  IMenuPanel *pmp =
      Spawn({AddSpawnerStep("More", Filler({AddItemStep("Inner")}))}, {100, 100, 100, 100}, GNS_RIGHT, ptpMaster, TRUE);
  Press(SC_ARROW_RIGHT);
  ASSERT_NE(guiGetInnermostMenuPanel(), pmp);
  // In a sub-menu the key collapses it; in the root it goes on.
  Press(SC_ARROW_LEFT);
  EXPECT_EQ(guiGetInnermostMenuPanel(), pmp);
  EXPECT_EQ(*pctLeft, 0);
  Press(SC_ARROW_LEFT);
  EXPECT_EQ(guiGetRootMenuPanel(), pmp);
  EXPECT_EQ(*pctLeft, 1);
}

TEST_F(MenuInput, AMainWindowShortcutIsDeadWhileAMenuIsOpen) {
  INDEX *pctF5 = CountingCommand("CommandHandler.TestWindow", "Command.TestWindowF5", KEY_F5);
  RoutedPanel({500, 400, 600, 500}, "CommandHandler.TestWindow");
  // Pressed once with no menu open, to show that the shortcut works; otherwise an unchanged count
  // later would prove nothing.
  Press(SC_F5);
  EXPECT_EQ(*pctF5, 1);
  IMenuPanel *pmp = Spawn({AddItemStep("First"), AddItemStep("Second")}, {100, 100, 100, 100});
  Press(SC_F5);
  EXPECT_EQ(*pctF5, 1);
  // The menu's own keys still work.
  Press(SC_ARROW_DOWN);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 0));
}

TEST_F(MenuInput, AClickOutsideClosesEveryMenuAndStillReachesItsNode) {
  CTestPanel *ptpOutside = NewPanel({600, 500, 700, 550});
  guiInitializeNode(ptpOutside);
  IMenuPanel *pmp =
      Spawn({AddSpawnerStep("More", Filler({AddItemStep("Inner")}))}, {100, 100, 100, 100}, GNS_RIGHT, nullptr, TRUE);
  // Executing the spawner by message opens its sub-menu without a mouse event that could disturb
  // the click checks.
  guiSendMessage(ControlOf(pmp, 0), Id("Message.Execute"));
  IMenuPanel *pmpSub = guiGetInnermostMenuPanel();
  ASSERT_NE(pmpSub, pmp);
  // A click on a menu closes nothing.
  Mouse(CentreOf(ControlOf(pmp, 0)), MET_LMOUSE_DOWN);
  EXPECT_EQ(guiGetRootMenuPanel(), pmp);
  // Taken after the click on the menu, so the rise can come only from the click at {650, 525}, the
  // middle of the outside panel.
  const INDEX ctBefore = ptpOutside->tp_ctMouse;
  Mouse({650, 525}, MET_LMOUSE_DOWN);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  EXPECT_TRUE(guiIsNodeTerminated(Impl(pmp)));
  EXPECT_GT(ptpOutside->tp_ctMouse, ctBefore);
}

TEST_F(MenuInput, ABottomSpawnerOpensOnArrowDownOnlyWhileSelected) {
  // A horizontal node gives its spawners the downward direction, so Arrow Down is the opening key
  // here and Arrow Right must do nothing.
  CTestMenuNode *ptmnBar = NewMenuNode({0, 0, 300, 20}, TRUE);
  IMenuSpawner *pms = IMenuNode::AddSpawner(static_cast<IMenuNode *>(guiGetObjectInterface(ptmnBar)), "File",
                                            Filler({AddItemStep("Open")}));
  // Not selected yet, so the key must open nothing.
  Press(SC_ARROW_DOWN);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  ISelectionAugment::SelectInGroup(guiGetSelectionAugment(guiGetTypedImpl<CGuiNode>(pms)),
                                   Id("SelectionGroup.Default"));
  Press(SC_ARROW_RIGHT);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  Press(SC_ARROW_DOWN);
  IMenuPanel *pmp = guiGetRootMenuPanel();
  ASSERT_NE(pmp, nullptr);
  // Below the spawner, its first item highlighted.
  EXPECT_EQ(BoxOf(pmp).y0, 20);
  EXPECT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 0));
}

TEST_F(MenuInput, TheRegulatorsComeWithTheFirstMenuAndGoWithTheRoot) {
  EXPECT_EQ(RegulatorCount(), 0);
  IMenuPanel *pmp =
      Spawn({AddSpawnerStep("More", Filler({AddItemStep("Inner")}))}, {100, 100, 100, 100}, GNS_RIGHT, nullptr, TRUE);
  // One regulator for each of the mouse, keyboard and command controllers. The sub-menu opened
  // next shares them, so the number stays 3.
  EXPECT_EQ(RegulatorCount(), 3);
  guiSendMessage(ControlOf(pmp, 0), Id("Message.Execute"));
  ASSERT_NE(guiGetInnermostMenuPanel(), pmp);
  EXPECT_EQ(RegulatorCount(), 3);
  // Ending the root menu while its sub-menu is open must take all three regulators away.
  guiTerminateNode(Impl(pmp));
  EXPECT_EQ(RegulatorCount(), 0);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
}
