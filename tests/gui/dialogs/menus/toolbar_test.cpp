/*
 * Lays out toolbars of chosen widths and checks item sizes, keyboard order, sub-menus and painted
 * pixels. Items are added by hand, followed by Layout, or made by a filler through Recreate. Sizes
 * come from the toolbar's own item records, and an item that no longer fits is marked occluded.
 * The completer, a control at the right end, then stands in for such items, but it needs a filler
 * to show. The picture tests use a drawing fixture and examine its pixels directly.
 */
#include <limits>
#include <string>
#include <vector>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "gui/dialogs/menus/menu_templates.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/gui/dialogs/menus/toolbar_fixture.h"

namespace {
// Keeps the newest toolbar both as interface and as implementation. New has to run before the
// other helpers, which work on that pair.
class Toolbar : public MenuFixture {
protected:
  CToolbarControl2 *New(SLONG slWidth, SLONG slHeight = 20) {
    // An earlier toolbar is not terminated here; the members just move on to the new one.
    t_ptci = NewToolbar(af_pgnRoot, slWidth, slHeight);
    t_ptc = guiGetToolbarControl(t_ptci);
    return t_ptc;
  }
  // Items added by hand, without a filler: test nodes of no desired size.
  void AddPlainItems(INDEX ct) {
    // Adding does not lay the items out: a test calls Layout before it reads their sizes.
    for (INDEX i = 0; i < ct; i++) IMenuNode::AddMenuControl(t_ptci, NewPanel({0, 0, 5, 5}, t_ptc));
  }
  void Recreate(MenuSteps asteps) { t_ptc->Recreate(Filler(std::move(asteps))); }
  // Separators become "-" and base controls give their caption. Other nodes are left out.
  static std::vector<std::string> CaptionsOf(const std::vector<CGuiNode *> &apgn) {
    std::vector<std::string> astr;
    for (CGuiNode *pgn : apgn) {
      if (dynamic_cast<CMenuSeparator *>(pgn) != nullptr) {
        astr.push_back("-");
      } else if (CBaseControl *pbc = dynamic_cast<CBaseControl *>(pgn)) {
        astr.push_back(pbc->GetCaption().Text());
      }
    }
    return astr;
  }
  std::vector<std::string> PanelCaptions(CMenuPanel *pmp) {
    std::vector<CGuiNode *> apgn;
    // A null panel gives an empty list, so a sub-menu that failed to open shows up as a mismatch
    // and not as a crash.
    for (INDEX i = 0; pmp != nullptr && i < pmp->mp_ahgnControls.Count(); i++) apgn.push_back(pmp->ControlAt(i));
    return CaptionsOf(apgn);
  }

  IToolbarControl *t_ptci = nullptr;
  CToolbarControl2 *t_ptc = nullptr;
};

typedef std::vector<SLONG> Sizes;
typedef std::vector<std::string> Texts;
}  // namespace

TEST_F(Toolbar, AutomaticItemsShrinkOnePixelPerItemAndPassDownToTheirMinimum) {
  // Three items want 64 each, 192 in all. At 150 the excess is 42, 14 from each, which leaves 50.
  // At 149 it is 43: fourteen full rounds and one pixel more, taken from the first item. At 100
  // they stop at the minimum of 40 and need 120.
  const struct {
    SLONG slWidth;
    Sizes aslSizes;
    BOOL bThirdOccluded;
  } acase[] = {
      {150, {50, 50, 50}, FALSE},
      {100, {40, 40, 40}, TRUE},
      {149, {49, 50, 50}, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.slWidth);
    New(c.slWidth);
    AddPlainItems(3);
    t_ptc->Layout();
    EXPECT_EQ(ItemSizes(t_ptc), c.aslSizes);
    const CToolbarItem &tiThird = t_ptc->tc_atiItems[2];
    // An item starts where the ones before it end. At width 100 the third runs from 80 to 120,
    // past the edge, and so is occluded, though it still counts as visible.
    EXPECT_EQ(tiThird.ti_slOffset, c.aslSizes[0] + c.aslSizes[1]);
    EXPECT_TRUE(tiThird.ti_bVisible);
    EXPECT_EQ(tiThird.ti_bOccluded, c.bThirdOccluded);
    // Without a filler the completer stays hidden, however much is cut off.
    EXPECT_EQ(t_ptc->GetCompleter(), nullptr);
    Box2l box;
    guiRunResizePass();
    // The toolbar lies at x 0, so the node's absolute box can be compared with the computed sizes
    // directly.
    guiGetNodeAbsoluteBox(box, t_ptc->ItemNode(1));
    EXPECT_EQ(box.x0, c.aslSizes[0]);
    EXPECT_EQ(box.x1 - box.x0, c.aslSizes[1]);
  }
}

