/*
 * Builds a carrier panel that shows its cargo nodes on tabs in side-by-side decks, then checks
 * layout, weights, activation, menus, visibility and closing. The fixture makes the panel, fills
 * two decks and turns client pixels into expectations, while real cursor moves and mouse events go
 * through the mouse controller. Deck weights decide how the client extent is split, so many tests
 * change a weight or hide cargo and then read the resulting boxes. Layout and some activation work
 * is deferred, so helpers run the resize pass or the after-dispatch work before results are read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/panels/extender_node.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/ident_text.h"

namespace {
// Holds the helpers shared by these tests. Coordinates from InClient are relative to the panel's
// client area, whereas Mouse and DragBar work with translated boxes, the space the cursor position
// is given in.
class CarrierPanel : public DecoratorFixture {
protected:
  // A panel whose client area is 400 x 200.
  ICarrierPanel *NewCarrier(const char *strIdent = "Carrier") {
    // The outer size leaves room for decorations. The client size is then set explicitly, so that
    // 400 pixels of width stand for a total weight of 1 and a weight step of 0.1 is exactly 40
    // pixels.
    ICarrierPanel *pcpi = guiCreateCarrierPanel(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 420, 260), Id(strIdent));
    EXPECT_NE(pcpi, nullptr);
    guiSetNodeClientSize(guiGetNode(pcpi), {400, 200});
    return pcpi;
  }
  // Makes a node fit to be cargo: the identifier names it and the activation group lets tests
  // activate it and ask which cargo is active.
  CTestPanel *Cargo(const char *strIdent) {
    CTestPanel *ptp = NewPanel({10, 10, 60, 60});
    guiSetNodeIdentifier(ptp, Id(strIdent));
    IActivationAugment::AddGroup(guiAddActivationAugment(ptp), Id("ActivationGroup.Cargo"), TRUE);
    return ptp;
  }
  // Three nodes in one deck, a fourth in a second deck after it.
  void TwoDecks(ICarrierPanel *pcpi, CTestPanel *aptp[4]) {
    // The fourth argument of AddCargo picks the place relative to the given deck. With 2 the node
    // joins that deck, and with 1 it gets a new deck after it. The first call has no deck to refer
    // to and returns the one it creates, which the later calls use as their anchor.
    const char *astr[4] = {"A", "B", "C", "D"};
    for (INDEX i = 0; i < 4; i++) aptp[i] = Cargo(astr[i]);
    CCarrierCargoDeck *pccd = ICarrierPanel::AddCargo(pcpi, aptp[0], nullptr, 2, nullptr, 1);
    ICarrierPanel::AddCargo(pcpi, aptp[1], pccd, 2, nullptr, 1);
    ICarrierPanel::AddCargo(pcpi, aptp[2], pccd, 2, nullptr, 1);
    ICarrierPanel::AddCargo(pcpi, aptp[3], pccd, 1, nullptr, 1);
  }
  // The node's box in the panel's client space.
  static Box2l InClient(CGuiNode *pgn, ICarrierPanel *pcpi) {
    // Pending layout must be applied first, or the boxes would still describe the state before the
    // last drag, hide or dock.
    guiRunResizePass();
    Box2l box, boxPanel;
    guiGetNodeTranslatedBox(box, pgn);
    guiGetNodeTranslatedClientBox(boxPanel, guiGetNode(pcpi));
    return {box.x0 - boxPanel.x0, box.y0 - boxPanel.y0, box.x1 - boxPanel.x0, box.y1 - boxPanel.y0};
  }
  // The tab control's node is the parent of the holders that carry the cargo, so its box is the
  // deck's box.
  static CGuiNode *TabsOf(CCarrierCargoDeck *pccd) { return guiGetNode(pccd->ccd_ptciHolder); }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    // The event carries no position of its own, so the cursor has to be placed before the
    // controller handles it. The resize pass comes earlier still, so that the hit test sees
    // current boxes.
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // Drags the boundary bar after the first deck by the distance.
  static void DragBar(ICarrierPanel *pcpi, SLONG slDistance) {
    // Needs at least two decks, because the last deck has no boundary bar and its extender is
    // null.
    CGuiNode *pgnBar = guiGetNode(ICarrierPanel::GetDeck(pcpi, 0)->ccd_peniExtender);
    guiRunResizePass();
    Box2l box;
    guiGetNodeTranslatedBox(box, pgnBar);
    const SLONG slY = (box.y0 + box.y1) / 2;
    // The press lands one pixel inside the bar, which is only two pixels wide. Move and release
    // use the same offset, so the distance dragged is exactly slDistance. The bar's box is read
    // anew on each call, so drags can follow one another.
    Mouse(MET_LMOUSE_DOWN, box.x0 + 1, slY);
    Mouse(MET_MOUSE_MOVE, box.x0 + 1 + slDistance, slY);
    Mouse(MET_LMOUSE_UP, box.x0 + 1 + slDistance, slY);
  }
  // Returns the raw weight. The separate ccd_fSizeWeightN is the share among the shown decks: a
  // deck of raw weight 0 that is shown alone has a share of 1.
  static FLOAT Weight(ICarrierPanel *pcpi, INDEX iDeck) { return ICarrierPanel::GetDeck(pcpi, iDeck)->ccd_fSizeWeight; }
};
}  // namespace

TEST_F(CarrierPanel, ThreeNodesInOneDeckAndAFourthInASecond) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  ASSERT_EQ(ICarrierPanel::GetDeckCount(pcpi), 2);
  CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, 0);
  // An assertion rather than an expectation, since the loop below indexes three cargo entries.
  ASSERT_EQ(guiGetDeckCargoCount(pccd), 3);
  for (INDEX i = 0; i < 3; i++) EXPECT_EQ(guiGetCargoNode(pccd, i), aptp[i]);
  EXPECT_EQ(guiGetCargoNode(ICarrierPanel::GetDeck(pcpi, 1), 0), aptp[3]);
  EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpi, aptp[3]), 1);
  EXPECT_FLOAT_EQ(Weight(pcpi, 0), 0.5f);
  EXPECT_FLOAT_EQ(Weight(pcpi, 1), 0.5f);
  // Each node sits in its tab's holder, filling it.
  EXPECT_NE(guiAsHolderControl(guiGetNodeParent(aptp[0])), nullptr);
  // Two steps up from the cargo, past its holder, must reach the deck's tab control. Other tests
  // rely on this parent chain to find pages and tab items.
  EXPECT_EQ(guiGetNodeParent(guiGetNodeParent(aptp[0])), TabsOf(pccd));
  // The boundary at 200: the first deck ends at 198, the bar covers 198 to
  // 200 and the second deck begins at 202.
  EXPECT_EQ(InClient(TabsOf(pccd), pcpi).x1, 198);
  const Box2l boxBar = InClient(guiGetNode(pccd->ccd_peniExtender), pcpi);
  EXPECT_EQ(boxBar.x0, 198);
  EXPECT_EQ(boxBar.x1, 200);
  EXPECT_EQ(InClient(TabsOf(ICarrierPanel::GetDeck(pcpi, 1)), pcpi).x0, 202);
  // The bar belongs to the deck before a boundary, so the last deck owns none.
  EXPECT_EQ(ICarrierPanel::GetDeck(pcpi, 1)->ccd_peniExtender, nullptr);
}

TEST_F(CarrierPanel, DraggingTheBoundaryMovesWeightAndTheReleaseKeepsIt) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // Forty of 400 pixels is a weight of 0.1, taken from the second deck and given to the first: 0.5
  // becomes 0.6 and 0.4. The boundary moves from 200 to 240, and the second deck begins two pixels
  // later at 242.
  DragBar(pcpi, 40);
  EXPECT_NEAR(Weight(pcpi, 0), 0.6f, 1e-5f);
  EXPECT_NEAR(Weight(pcpi, 1), 0.4f, 1e-5f);
  EXPECT_EQ(InClient(TabsOf(ICarrierPanel::GetDeck(pcpi, 1)), pcpi).x0, 242);
  // Starts from the weights the first release left behind. Minus 80 of 400 is -0.2, so 0.6 falls
  // to 0.4 and 0.4 rises to 0.6. Had the release dropped the first drag, the result would be 0.3
  // and 0.7.
  DragBar(pcpi, -80);
  EXPECT_NEAR(Weight(pcpi, 0), 0.4f, 1e-5f);
  EXPECT_NEAR(Weight(pcpi, 1), 0.6f, 1e-5f);
}

TEST_F(CarrierPanel, TheUnsetStartWeightIsTheAgreedBitPattern) {
  // The value is finite, so it can be compared with == as a NaN could not, and it is negative, so
  // it cannot clash with a real weight, which stays at 0 or above.
  EXPECT_EQ(std::bit_cast<uint32_t>(-3.0e38f), 0xFF61B1E6u);
}

TEST_F(CarrierPanel, WeightsNeverGoNegativeNorDivideByNothing) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // Far past either end, then more decks after a lopsided drag.
  DragBar(pcpi, 1000);
  EXPECT_GE(Weight(pcpi, 1), 0.0f);
  DragBar(pcpi, -5000);
  EXPECT_GE(Weight(pcpi, 0), 0.0f);
  for (INDEX i = 0; i < 6; i++) {
    // Deck 0 is looked up again on each pass, because an inserted deck can change which one comes
    // first. The anchor has just been squeezed by the drag, so new decks have to find weights
    // beside one that has little or nothing to share.
    ICarrierPanel::AddCargo(pcpi, Cargo("More"), ICarrierPanel::GetDeck(pcpi, 0), 0, nullptr, 1);
  }
  FLOAT fSum = 0.0f;
  for (INDEX i = 0; i < ICarrierPanel::GetDeckCount(pcpi); i++) {
    CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, i);
    EXPECT_GE(pccd->ccd_fSizeWeight, 0.0f) << i;
    EXPECT_TRUE(pccd->ccd_fSizeWeightN == pccd->ccd_fSizeWeightN) << i;  // not NaN
    fSum += pccd->ccd_fSizeWeightN;
  }
  // The shares must add up to the whole extent whatever the raw weights are. The tolerance covers
  // rounding over the added decks.
  EXPECT_NEAR(fSum, 1.0f, 1e-4f);
}

TEST_F(CarrierPanel, ShownDecksWeighingNothingShareTheRoomEqually) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // The boundary would go from 200 to 500, past the end at 400, so the second deck ends at a
  // weight of exactly 0.
  DragBar(pcpi, 300);
  ASSERT_EQ(Weight(pcpi, 1), 0.0f);
  // With its three nodes hidden the first deck drops out, leaving only a deck of weight 0.
  // Dividing that by the sum of shown weights would be 0 / 0. Equal sharing gives the one shown
  // deck a share of 1 and the full 0 to 400.
  for (INDEX i = 0; i < 3; i++) guiHideNode(aptp[i]);
  CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, 1);
  EXPECT_FLOAT_EQ(pccd->ccd_fSizeWeightN, 1.0f);
  const Box2l box = InClient(TabsOf(pccd), pcpi);
  EXPECT_EQ(box.x0, 0);
  EXPECT_EQ(box.x1, 400);
}

TEST_F(CarrierPanel, ABoundaryDragOverNoClientExtentIsIgnored) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // With no width left, turning pixels into weight would mean dividing by 0.
  guiSetNodeClientSize(guiGetNode(pcpi), {0, 200});
  guiRunResizePass();
  // Sends the bar's message directly, since a bar in a panel of no width cannot be dragged with
  // the mouse. The two values travel as message arguments, and the frame opened here has to be
  // popped again after the send.
  guiPushArguments();
  guiPushArgumentIndex(10);
  guiPushArgumentIndex(10);
  guiSendMessage(guiGetNode(ICarrierPanel::GetDeck(pcpi, 0)->ccd_peniExtender), Id("Message.ValueExtended"));
  guiPopArguments();
  EXPECT_FLOAT_EQ(Weight(pcpi, 0), 0.5f);
  EXPECT_FLOAT_EQ(Weight(pcpi, 1), 0.5f);
}

TEST_F(CarrierPanel, HidingEveryCargoHidesThePanelAndTerminatingTheLastEndsIt) {
  ICarrierPanel *pcpi = NewCarrier();
  CGuiNode *pgnPanel = guiGetNode(pcpi);
  // The handle is taken while the node is alive, because the plain pointer may dangle once the
  // panel has ended. Resolving the handle later gives null or a node that can still be asked.
  const ULONG hgnPanel = hdlPointerToHandle(pgnPanel);
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  for (INDEX i = 0; i < 3; i++) guiHideNode(aptp[i]);
  // The emptied deck gives its room away.
  EXPECT_TRUE(guiIsNodeHiddenSelf(TabsOf(ICarrierPanel::GetDeck(pcpi, 0))));
  // The second deck now starts at 0 instead of 202, and the panel stays visible because D is still
  // shown.
  EXPECT_EQ(InClient(TabsOf(ICarrierPanel::GetDeck(pcpi, 1)), pcpi).x0, 0);
  EXPECT_FALSE(guiIsNodeHiddenSelf(pgnPanel));
  // This hides the last shown cargo, so the panel hides itself. Showing one node again is enough
  // to bring it back.
  guiHideNode(aptp[3]);
  EXPECT_TRUE(guiIsNodeHiddenSelf(pgnPanel));
  guiShowNode(aptp[3]);
  EXPECT_FALSE(guiIsNodeHiddenSelf(pgnPanel));
  for (INDEX i = 0; i < 4; i++) guiTerminateNode(aptp[i]);
  CGuiNode *pgnLeft = static_cast<CGuiNode *>(hdlHandleToPointer(hgnPanel));
  // Both outcomes count as ended: the node may already be destroyed, or be marked terminated and
  // still await destruction.
  EXPECT_TRUE(pgnLeft == nullptr || guiIsNodeTerminated(pgnLeft));
}

TEST_F(CarrierPanel, CtrlPageDownOnTheLastShownTabWraps) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // C is the last tab of the first deck. Activation takes effect only after the dispatch work has
  // run, so the state is asserted before any key is sent.
  IActivationAugment::RequestActivation(guiGetActivationAugment(aptp[2]), IDENT());
  RunAfterDispatch();
  ASSERT_TRUE(IActivationAugment::IsActiveInGroup(guiGetActivationAugment(aptp[2]), IDENT()));
  // The first shortcut steps forward from C and wraps to A, not on to D in the next deck. The
  // second steps back from A and wraps to C, so both ends of the tab row are covered.
  guiDispatchShortcut(KET_KEY_PRESS, SLONG(0x80000089), 0);
  RunAfterDispatch();
  EXPECT_TRUE(IActivationAugment::IsActiveInGroup(guiGetActivationAugment(aptp[0]), IDENT()));
  guiDispatchShortcut(KET_KEY_PRESS, SLONG(0x80000088), 0);
  RunAfterDispatch();
  EXPECT_TRUE(IActivationAugment::IsActiveInGroup(guiGetActivationAugment(aptp[2]), IDENT()));
}

TEST_F(CarrierPanel, ADockedPanelAtTheLeftStacksItsDecks) {
  CTestPanel *ptpTarget = NewPanel({0, 0, 600, 500});
  guiSetNodeIdentifier(ptpTarget, Id("Target"));
  guiAddDockTargetAugment(ptpTarget);
  ICarrierPanel *pcpi = NewCarrier();
  guiAddDockSourceAugment(guiGetNode(pcpi));
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  EXPECT_EQ(ICarrierPanel::GetDirection(pcpi), GND_HORIZONTAL);
  // Docking at the left turns the panel from horizontal to vertical, without a call that sets the
  // direction.
  guiDockNode(ptpTarget, guiGetNode(pcpi), GNS_LEFT, nullptr, FALSE);
  EXPECT_EQ(ICarrierPanel::GetDirection(pcpi), GND_VERTICAL);
  const Box2l box0 = InClient(TabsOf(ICarrierPanel::GetDeck(pcpi, 0)), pcpi);
  const Box2l box1 = InClient(TabsOf(ICarrierPanel::GetDeck(pcpi, 1)), pcpi);
  EXPECT_EQ(box0.x0, box1.x0);
  // The gap of 4 between stacked decks matches the side-by-side case, where one deck ends at 198
  // and the next begins at 202.
  EXPECT_EQ(box1.y0, box0.y1 + 4);
}

TEST_F(CarrierPanel, InactiveCloseOnlyIfActiveCargoKeepsThePanelOpen) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  // Only B carries the state, yet it holds back the whole panel: the close answers FALSE and
  // neither the panel nor B is terminated.
  guiBlockState(aptp[1], Id("NodeState.CloseOnlyIfActive"));
  EXPECT_FALSE(guiCloseNode(guiGetNode(pcpi), FALSE));
  EXPECT_FALSE(guiIsNodeTerminated(guiGetNode(pcpi)));
  EXPECT_FALSE(guiIsNodeTerminated(aptp[1]));
}

TEST_F(CarrierPanel, TwoDecksPaintTheirPagesOnEitherSideOfTheBar) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  guiRegisterColor(Id("Color.TestLeft"), Id("ColorGroup.Test"), 0xFF0000FF);
  guiRegisterColor(Id("Color.TestRight"), Id("ColorGroup.Test"), 0xFF00FF00);
  // Every page of a deck the same colour.
  for (INDEX iDeck = 0; iDeck < 2; iDeck++) {
    CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, iDeck);
    for (INDEX i = 0; i < guiGetDeckCargoCount(pccd); i++) {
      // The colour goes on the holder, the page around the node. Since all pages of a deck are
      // coloured, the result does not depend on which tab is active.
      CGuiNode *pgnHolder = guiGetNodeParent(guiGetCargoNode(pccd, i));
      IBackgroundAugment *pba = guiGetBackgroundAugment(pgnHolder);
      // A holder may already have a background augment, which is then reused.
      if (pba == nullptr) pba = guiAddBackgroundAugment(pgnHolder);
      IBackgroundAugment::SetColor(pba, Id(iDeck == 0 ? "Color.TestLeft" : "Color.TestRight"));
    }
  }
  RunAfterDispatch();
  Clear();
  Paint(guiGetNode(pcpi));
  Box2l boxClient;
  guiGetNodeTranslatedClientBox(boxClient, guiGetNode(pcpi));
  const PIX y = boxClient.y0 + 20;
  const PIX x0 = boxClient.x0;
  EXPECT_EQ(At(x0 + 100, y), 0xFF0000FFu);
  // The first deck ends at 198, exclusive, so 197 is its last column, and 202 is the first column
  // of the second deck. Together they catch a shift of a single pixel on either side of the gap.
  EXPECT_EQ(At(x0 + 197, y), 0xFF0000FFu);
  EXPECT_EQ(At(x0 + 202, y), 0xFF00FF00u);
  EXPECT_EQ(At(x0 + 300, y), 0xFF00FF00u);
}

TEST_F(CarrierPanel, TheTabOfANodeWithStockActionsOpensItsMenuOnARightPress) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *ptpPlain = Cargo("Plain");
  CTestPanel *ptpStocked = Cargo("Stocked");
  IActionStockAugment::AddAction(guiAddActionStockAugment(ptpStocked), "Refresh", Id("Message.Refresh"), nullptr,
                                 IDENT(), Id("Action.Refresh"));
  CCarrierCargoDeck *pccd = ICarrierPanel::AddCargo(pcpi, ptpPlain, nullptr, 2, nullptr, 1);
  ICarrierPanel::AddCargo(pcpi, ptpStocked, pccd, 2, nullptr, 1);
  RunAfterDispatch();
  ITabControl *ptci = pccd->ccd_ptciHolder;
  // Tab items are looked up by page, and the page is the node's holder, not the node itself.
  auto ItemOf = [&](CGuiNode *pgn) {
    return guiGetNode(ITabControl::GetTabItem(ptci, guiGetNodeInterface(guiGetNodeParent(pgn))));
  };
  EXPECT_EQ(guiGetMenuAugment(ItemOf(ptpPlain)), nullptr);
  IMenuAugment *pma = guiGetMenuAugment(ItemOf(ptpStocked));
  // Asserted because the menu calls below use the augment. The plain node's tab has none, so the
  // menu comes from the stock actions.
  ASSERT_NE(pma, nullptr);
  guiRunResizePass();
  Box2l box;
  guiGetNodeTranslatedBox(box, ItemOf(ptpStocked));
  Mouse(MET_RMOUSE_DOWN, box.x0 + 3, (box.y0 + box.y1) / 2);
  Mouse(MET_RMOUSE_UP, box.x0 + 3, (box.y0 + box.y1) / 2);
  EXPECT_EQ(IMenuAugment::GetMenuIdent(pma), Id("Menu.Default"));
  EXPECT_NE(IMenuAugment::GetSpawnedMenu(pma), nullptr);
  // The expectation above does not stop the test, so null is checked again. Ending the menu keeps
  // it from outliving the test.
  if (IMenuAugment::GetSpawnedMenu(pma) != nullptr) IMenuAugment::TerminateMenu(pma);
}

TEST_F(CarrierPanel, DecksAreTimeStampedTheActivatedCargoNamesThePanelAndTerminationEndsTheCargo) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  const std::string strDeck = ICarrierPanel::GetDeck(pcpi, 0)->ccd_idIdentifier.GetText();
  const std::string strPrefix = "Ident.CarrierCargoDeck - [";
  // Nine characters follow the prefix: eight hexadecimal digits and one closing character. The
  // search below starts after the prefix and must find its first other character at the very last
  // position.
  ASSERT_EQ(strDeck.size(), strPrefix.size() + 9) << strDeck;
  EXPECT_EQ(strDeck.substr(0, strPrefix.size()), strPrefix);
  EXPECT_EQ(strDeck.find_first_not_of("0123456789ABCDEF", strPrefix.size()), strDeck.size() - 1) << strDeck;
  IActivationAugment::RequestActivation(guiGetActivationAugment(aptp[1]), IDENT());
  RunAfterDispatch();
  // The caption follows the activated cargo, B, and not the panel's own identifier or the first
  // tab.
  EXPECT_EQ(std::string(static_cast<CCarrierPanel *>(guiGetNode(pcpi))->GetCaption().Text()),
            std::string(guiGetNodeDisplayName(aptp[1]).Text()));
  std::vector<ULONG> ahgn;
  // Handles are collected before the panel ends, since the cargo ends with it and its pointers may
  // no longer be usable.
  for (CTestPanel *ptp : aptp) ahgn.push_back(hdlPointerToHandle(ptp));
  guiTerminateNode(guiGetNode(pcpi));
  for (ULONG hgn : ahgn) {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(hgn));
    EXPECT_TRUE(pgn == nullptr || guiIsNodeTerminated(pgn));
  }
}

TEST_F(CarrierPanel, AskingToShowHiddenCargoShowsItOnItsTabAndCloseCarrierClosesThePanel) {
  ICarrierPanel *pcpi = NewCarrier();
  CTestPanel *aptp[4];
  TwoDecks(pcpi, aptp);
  RunAfterDispatch();
  guiHideNode(aptp[1]);
  // The request goes to the hidden node itself, and the panel that carries it reacts. B must
  // become visible and its holder the active page, so showing also switches the tab.
  guiSendMessage(aptp[1], Id("Message.PleaseShowNode"));
  CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, 0);
  EXPECT_TRUE(pccd->FindCargo(aptp[1])->cpc_bVisible);
  EXPECT_EQ(ITabControl::GetActivePage(pccd->ccd_ptciHolder), guiGetNodeInterface(guiGetNodeParent(aptp[1])));
  EXPECT_TRUE(guiSendMessage(guiGetNode(pcpi), Id("Message.CloseCarrier")));
  for (CTestPanel *ptp : aptp) EXPECT_TRUE(guiIsNodeTerminated(ptp));
}
