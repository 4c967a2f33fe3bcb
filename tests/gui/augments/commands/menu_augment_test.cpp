/*
 * Checks when a node's menu augment opens and closes a menu, where it anchors the menu and which
 * messages the node hears. Opening fires Message.SpawnSubMenu, and the fixture's OnSpawnSubMenu
 * notes the arguments, builds a panel with a menu handle and pushes that handle back as the
 * answer. GetSpawnedMenu gives this panel until a further press, TerminateMenu, another menu or
 * the end of the node closes it. The node keeps the messages it heard in order, so tests can
 * compare whole sequences.
 */
#include <gtest/gtest.h>

#include "core/meta/types/declare.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

// A filler that fills nothing; the sub-menu subscriber below makes the menus.
class CTestMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  SLONG CopyFrom(const CMenuFiller &) override { return 1; }
  CMenuFiller *Clone(void) const override { return new (mdGetType<CTestMenuFiller>()) CTestMenuFiller; }
  SLONG Fill(IMenuNode *) override { return 1; }
};

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // Registers the filler with CMenuFiller as its base, so that mdGetType has a type for it and
  // derivation can be checked.
  MD_CLASS(CTestMenuFiller, CMenuFiller, 1)
  MD_END_CLASS()
}  // clang-format on

namespace {
constexpr const char *SPAWNED = "Message.MenuSpawned";
constexpr const char *TERMINATED = "Message.MenuTerminated";

// A node with a menu augment; each "Message.SpawnSubMenu" it fires makes a
// test node with a menu panel's handle and appends it, as a menu would.
class MenuAugment : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    ma_ptp = NewPanel({0, 0, 200, 100}, nullptr, {SPAWNED, TERMINATED});
    guiSubscribeEvent(ma_ptp, Id("Message.SpawnSubMenu"), this, &OnSpawnSubMenu, "Desc.Test");
    ma_pma = guiAddMenuAugment(ma_ptp, Id("Menu.Context"));
    // The filler is a fixture member passed by address. OnSpawnSubMenu checks only its type, not
    // that it is this very object.
    IMenuAugment::SetMenuFiller(ma_pma, &ma_tmf, Id("Menu.Context"));
  }
  static ULONG OnSpawnSubMenu(void *pvFixture, CGuiObject *) {
    MenuAugment *pma = static_cast<MenuAugment *>(pvFixture);
    const CMetaPointer mpFiller = guiGetArgumentPointer(0);
    const CMetaPointer mpAnchor = guiGetArgumentPointer(1);
    // Packs the two index arguments into one number, so 3 and 0 are kept as 30. This happens
    // before the argument check, so a call with bad arguments leaves an entry too.
    pma->ma_aiModes.push_back(guiGetArgumentIndex(2) * 10 + guiGetArgumentIndex(3));
    // The arguments are checked after they have all been read, and the anchor must not be null
    // because it is dereferenced below.
    if (!guiArgumentsOk() || mpAnchor.mp_pvObject == nullptr) return FALSE;
    EXPECT_TRUE(CDataType::IsDerivedFrom(mpFiller.mp_pdtType, mdGetType<CTestMenuFiller>()));
    // Copied by value, so that the tests can compare the box after the call without relying on the
    // caller's box still being there.
    pma->ma_aboxAnchors.push_back(*static_cast<const Box2l *>(mpAnchor.mp_pvObject));
    CTestPanel *ptp = new (mdGetType<CTestPanel>()) CTestPanel;
    IMenuPanel *pmp = new (mdGetType<IMenuPanel>()) IMenuPanel;
    pmp->goi_id = Id("Panel.Menu");
    // The link ties the handle that is returned to the panel, which is how GetSpawnedMenu can give
    // the panel itself.
    guiLinkObject(ptp, pmp);
    guiSetNodeParent(ptp, guiGetRootNode());
    // Placed far from the node's own 200 x 100 box, so that later presses at 50, 50 still hit the
    // node and not the menu.
    guiSetNodePlacementBox(ptp, 600, 500, 700, 550);
    pma->ma_apgnMenus.push_back(ptp);
    guiPushArgumentPointer(CMetaPointer(mdGetType<IMenuPanel>(), pmp));
    return TRUE;
  }
  static void Mouse(MouseEventType met, SLONG slX = 50, SLONG slY = 50) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  CGuiNode *Spawned(void) const { return IMenuAugment::GetSpawnedMenu(ma_pma); }

  CTestPanel *ma_ptp = nullptr;
  IMenuAugment *ma_pma = nullptr;
  CTestMenuFiller ma_tmf;
  std::vector<CGuiNode *> ma_apgnMenus;
  std::vector<Box2l> ma_aboxAnchors;
  std::vector<INDEX> ma_aiModes;
};
}  // namespace