TEST_F(Toolbar, WeightedItemsShareTheRestAndFallToTheirMinimum) {
  const struct {
    // At 200 the automatic item takes 64 and the other 136 are shared 1 to 3, as 34 and 102. At 70
    // the weighted items fall back to 10 each and the automatic one shrinks to 50. At 60 it
    // reaches its own minimum, 40.
    SLONG slWidth;
    Sizes aslSizes;
  } acase[] = {
      {200, {64, 34, 102}},
      {70, {50, 10, 10}},
      {60, {40, 10, 10}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.slWidth);
    New(c.slWidth);
    AddPlainItems(3);
    for (INDEX i = 1; i < 3; i++) {
      CGuiNode *pgn = t_ptc->ItemNode(i);
      ForceItemSize(pgn, -1, 10);
      CSizeDescAugment *psda = guiGetTypedImpl<CSizeDescAugment>(guiGetSizeDescAugment(pgn));
      // ForceItemSize also forces a desired size. That has to be switched off again so that the
      // weight decides, while the forced minimum of 10 stays.
      psda->sda_bForceDesiredSize = FALSE;
      psda->sda_nsdH = NSD_WEIGHT;
      psda->sda_fParamH = i == 1 ? 1.0f : 3.0f;
    }
    t_ptc->Layout();
    EXPECT_EQ(ItemSizes(t_ptc), c.aslSizes);
  }
}

TEST_F(Toolbar, AnItemWithoutDesiredSizeIs64WideOr17High) {
  const struct {
    GNodeDirection gnd;
    SLONG slSize;
  } acase[] = {{GND_HORIZONTAL, 64}, {GND_VERTICAL, 17}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.gnd);
    New(300, 300);
    AddPlainItems(1);
    // The direction changes after the item was added, so Layout has to follow before the size is
    // read.
    IDirectionAugment::SetDirection(guiGetDirectionAugment(t_ptc), c.gnd);
    t_ptc->Layout();
    EXPECT_EQ(ItemSizes(t_ptc), Sizes{c.slSize});
  }
}

TEST_F(Toolbar, TheCompleterShowsWithAFillerAndListsOnlyOccludedItems) {
  New(100);
  Recreate({SizedItemStep("First"), SizedItemStep("Second"), SizedItemStep("Third")});
  // Recreate has already laid the items out here. The first two fill 0 to 80 and the third is cut
  // off.
  EXPECT_EQ(ItemSizes(t_ptc), (Sizes{40, 40, 40}));
  CGuiNode *pgnCompleter = t_ptc->GetCompleter();
  ASSERT_NE(pgnCompleter, nullptr);
  guiSendMessage(pgnCompleter, Id("Message.Execute"));
  EXPECT_EQ(t_ptc->Opened(), pgnCompleter);
  // The item that was cut off comes first, then a separator and the row for customizing.
  EXPECT_EQ(PanelCaptions(t_ptc->SubMenu()), (Texts{"Third", "-", "&Customize toolbar"}));
}

