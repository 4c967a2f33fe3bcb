/*
 * Checks what a menu node creates when it is filled and how the created controls behave on their
 * own, without key or mouse input. The first group fills test nodes, vertical and horizontal, and
 * inspects the controls they collected; the second measures single controls and works them through
 * their interface handles. Expected sizes are worked out from the measured text, so they hold for
 * whatever font is loaded. Handles are turned into implementations to reach fields that the
 * interfaces do not show.
 */
#include "core/errors/code_guard.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/enumerator_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_section.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"

namespace {
// Both fixtures add nothing; they just give the node tests and the control tests suite names of
// their own.
class MenuNode : public MenuFixture {};
class MenuControl : public MenuFixture {};

// Ctrl+Shift+Arrow Up.
constexpr ULONG CTRL_SHIFT_ARROW_UP = 0x80000000u | 0x20000000u | 128;

IDENT DefaultFont(void) { return Id("Font.Default_Normal"); }

// Gets from an interface handle to the object behind it, seen as class C.
template <class C> C *ImplOf(IGuiObject *pgoi) { return guiGetTypedImpl<C>(pgoi); }

// The order matters: the tests below find the controls by position, from the item at 0 to the
// separator at 4.
MenuSteps OneOfEach(const CMenuFiller *pmfSub) {
  return {AddItemStep("&Open"), AddCheckStep("Wrap"), AddSpawnerStep("More", pmfSub), AddSectionStep("Tools"),
          AddSeparatorStep()};
}
}  // namespace

TEST_F(MenuNode, OneFillGivesRowsToAVerticalNodeAndCompactControlsToAHorizontalOne) {
  // Made once and used by both rounds, so each spawner can be compared with the same source
  // filler.
  CCustomMenuFiller *pcmfSub = Filler({AddItemStep("Inner")});
  // The orientation alone decides the other columns. A vertical node gives full shortcut texts, an
  // offset of 15 and sub-menus to the right that open by themselves; a horizontal one gives short
  // texts, an offset of 2 and sub-menus below.
  const struct {
    BOOL bHorizontal;
    BOOL bShort;
    SLONG slOffset;
    GNodeSide gnsSpawn;
    BOOL bAutoSpawn;
    BOOL bIcon;
  } acase[] = {
      {FALSE, FALSE, 15, GNS_RIGHT, TRUE, TRUE},
      {TRUE, TRUE, 2, GNS_BOTTOM, FALSE, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.bHorizontal);
    CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, c.bHorizontal);
    CCustomMenuFiller *pcmf = Filler(OneOfEach(pcmfSub));
    EXPECT_EQ(IMenuNode::Fill(static_cast<IMenuNode *>(guiGetObjectInterface(ptmn)), pcmf), 1);
    ASSERT_EQ(ptmn->tmn_apgnControls.size(), 5u);
    CMenuItem *pmi = dynamic_cast<CMenuItem *>(ptmn->tmn_apgnControls[0]);
    CMenuCheck *pmc = dynamic_cast<CMenuCheck *>(ptmn->tmn_apgnControls[1]);
    CMenuSpawner *pms = dynamic_cast<CMenuSpawner *>(ptmn->tmn_apgnControls[2]);
    // Stops the test before the casts are used, should a control be of another class.
    ASSERT_TRUE(pmi != nullptr && pmc != nullptr && pms != nullptr);
    EXPECT_NE(dynamic_cast<CMenuSection *>(ptmn->tmn_apgnControls[3]), nullptr);
    EXPECT_NE(dynamic_cast<CMenuSeparator *>(ptmn->tmn_apgnControls[4]), nullptr);
    EXPECT_STREQ(pmi->GetCaption().Text(), "&Open");
    EXPECT_EQ(pmi->mi_bShortShortcuts, c.bShort);
    EXPECT_EQ(pmi->mi_slTextOffset, c.slOffset);
    EXPECT_EQ(pmc->mcc_bShortShortcuts, c.bShort);
    EXPECT_EQ(pmc->mcc_slTextOffset, c.slOffset);
    EXPECT_EQ(pms->ms_gnsSpawnDir, c.gnsSpawn);
    EXPECT_EQ(pms->ms_bAutoSpawn, c.bAutoSpawn);
    EXPECT_EQ(pms->ms_bShowShawnIcon, c.bIcon);
    EXPECT_EQ(pms->ms_slTextOffset, c.slOffset);
    // The spawner keeps a clone of its own.
    ASSERT_NE(pms->ms_pmfFiller, nullptr);
    EXPECT_NE(pms->ms_pmfFiller, pcmfSub);
    // The clone is another object but has the same user pointer, so it plays the very step list
    // the fixture stores.
    EXPECT_EQ(static_cast<CCustomMenuFiller *>(pms->ms_pmfFiller)->cmf_pvUser, pcmfSub->cmf_pvUser);
  }
}