TEST_F(MenuAugment, APlainRightPressOpensItAndTheNextPressClosesIt) {
  IMenuAugment::SetAutoSpawn(ma_pma, Id("Menu.Context"));
  // After SetAutoSpawn alone, the trigger is a right press without modifiers, so neither Control
  // with the right button nor a plain left press may open the menu.
  HoldModifiers(WND_MOD_CONTROL);
  Mouse(MET_RMOUSE_DOWN);
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  EXPECT_EQ(Spawned(), nullptr);
  Mouse(MET_LMOUSE_DOWN);
  EXPECT_EQ(Spawned(), nullptr);
  Mouse(MET_RMOUSE_DOWN);
  ASSERT_EQ(ma_apgnMenus.size(), 1u);
  EXPECT_EQ(Spawned(), ma_apgnMenus[0]);
  EXPECT_EQ(IMenuAugment::GetMenuIdent(ma_pma), Id("Menu.Context"));
  EXPECT_EQ(ma_aiModes, (std::vector<INDEX>{30}));
  // The next press of any button closes it, is taken, and opens nothing.
  EXPECT_NE(guiFireMouseEvent(ma_ptp, Id("Event.Mouse"), MET_MMOUSE_DOWN, nullptr), 0u);
  EXPECT_EQ(Spawned(), nullptr);
  EXPECT_TRUE(guiIsNodeTerminated(ma_apgnMenus[0]));
  // The first of these presses opens the second menu and the next one closes it without opening a
  // third, so two menus were made and none is open.
  Mouse(MET_RMOUSE_DOWN);
  Mouse(MET_RMOUSE_DOWN);
  EXPECT_EQ(ma_apgnMenus.size(), 2u);
  EXPECT_EQ(Spawned(), nullptr);
  EXPECT_EQ(IMenuAugment::GetMenuIdent(ma_pma), IDENT());
  EXPECT_EQ(ma_ptp->tp_astrHeard,
            (std::vector<std::string>{"Message.MenuSpawned(Menu.Context)", "Message.MenuTerminated(Menu.Context)",
                                      "Message.MenuSpawned(Menu.Context)", "Message.MenuTerminated(Menu.Context)"}));
}

// Adding triggers also ends the default one: the plain right press that opened the menu in the
// test above is a case that must fail here.
TEST_F(MenuAugment, TriggersOpenOnTheirButtonWithExactlyTheirModifiers) {
  IMenuAugment::SetAutoSpawn(ma_pma, Id("Menu.Context"));
  IMenuAugment::AddAutoSpawnEvent(ma_pma, 0, MET_LMOUSE_DOWN, Id("Menu.Context"));
  IMenuAugment::AddAutoSpawnEvent(ma_pma, WND_MOD_CONTROL, MET_RMOUSE_DOWN, Id("Menu.Context"));
  const struct {
    ULONG ulHeld;
    MouseEventType met;
    BOOL bOpens;
  } acase[] = {
      {0, MET_LMOUSE_DOWN, TRUE},
      {WND_MOD_CONTROL, MET_RMOUSE_DOWN, TRUE},
      {0, MET_RMOUSE_DOWN, FALSE},
      {WND_MOD_CONTROL, MET_LMOUSE_DOWN, FALSE},
      {WND_MOD_CONTROL | WND_MOD_SHIFT, MET_RMOUSE_DOWN, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.met);
    HoldModifiers(c.ulHeld);
    Mouse(c.met);
    HoldModifiers(c.ulHeld, FALSE);
    EXPECT_EQ(Spawned() != nullptr, c.bOpens);
    // A menu left open would take the next case's press to close itself, and that case would fail
    // to open one.
    if (Spawned() != nullptr) IMenuAugment::TerminateMenu(ma_pma);
  }
}

// The anchors are compared in order. The cursor gives an empty box at its point, {40, 70, 40, 70};
// with the cursor disabled the node's box {20, 30, 220, 130} is used; a box passed in comes before
// both.
TEST_F(MenuAugment, TheAnchorIsTheCursorTheNodeOrTheOneGiven) {
  guiSetNodePlacementBox(ma_ptp, 20, 30, 220, 130);
  wndSetCursorPos({40, 70});
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  IMenuAugment::DisableSpawnAtCursor(ma_pma, Id("Menu.Context"));
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  const Box2l boxGiven = {1, 2, 3, 4};
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), &boxGiven);
  EXPECT_EQ(ma_aboxAnchors, (std::vector<Box2l>{{40, 70, 40, 70}, {20, 30, 220, 130}, {1, 2, 3, 4}}));
}