TEST_F(Toolbar, NextWrapsAndSkipsOccludedItems) {
  New(100);
  Recreate({SizedItemStep("First"), SizedItemStep("Second"), SizedItemStep("Third")});
  CGuiNode *pgnCompleter = t_ptc->GetCompleter();
  ASSERT_NE(pgnCompleter, nullptr);
  t_ptc->GotoFirstItem();
  EXPECT_EQ(t_ptc->Selected(), t_ptc->ItemNode(0));
  // The third item is occluded and is stepped over, while the completer takes its turn as the last
  // stop. From there the next step wraps to item 0, and one step back from item 0 returns to the
  // completer.
  const std::vector<CGuiNode *> apgnNext = {t_ptc->ItemNode(1), pgnCompleter, t_ptc->ItemNode(0)};
  for (CGuiNode *pgn : apgnNext) {
    t_ptc->GotoNextItem();
    EXPECT_EQ(t_ptc->Selected(), pgn);
  }
  t_ptc->GotoPrevItem();
  EXPECT_EQ(t_ptc->Selected(), pgnCompleter);
  t_ptc->GotoLastItem();
  EXPECT_EQ(t_ptc->Selected(), pgnCompleter);
}

TEST_F(Toolbar, SpawningTheOpenItemsMenuAgainClosesItAndDeactivatesTheToolbar) {
  New(300);
  Recreate({AddSpawnerStep("&File", Filler({AddItemStep("Inner")})), SizedItemStep("Other")});
  CGuiNode *pgnSpawner = t_ptc->ItemNode(0);
  guiSendMessage(pgnSpawner, Id("Message.Execute"));
  ASSERT_NE(t_ptc->SubMenu(), nullptr);
  EXPECT_EQ(t_ptc->Opened(), pgnSpawner);
  EXPECT_TRUE(t_ptc->IsActive());
  EXPECT_EQ(PanelCaptions(t_ptc->SubMenu()), Texts{"Inner"});
  // The same message works as a toggle: with this item's menu open it closes the menu, clears the
  // opened item and gives up the activation.
  guiSendMessage(pgnSpawner, Id("Message.Execute"));
  EXPECT_EQ(t_ptc->SubMenu(), nullptr);
  EXPECT_EQ(t_ptc->Opened(), nullptr);
  EXPECT_FALSE(t_ptc->IsActive());
}

TEST_F(Toolbar, RecreateWithoutFillerEmptiesTheToolbar) {
  New(300);
  AddPlainItems(3);
  // The node is fetched beforehand, because the emptied toolbar can no longer hand it out.
  CGuiNode *pgnFirst = t_ptc->ItemNode(0);
  guiSendMessage(t_ptc, Id("Message.RecreateToolbar"));
  EXPECT_EQ(IMenuNode::GetItemCount(t_ptci), 0);
  EXPECT_TRUE(guiIsNodeTerminated(pgnFirst));
}

TEST_F(Toolbar, ATemplateFillerOffersCustomizingBesideRecreating) {
  CMenuTemplate mt;
  mt.AddItem("Tool", IDENT(), nullptr, IDENT());
  guiRegisterMenuTemplate(&mt, 1, Id("ContextMenu.TestToolbar"));
  const struct {
    BOOL bTemplate;
    Texts astrMenu;
  } acase[] = {
      {TRUE, {"&Customize toolbar...", "&Recreate toolbar", "-", "Tool"}},
      {FALSE, {"&Recreate toolbar", "-", "Custom"}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.bTemplate);
    New(300);
    if (c.bTemplate) {
      const CContextMenuFiller cmf(Id("ContextMenu.TestToolbar"));
      t_ptc->Recreate(&cmf);
    } else {
      Recreate({AddItemStep("Custom")});
    }
    EXPECT_EQ(IMenuNode::GetItemCount(t_ptci), 1);
    CTestMenuNode *ptmn = NewMenuNode({0, 0, 200, 200}, FALSE);
    guiFillToolbarCustomizeMenu(t_ptc, static_cast<IMenuNode *>(guiGetObjectInterface(ptmn)));
    EXPECT_EQ(CaptionsOf(ptmn->tmn_apgnControls), c.astrMenu);
  }
}