TEST_F(MenuNode, ControlsAreNumberedInTheOrderAddedWhateverTheirKind) {
  CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
  IMenuNode::Fill(static_cast<IMenuNode *>(guiGetObjectInterface(ptmn)), Filler(OneOfEach(nullptr)));
  ASSERT_EQ(ptmn->tmn_apgnControls.size(), 5u);
  // Numbers start at 1 while the vector starts at 0: the control at index 4 has number 5. Sections
  // and separators are counted too.
  EXPECT_EQ(guiGetEnumClientNumber(ptmn->tmn_apgnControls[0], Id("EnumGroup.MenuItems")), 1);
  EXPECT_EQ(guiGetEnumClientNumber(ptmn->tmn_apgnControls[4], Id("EnumGroup.MenuItems")), 5);
}

TEST_F(MenuNode, AFillerWithoutCallbackAndABadHandleAddNothing) {
  CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
  IMenuNode *pmn = static_cast<IMenuNode *>(guiGetObjectInterface(ptmn));
  // Built without a callback or user pointer, so Fill has nothing to run and gives 0, the same as
  // for a null filler.
  CCustomMenuFiller cmfEmpty;
  EXPECT_EQ(IMenuNode::Fill(pmn, &cmfEmpty), 0);
  EXPECT_EQ(IMenuNode::Fill(pmn, nullptr), 0);
  // A null node is accepted: no item is made and the handle returned is null.
  EXPECT_EQ(IMenuNode::AddItem(nullptr, "Lost", IDENT(), nullptr, IDENT()), nullptr);
  EXPECT_EQ(IMenuNode::GetItemCount(pmn), 0);
}

TEST_F(MenuControl, AnItemIsAsWideAsItsCaptionMarginsAndShortcut) {
  // Two commands that differ in having a shortcut let the plain item serve as the base width for
  // the other.
  INDEX *pct = CountingCommand("CommandHandler.Super", "Command.TestMenuUp", CTRL_SHIFT_ARROW_UP);
  (void)pct;
  CountingCommand("CommandHandler.Super", "Command.TestMenuPlain");
  CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
  IMenuNode *pmn = static_cast<IMenuNode *>(guiGetObjectInterface(ptmn));
  IMenuItem *pmiPlain = IMenuNode::AddItem(pmn, "&Plain", Id("Command.TestMenuPlain"), nullptr, IDENT());
  IMenuItem *pmiUp = IMenuNode::AddItem(pmn, "&Plain", Id("Command.TestMenuUp"), nullptr, IDENT());
  const Vector2l vText = guiGetAcceleratedTextExtent("&Plain", DefaultFont());
  Vector2l vPlain, vUp;
  guiGetNodeDesiredSize(vPlain, ImplOf<CGuiNode>(pmiPlain));
  // The text offset of 15 on both sides and 3 more: a text 40 wide gives 40 + 30 + 3 = 73.
  EXPECT_EQ(vPlain.x, vText.x + 2 * 15 + 3);
  EXPECT_EQ(vPlain.y, vText.y + 3);
  // The full text is one string; the short form splits key and letters.
  const struct {
    BOOL bFull;
    const char *strKey;
    const char *strModifiers;
  } acase[] = {{TRUE, "Ctrl+Shift+Arrow Up", ""}, {FALSE, "AU", "cs"}};
  for (const auto &c : acase) {
    // The switch changes the flag that the text look-up below reads and also the desired size, so
    // both are checked after it.
    IMenuItem::SetFullShortcuts(pmiUp, c.bFull);
    CString strKey, strModifiers;
    ICommandAugment::GetShortcutText(guiGetCommandAugment(ImplOf<CGuiNode>(pmiUp)), strKey, strModifiers,
                                     ImplOf<CMenuItem>(pmiUp)->mi_bShortShortcuts);
    EXPECT_STREQ(strKey.Text(), c.strKey);
    EXPECT_STREQ(strModifiers.Text(), c.strModifiers);
    guiGetNodeDesiredSize(vUp, ImplOf<CGuiNode>(pmiUp));
    const SLONG slShortcut = guiGetTextWidth(c.strKey, DefaultFont()) + guiGetTextWidth(c.strModifiers, DefaultFont());
    // The shortcut adds its own width and one more gap of 15. With a base of 73 and a shortcut 30
    // wide the item is 118 wide. The short form measures key and modifiers apart and adds the two.
    EXPECT_EQ(vUp.x, vPlain.x + slShortcut + 15);
  }
}