TEST_F(MenuAugment, ASecondMenuClosesTheFirst) {
  // SetUp made only the Menu.Context entry, so the second menu needs its own entry before it can
  // have a filler.
  IMenuAugment::AddMenuEntry(ma_pma, Id("Menu.Other"));
  IMenuAugment::SetMenuFiller(ma_pma, &ma_tmf, Id("Menu.Other"));
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Other"), nullptr);
  ASSERT_EQ(ma_apgnMenus.size(), 2u);
  EXPECT_TRUE(guiIsNodeTerminated(ma_apgnMenus[0]));
  EXPECT_EQ(Spawned(), ma_apgnMenus[1]);
  EXPECT_EQ(IMenuAugment::GetMenuIdent(ma_pma), Id("Menu.Other"));
  // The first menu's termination is heard before the second menu's spawn, so a listener does not
  // see two menus open at once.
  EXPECT_EQ(ma_ptp->tp_astrHeard,
            (std::vector<std::string>{"Message.MenuSpawned(Menu.Context)", "Message.MenuTerminated(Menu.Context)",
                                      "Message.MenuSpawned(Menu.Other)"}));
}

TEST_F(MenuAugment, TheNodesEndClosesItsMenu) {
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  ASSERT_NE(Spawned(), nullptr);
  guiTerminateNode(ma_ptp);
  EXPECT_TRUE(guiIsNodeTerminated(ma_apgnMenus[0]));
  // The node is terminated but not yet freed, so its list can still be read; the deferred
  // destruction runs after the last read.
  EXPECT_EQ(ma_ptp->Heard(TERMINATED), 1);
  EXPECT_EQ(ma_ptp->tp_astrHeard.back(), "Message.MenuTerminated(Menu.Context)");
  guiRunDeferredDestruction();
}

TEST_F(MenuAugment, ExecutingOpensTheFirstEntryThatAsksForIt) {
  IMenuAugment::AddMenuEntry(ma_pma, Id("Menu.DropDown"));
  // A duplicate identifier is accepted and makes an entry of its own: Menu.Context from SetUp and
  // two of Menu.DropDown give the count of 3 below. Index 1 is therefore the entry that lookups
  // find.
  IMenuAugment::AddMenuEntry(ma_pma, Id("Menu.DropDown"));
  IMenuAugment::SetMenuFiller(ma_pma, &ma_tmf, Id("Menu.DropDown"));
  // Only the first entry of an identifier is ever found.
  IMenuAugment::SetSpawnOnExecute(ma_pma, Id("Menu.DropDown"));
  CMenuAugment *pmaImpl = guiGetTypedImpl<CMenuAugment>(ma_pma);
  ASSERT_EQ(pmaImpl->ma_cmeMenuEntries.Count(), 3);
  EXPECT_TRUE(pmaImpl->ma_cmeMenuEntries[1]->me_bSpawnOnExecute);
  EXPECT_FALSE(pmaImpl->ma_cmeMenuEntries[2]->me_bSpawnOnExecute);
  // The nonzero result shows that the execute event was taken, and the open menu's identifier
  // shows which entry answered.
  EXPECT_NE(guiFireEvent(ma_ptp, Id("Execute event")), 0u);
  EXPECT_EQ(IMenuAugment::GetMenuIdent(ma_pma), Id("Menu.DropDown"));
}

TEST_F(MenuAugment, WithoutASubscriberTheMenuStandsAloneAndAMissingEntryOpensNothing) {
  // No subscriber takes the sub-menu: the filler's menu and the node's own
  // are stand-alone panels; an entry that does not exist opens nothing.
  guiUnsubscribeEvent(ma_ptp, Id("Message.SpawnSubMenu"), this, &OnSpawnSubMenu);
  CCodeGuardCounter cgc;
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  // Without a filler the entry falls back to the node's own menu, so the next spawn still counts
  // as one.
  IMenuAugment::SetMenuFiller(ma_pma, nullptr, Id("Menu.Context"));
  EXPECT_EQ(guiGetTypedImpl<CMenuAugment>(ma_pma)->ma_cmeMenuEntries[0]->me_pmfFiller, nullptr);
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Context"), nullptr);
  IMenuAugment::SpawnMenu(ma_pma, Id("Menu.Missing"), nullptr);
  IMenuAugment::TerminateMenu(ma_pma);
  EXPECT_LE(cgc.Count(), 4);
  // Three spawns were asked for, but only the two of Menu.Context are heard; Menu.Missing gives no
  // message.
  EXPECT_EQ(ma_ptp->Heard(SPAWNED), 2);
  EXPECT_EQ(Spawned(), nullptr);
}