namespace {
// The Toolbar fixture unchanged, under a second suite name.
class ToolbarZeroWeights : public Toolbar {};

// A "Message.SpawnSubMenu" from the node with an anchor argument of the
// type given; its answer.
ULONG SpawnWithAnchor(CGuiNode *pgn, CDataType *pdtAnchor, void *pvAnchor) {
  // Arguments are pushed in the order filler, anchor, side and index, and popped once the event
  // has answered. The filler is a typed null pointer; the test below shows that a spawner still
  // opens its menu with it.
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CMenuFiller>(), nullptr));
  guiPushArgumentPointer(CMetaPointer(pdtAnchor, pvAnchor));
  guiPushArgumentIndex(GNS_BOTTOM);
  guiPushArgumentIndex(0);
  const ULONG ul = guiFireEvent(pgn, IDENT::FromText("Message.SpawnSubMenu"));
  guiPopArguments();
  return ul;
}
}  // namespace

TEST_F(ToolbarZeroWeights, WeightsThatSumToNothingShareNothing) {
  const FLOAT fInf = std::numeric_limits<FLOAT>::infinity();
  // Sums of 0 and an infinite one give no usable share: dividing by 0, or infinity by infinity,
  // yields no width. The weighted items must then stay at their minimum of 10 and the automatic
  // one at 64.
  const struct { FLOAT fFirst, fSecond; } acase[] = {{0.0f, 0.0f}, {1.0f, -1.0f}, {fInf, 1.0f}};
  for (const auto &c : acase) {
    SCOPED_TRACE(testing::Message() << c.fFirst << " " << c.fSecond);
    New(200);
    AddPlainItems(3);
    for (INDEX i = 1; i < 3; i++) {
      CGuiNode *pgn = t_ptc->ItemNode(i);
      ForceItemSize(pgn, -1, 10);
      CSizeDescAugment *psda = guiGetTypedImpl<CSizeDescAugment>(guiGetSizeDescAugment(pgn));
      psda->sda_bForceDesiredSize = FALSE;
      psda->sda_nsdH = NSD_WEIGHT;
      psda->sda_fParamH = i == 1 ? c.fFirst : c.fSecond;
    }
    t_ptc->Layout();
    EXPECT_EQ(ItemSizes(t_ptc), (Sizes{64, 10, 10}));
  }
}

TEST_F(ToolbarZeroWeights, ASpawnAnchorThatIsNoBoxIsRefused) {
  New(300);
  Recreate({AddSpawnerStep("&File", Filler({AddItemStep("Inner")}))});
  CGuiNode *pgnSpawner = t_ptc->ItemNode(0);
  // The anchor points to a real object, so the refusal has to come from its type and not from a
  // null pointer.
  INDEX iNotABox = 7;
  EXPECT_EQ(SpawnWithAnchor(pgnSpawner, mdGetType<INDEX>(), &iNotABox), 0u);
  EXPECT_EQ(t_ptc->SubMenu(), nullptr);
  // The same from a menu panel's spawner.
  IMenuPanel *pmp = Spawn({AddSpawnerStep("&More", Filler({AddItemStep("Inner")}))}, {10, 10, 20, 20});
  ASSERT_NE(pmp, nullptr);
  EXPECT_EQ(SpawnWithAnchor(ControlOf(pmp, 0), mdGetType<INDEX>(), &iNotABox), 0u);
  EXPECT_EQ(Impl(pmp)->SubMenu(), nullptr);
  // A box still opens the sub-menu.
  Box2l box = {0, 0, 40, 20};
  EXPECT_EQ(SpawnWithAnchor(pgnSpawner, mdGetType<Box2l>(), &box), 1u);
  EXPECT_NE(t_ptc->SubMenu(), nullptr);
}

namespace {
class ToolbarPicture : public DecoratorFixture {
protected:
  void TearDown(void) override {
    // The fixture owns the fillers its tests create with new and deletes them here.
    for (CCustomMenuFiller *pcmf : tp_apcmf) memDeleteObject(pcmf);
    DecoratorFixture::TearDown();
  }
  // Needs no user data. The steps give the items the same forced sizes as in the layout tests, so
  // three of them overflow a width of 100.
  static SLONG FillThree(void *, IMenuNode *pmn) {
    for (const char *str : {"One", "Two", "Six"}) SizedItemStep(str)(pmn);
    return 1;
  }
  // Pixels that are not 0 in the columns, over the toolbar's rows.
  INDEX InkIn(const Box2l &box, PIX xFrom, PIX xTo) const {
    INDEX ct = 0;
    for (PIX y = box.y0; y < box.y1; y++) {
      for (PIX x = xFrom; x < xTo; x++) ct += At(x, y) != 0 ? 1 : 0;
    }
    return ct;
  }
  std::vector<CCustomMenuFiller *> tp_apcmf;
};
}  // namespace