TEST_F(MenuControl, SectionsAndSeparatorsHaveFixedRows) {
  // A real panel stands for the vertical case here, and the test node made below for the
  // horizontal one.
  IMenuPanel *pmp = guiCreateMenuPanel(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 10, 10), nullptr, IDENT());
  ASSERT_NE(pmp, nullptr);
  CTestMenuNode *ptmnBar = NewMenuNode({0, 0, 300, 20}, TRUE);
  IMenuNode *pmnBar = static_cast<IMenuNode *>(guiGetObjectInterface(ptmnBar));
  const struct {
    IMenuNode *pmn;
    BOOL bSection;
    Vector2l vSize;
  } acase[] = {{pmp, TRUE, {-1, 22}}, {pmp, FALSE, {-1, 6}}, {pmnBar, TRUE, {-1, 22}}, {pmnBar, FALSE, {6, -1}}};
  for (const auto &c : acase) {
    IGuiObject *pgoi = c.bSection ? static_cast<IGuiObject *>(IMenuNode::AddSection(c.pmn, "Group"))
                                  : static_cast<IGuiObject *>(IMenuNode::AddSeparator(c.pmn));
    Vector2l v;
    // Asks the control itself, so the -1 arrives unchanged for the comparison.
    ImplOf<CGuiNode>(pgoi)->GetDesiredSize(v);
    EXPECT_EQ(v.x, c.vSize.x);
    EXPECT_EQ(v.y, c.vSize.y);
  }
  guiTerminateNode(Impl(pmp));
}

TEST_F(MenuControl, ChecksAndItemsAreFoundAndSetThroughTheirHandles) {
  CTestMenuNode *ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
  IMenuNode *pmn = static_cast<IMenuNode *>(guiGetObjectInterface(ptmn));
  IMenuCheck *pmc = IMenuNode::AddCheck(pmn, "Wrap");
  // The check gets its identifier after it was added, and the search from the node must still find
  // it by that name.
  guiSetNodeIdentifier(ImplOf<CGuiNode>(pmc), Id("Check.Wrap"));
  IMenuNode::AddItem(pmn, "Open", IDENT(), nullptr, IDENT());
  EXPECT_EQ(guiFindMenuCheck(ptmn, Id("Check.Wrap")), pmc);
  // An identifier that no check has gives null, not the nearest control.
  EXPECT_EQ(guiFindMenuCheck(ptmn, Id("Check.None")), nullptr);
  IMenuCheck::Check(pmc);
  EXPECT_TRUE(IMenuCheck::IsChecked(pmc));
  IMenuCheck::Uncheck(pmc);
  EXPECT_FALSE(IMenuCheck::IsChecked(pmc));
  // A null handle reads as unchecked, so the result of a failed search can be passed straight in.
  EXPECT_FALSE(IMenuCheck::IsChecked(nullptr));
}