TEST_F(ToolbarPicture, TheCompleterIconInksOnlyTheRightmost13Columns) {
  for (BOOL bFiller : {TRUE, FALSE}) {
    SCOPED_TRACE(bFiller);
    // Ink left from the round before would be counted again.
    Clear();
    IToolbarControl *ptci = NewToolbar(af_pgnRoot, 100);
    CToolbarControl2 *ptc = guiGetToolbarControl(ptci);
    if (bFiller) {
      tp_apcmf.push_back(new (mdGetType<CCustomMenuFiller>()) CCustomMenuFiller(nullptr, &FillThree));
      ptc->Recreate(tp_apcmf.back());
    } else {
      for (INDEX i = 0; i < 3; i++) IMenuNode::AddMenuControl(ptci, NewPanel({0, 0, 5, 5}, ptc));
      ptc->Layout();
    }
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, ptc);
    ASSERT_EQ(box.x1 - box.x0, 100);
    // The completer is stored as a handle, so it is resolved to an object first and then to its
    // node, the holder that paints the icon.
    CGuiNode *pgnHolder = guiGetNode(static_cast<IGuiObject *>(hdlHandleToPointer(ptc->tc_hhdiCompleter)));
    ASSERT_NE(pgnHolder, nullptr);
    // With a filler the completer alone, its icon and nothing else; without
    // one the whole toolbar, whose completer is hidden.
    Paint(bFiller ? pgnHolder : static_cast<CGuiNode *>(ptc));
    const Box2l boxRows = {box.x0, box.y0, box.x1, box.y1};
    // The toolbar is 100 wide, so the columns 0 to 86 must stay empty and the icon has 87 to 99.
    EXPECT_EQ(InkIn(boxRows, 0, box.x1 - 13), 0);
    if (bFiller) {
      EXPECT_GT(InkIn(boxRows, box.x1 - 13, box.x1), 0);
    } else {
      EXPECT_EQ(InkIn(boxRows, box.x1 - 13, box.x1), 0);
    }
    // The toolbar is really destroyed before the next round creates one in the same place.
    guiTerminateNode(ptc);
    guiRunDeferredDestruction();
  }
}

TEST_F(ToolbarPicture, AfterHomeTheFirstItemsFrameRunsAlongItsBox) {
  IToolbarControl *ptci = NewToolbar(af_pgnRoot, 100);
  CToolbarControl2 *ptc = guiGetToolbarControl(ptci);
  tp_apcmf.push_back(new (mdGetType<CCustomMenuFiller>()) CCustomMenuFiller(nullptr, &FillThree));
  ptc->Recreate(tp_apcmf.back());
  ptc->GotoFirstItem();
  ASSERT_EQ(ptc->Selected(), ptc->ItemNode(0));
  Paint(ptc);
  Box2l box;
  guiGetNodeAbsoluteBox(box, ptc->ItemNode(0));
  // The items have shrunk from 64 to 40, so the frame has to follow the laid-out box and not the
  // desired width.
  ASSERT_EQ(box.x1 - box.x0, 40);
  const ULONG ulFrame = guiGetColor(Id("SelectedBorderColor"));
  // The box ends before x1 and y1, so the last framed column and row are x1 - 1 and y1 - 1.
  for (PIX x = box.x0; x < box.x1; x++) {
    EXPECT_EQ(At(x, box.y0), ulFrame) << x;
    EXPECT_EQ(At(x, box.y1 - 1), ulFrame) << x;
  }
  for (PIX y = box.y0; y < box.y1; y++) {
    EXPECT_EQ(At(box.x0, y), ulFrame) << y;
    EXPECT_EQ(At(box.x1 - 1, y), ulFrame) << y;
  }
  // The second item is not framed.
  EXPECT_NE(At(box.x1 + 1, box.y0), ulFrame);
}
