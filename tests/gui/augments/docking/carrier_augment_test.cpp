/*
 * Checks how nodes with a carrier augment are put into carrier panels, moved between them by drag
 * or call, taken out and restored. A carried node sits in a page of a tab control, and each deck
 * of a panel stands for one such tab control. Carry without a panel makes a new one, and without a
 * deck it makes a new deck. Work left for after the dispatch has to run before the tests look at
 * the result, which is why RunAfterDispatch follows many calls. The last tests make creation fail
 * and check that nothing half done remains.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/objects/ptr.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/input/captures.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class CarrierAugment : public DecoratorFixture {
protected:
  // A node with a carrier augment at the box.
  CTestPanel *Carried(const char *strIdent, const Box2l &box) {
    CTestPanel *ptp = NewPanel(box);
    guiSetNodeIdentifier(ptp, Id(strIdent));
    EXPECT_NE(guiAddCarrierAugment(ptp), nullptr);
    return ptp;
  }
  static ICarrierAugment *Aug(CGuiNode *pgn) { return guiGetCarrierAugment(pgn); }
  static ICarrierPanel *CarrierOf(CGuiNode *pgn) { return ICarrierAugment::GetCarrier(Aug(pgn)); }
  // Carries the node into a new panel of its own.
  static ICarrierPanel *CarryAlone(CGuiNode *pgn) {
    EXPECT_NE(ICarrierAugment::Carry(Aug(pgn), nullptr, nullptr, 2, nullptr, 1, TRUE), nullptr);
    AugmentFixture::RunAfterDispatch();
    return CarrierOf(pgn);
  }
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeTranslatedBox(box, pgn);
    return box;
  }
  // The parent of a carried node is its tab page, and the parent of that page is the tab control.
  // The two steps up give this result only while the node is carried.
  static CGuiNode *TabsOf(CGuiNode *pgn) { return guiGetNodeParent(guiGetNodeParent(pgn)); }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // Presses on the node's tab and moves to the point; lets go when asked.
  static void DragByTab(CGuiNode *pgn, const Vector2l &vTo, BOOL bRelease = TRUE) {
    CGuiNode *pgnTabs = TabsOf(pgn);
    ITabControl *ptci = static_cast<ITabControl *>(guiGetNodeInterface(pgnTabs));
    CGuiNode *pgnItem = guiGetNode(ITabControl::GetTabItem(ptci, guiGetNodeInterface(guiGetNodeParent(pgn))));
    ASSERT_NE(pgnItem, nullptr);
    const Box2l box = BoxOf(pgnItem);
    Mouse(MET_LMOUSE_DOWN, box.x0 + 3, (box.y0 + box.y1) / 2);
    Mouse(MET_MOUSE_MOVE, vTo.x, vTo.y);
    if (bRelease) Mouse(MET_LMOUSE_UP, vTo.x, vTo.y);
  }
};
}  // namespace

TEST_F(CarrierAugment, ANodeWithoutParentIsRefused) {
  CTestPanel *ptp = NewLoosePanel();
  ICarrierAugment *pca = guiAddCarrierAugment(ptp);
  CCodeGuardCounter cgc;
  EXPECT_EQ(ICarrierAugment::Carry(pca, nullptr, nullptr, 2, nullptr, 1, TRUE), nullptr);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_FALSE(ICarrierAugment::IsCarried(pca));
  // A second augment is refused too.
  EXPECT_EQ(guiAddCarrierAugment(ptp), nullptr);
}

TEST_F(CarrierAugment, CarryingAloneMakesATimeStampedDockablePanelWhereTheNodeWas) {
  CTestPanel *ptp = Carried("Node", {100, 50, 300, 250});
  const Box2l boxBefore = BoxOf(ptp);
  ICarrierPanel *pcpi = CarryAlone(ptp);
  ASSERT_NE(pcpi, nullptr);
  EXPECT_TRUE(ICarrierAugment::IsCarried(Aug(ptp)));
  CGuiNode *pgnPanel = guiGetNode(pcpi);
  const std::string strName = guiGetNodeIdentifier(pgnPanel).GetText();
  const std::string strPrefix = "Ident.CarrierPanel - [";
  // The 9 characters after the prefix are eight hexadecimal digits in upper case and the closing
  // bracket, as in "[0012ABCD]".
  ASSERT_EQ(strName.size(), strPrefix.size() + 9) << strName;
  EXPECT_EQ(strName.substr(0, strPrefix.size()), strPrefix);
  EXPECT_EQ(strName.back(), ']');
  for (char ch : strName.substr(strPrefix.size(), 8)) EXPECT_TRUE(std::strchr("0123456789ABCDEF", ch)) << strName;
  // The new panel takes over the box the node had, so nothing jumps on the screen when a node is
  // carried.
  EXPECT_EQ(BoxOf(pgnPanel), boxBefore);
  EXPECT_NE(guiGetDockSourceAugment(pgnPanel), nullptr);
  // Removal puts it back where it was.
  ICarrierAugment::RemoveFromCarrier(Aug(ptp), TRUE);
  EXPECT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
  EXPECT_EQ(guiGetNodeParent(ptp), af_pgnRoot);
  EXPECT_EQ(BoxOf(ptp), boxBefore);
  // The node was the panel's last cargo, so the emptied panel goes away with the removal.
  EXPECT_TRUE(guiIsNodeTerminated(pgnPanel));
}

TEST_F(CarrierAugment, ADropNearATabControlsEdgeMakesADeckBeforeItAndItsMiddleJoins) {
  struct Case {
    SLONG slFromLeft;  // negative: from the right edge
    INDEX ctDecks;
    INDEX iDeckOfDropped;
  };
  // Drops 5 and 14 pixels from the left edge make a new deck at index 0, in front of the old one.
  // A drop 100 pixels in joins the single deck, and one 5 pixels from the right edge makes a deck
  // behind it, at index 1.
  const Case acase[] = {{5, 2, 0}, {14, 2, 0}, {100, 1, 0}, {-5, 2, 1}};
  for (const Case &c : acase) {
    CTestPanel *ptpStay = Carried("Stay", {450, 50, 750, 350});
    ICarrierPanel *pcpiTo = CarryAlone(ptpStay);
    CTestPanel *ptpA = Carried("A", {20, 50, 220, 250});
    CTestPanel *ptpB = Carried("B", {20, 300, 220, 500});
    ICarrierPanel *pcpiFrom = CarryAlone(ptpA);
    // Naming deck 0 puts B into the same deck as A. With B left behind, the source panel is not
    // empty after A is dragged out and must survive.
    ICarrierAugment::Carry(Aug(ptpB), pcpiFrom, ICarrierPanel::GetDeck(pcpiFrom, 0), 2, nullptr, 1, TRUE);
    RunAfterDispatch();
    const Box2l boxTabs = BoxOf(TabsOf(ptpStay));
    // A negative value is added to the right edge, so -5 gives x1 - 5.
    const SLONG slX = c.slFromLeft >= 0 ? boxTabs.x0 + c.slFromLeft : boxTabs.x1 + c.slFromLeft;
    DragByTab(ptpA, {slX, (boxTabs.y0 + boxTabs.y1) / 2});
    EXPECT_EQ(CarrierOf(ptpA), pcpiTo) << c.slFromLeft;
    EXPECT_EQ(ICarrierPanel::GetDeckCount(pcpiTo), c.ctDecks) << c.slFromLeft;
    EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpiTo, ptpA), c.iDeckOfDropped) << c.slFromLeft;
    EXPECT_EQ(CarrierOf(ptpB), pcpiFrom);
    EXPECT_FALSE(guiIsMouseCaptured());
    // The next case uses the same boxes again, and panels left over from this one would lie under
    // its drop points.
    for (CGuiNode *pgn : {guiGetNode(pcpiTo), guiGetNode(pcpiFrom)}) guiTerminateNode(pgn);
  }
}

TEST_F(CarrierAugment, OnlyTheOnlyCargoOfADockedPanelTearsOffAndDragsOnAsADock) {
  CTestPanel *ptpTarget = NewPanel({0, 0, 300, 600});
  guiSetNodeIdentifier(ptpTarget, Id("Target"));
  guiAddDockTargetAugment(ptpTarget);
  CTestPanel *ptp = Carried("Node", {400, 100, 600, 300});
  ICarrierPanel *pcpi = CarryAlone(ptp);
  // The panel floats and has no other cargo, so a drag to a free spot leaves the node in the same
  // panel.
  DragByTab(ptp, {700, 500});
  EXPECT_EQ(CarrierOf(ptp), pcpi);
  guiDockNode(ptpTarget, guiGetNode(pcpi), GNS_LEFT, nullptr, FALSE);
  RunAfterDispatch();
  // The button stays down, so that the checks below see the drag halfway.
  DragByTab(ptp, {700, 500}, FALSE);
  ICarrierPanel *pcpiNew = CarrierOf(ptp);
  ASSERT_NE(pcpiNew, nullptr);
  EXPECT_NE(pcpiNew, pcpi);
  // The new panel has no dock target, which shows that it was torn off from the docked one and
  // floats.
  EXPECT_EQ(IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(guiGetNode(pcpiNew))), nullptr);
  // The drag has passed from the tab to the dock source of the new panel, and that panel now holds
  // the capture.
  EXPECT_EQ(guiGetDockSourceMouseCapture()->dsamc_pgnCapturer.Get(), guiGetNode(pcpiNew));
  Mouse(MET_LMOUSE_UP, 700, 500);
  EXPECT_FALSE(guiIsMouseCaptured());
}

TEST_F(CarrierAugment, MovingCargoPutsAllIntoOneDeckAndAPanelDroppedOnAnotherEmptiesIntoIt) {
  CTestPanel *ptpTo = Carried("To", {450, 50, 750, 350});
  ICarrierPanel *pcpiTo = CarryAlone(ptpTo);
  CTestPanel *aptp[3] = {Carried("A", {10, 10, 110, 110}), Carried("B", {10, 10, 110, 110}),
                         Carried("C", {10, 10, 110, 110})};
  ICarrierPanel *pcpiFrom = CarryAlone(aptp[0]);
  // A null deck asks for a new one each time, which gives three decks with one node in each.
  for (INDEX i = 1; i < 3; i++) ICarrierAugment::Carry(Aug(aptp[i]), pcpiFrom, nullptr, 1, nullptr, 1, TRUE);
  ASSERT_EQ(ICarrierPanel::GetDeckCount(pcpiFrom), 3);
  // With no deck named, the cargo of all three decks goes into a single new one. The target then
  // has 2 decks, its own and the new one with 3 nodes.
  CCarrierCargoDeck *pccd = guiMoveCarrierCargo(pcpiFrom, pcpiTo, nullptr, 1);
  ASSERT_NE(pccd, nullptr);
  EXPECT_EQ(ICarrierPanel::GetDeckCount(pcpiTo), 2);
  EXPECT_EQ(guiGetDeckCargoCount(pccd), 3);
  for (CTestPanel *ptp : aptp) EXPECT_EQ(CarrierOf(ptp), pcpiTo);
  EXPECT_TRUE(guiIsNodeTerminated(guiGetNode(pcpiFrom)));
  // A whole panel dragged by its title bar onto another empties into it.
  CTestPanel *ptpD = Carried("D", {20, 300, 220, 500});
  ICarrierPanel *pcpiD = CarryAlone(ptpD);
  // Starts the drag directly, so no press on the title bar is needed; the moves and the release
  // then go through the mouse controller.
  IDockSourceAugment::BeginDrag(guiGetDockSourceAugment(guiGetNode(pcpiD)));
  const Box2l boxTo = BoxOf(TabsOf(ptpTo));
  Mouse(MET_MOUSE_MOVE, (boxTo.x0 + boxTo.x1) / 2, (boxTo.y0 + boxTo.y1) / 2);
  Mouse(MET_LMOUSE_UP, (boxTo.x0 + boxTo.x1) / 2, (boxTo.y0 + boxTo.y1) / 2);
  EXPECT_EQ(CarrierOf(ptpD), pcpiTo);
  EXPECT_TRUE(guiIsNodeTerminated(guiGetNode(pcpiD)));
}

TEST_F(CarrierAugment, StoreAndRestartPutTheNodeBackInAPanelMadeAgain) {
  CTestPanel *ptp = Carried("Node", {100, 50, 300, 250});
  ICarrierPanel *pcpi = CarryAlone(ptp);
  // The identifier is kept because the panel goes away below, and the panel made again must carry
  // the same one.
  const IDENT idPanel = guiGetNodeIdentifier(guiGetNode(pcpi));
  // As a new run finds it: out of the panel, which is gone, and nothing
  // told the record.
  ICarrierAugment::RemoveFromCarrier(Aug(ptp), FALSE);
  ASSERT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
  EXPECT_TRUE(ICarrierAugment::RestorePersistentData(Aug(ptp)));
  ICarrierPanel *pcpiAgain = CarrierOf(ptp);
  ASSERT_NE(pcpiAgain, nullptr);
  EXPECT_NE(pcpiAgain, pcpi);
  EXPECT_EQ(guiGetNodeIdentifier(guiGetNode(pcpiAgain)), idPanel);
  EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpiAgain, ptp), 0);
  // Carried already: refused.
  CCodeGuardCounter cgc;
  EXPECT_FALSE(ICarrierAugment::RestorePersistentData(Aug(ptp)));
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(CarrierAugment, ACarriedHostsBorderDoesNotResizeAndItsTitleBarTakesNoSpace) {
  CTestPanel *ptp = Carried("Host", {100, 50, 300, 250});
  guiCreateBorderDecorator(ptp, Id("Border.Panel"), TRUE, IDENT());
  CGuiNode *pgnTitle = guiGetNode(guiCreateTitleBarDecorator(ptp, Id("Title")));
  CBorderDecorator *pbd = static_cast<CBorderDecorator *>(guiGetNode(guiGetBorderDecorator(ptp, IDENT())));
  ASSERT_NE(pbd, nullptr);
  // Both properties are checked before the carry as well, so that a change afterwards can be put
  // down to the carrying.
  EXPECT_TRUE(pbd->IsResizableNow());
  EXPECT_GT(BoxOf(pgnTitle).y1 - BoxOf(pgnTitle).y0, 0);
  CarryAlone(ptp);
  EXPECT_FALSE(pbd->IsResizableNow());
  const Box2l boxTitle = BoxOf(pgnTitle);
  // An empty box and a hidden node are both accepted as taking no space.
  EXPECT_TRUE(boxTitle.y1 <= boxTitle.y0 || guiIsNodeHidden(pgnTitle));
  // The border is still painted.
  Clear();
  Paint(ptp);
  Box2l box;
  guiGetNodeAbsoluteBox(box, ptp);
  EXPECT_NE(At(box.x0, (box.y0 + box.y1) / 2), 0u);
}

TEST_F(CarrierAugment, ADialogOfTheCarrierStyleIsCarriedInANewPanel) {
  Ptr<CDialog> pdlg = new (mdGetType<CDialog>()) CDialog;
  ASSERT_NE(pdlg->CreateHost(Box2l(100, 50, 300, 250), "Tool", Id("Ident.CarriedTool"), DHS_CARRIER | DHS_TITLE_BAR,
                             Id("Panel.Base"), nullptr),
            nullptr);
  CGuiNode *pgnHost = pdlg->GetHostNode();
  ICarrierAugment *pca = guiGetCarrierAugment(pgnHost);
  ASSERT_NE(pca, nullptr);
  // The test never calls Carry itself; CreateHost does the carrying when DHS_CARRIER is given.
  EXPECT_TRUE(ICarrierAugment::IsCarried(pca));
  ICarrierPanel *pcpi = ICarrierAugment::GetCarrier(pca);
  EXPECT_NE(guiGetDockSourceAugment(guiGetNode(pcpi)), nullptr);
  EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpi, pgnHost), 0);
  pdlg->DestroyHost();
}

namespace {
class CarrierRefusal : public CarrierAugment {
protected:
  // The carrier panels under the root that are not terminated.
  INDEX LivePanels(void) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(af_pgnRoot, apgn);
    INDEX ct = 0;
    for (INDEX i = 0; i < apgn.Count(); i++) {
      // Terminated panels are skipped because they can still be among the root's children until
      // their destruction has run.
      if (guiAsCarrierPanel(apgn[i]) != nullptr && !guiIsNodeTerminated(apgn[i])) ct++;
    }
    return ct;
  }
};
}  // namespace

TEST_F(CarrierRefusal, ACarryThePanelRefusesLeavesTheNodeUncarried) {
  // These two panels are the base for the counts below: 2 after the refusals and 3 after the carry
  // that works.
  ICarrierPanel *pcpiA = CarryAlone(Carried("A", {450, 50, 750, 350}));
  ICarrierPanel *pcpiB = CarryAlone(Carried("B", {20, 300, 220, 500}));
  CTestPanel *ptp = Carried("Node", {100, 50, 300, 250});
  // Into one panel, but joining a deck of another.
  EXPECT_EQ(ICarrierAugment::Carry(Aug(ptp), pcpiA, ICarrierPanel::GetDeck(pcpiB, 0), 2, nullptr, 1, TRUE), nullptr);
  EXPECT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
  EXPECT_EQ(CarrierOf(ptp), nullptr);
  EXPECT_EQ(guiGetNodeParent(ptp), af_pgnRoot);
  // Into a panel made for it, which can make no tab page: the panel goes too.
  {
    // While this object lives, no holder control can be made, and a tab page is one. The braces
    // end the refusal before the carry that has to work.
    CRefusedGuiKind rgk("Control.Holder", "Service.HolderControl");
    EXPECT_EQ(ICarrierAugment::Carry(Aug(ptp), nullptr, nullptr, 2, nullptr, 1, TRUE), nullptr);
  }
  EXPECT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
  EXPECT_EQ(LivePanels(), 2);
  // Nothing left behind stands in the way of a carry that works.
  EXPECT_NE(CarryAlone(ptp), nullptr);
  EXPECT_EQ(LivePanels(), 3);
}

TEST_F(CarrierRefusal, ARestoreThatPlacesNothingAnswersFalse) {
  CTestPanel *ptp = Carried("Node", {100, 50, 300, 250});
  ICarrierPanel *pcpi = CarryAlone(ptp);
  // As a new run finds it: out of its panel, which stays, and nothing told
  // the records.
  ICarrierPanel::RemoveCargo(pcpi, ptp, FALSE);
  ASSERT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
  {
    CRefusedGuiKind rgk("Control.Holder", "Service.HolderControl");
    // The panel is asked directly first and then through the augment, since both ways have to
    // report the failure.
    EXPECT_FALSE(ICarrierPanel::RestoreCargoPlacement(pcpi, ptp));
    EXPECT_FALSE(ICarrierAugment::RestorePersistentData(Aug(ptp)));
    EXPECT_FALSE(ICarrierAugment::IsCarried(Aug(ptp)));
    // An index of -1 means that the node is in no deck, so the failed attempts have left no entry
    // behind.
    EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpi, ptp), -1);
  }
  // Once pages can be made again, the same records put it back.
  EXPECT_TRUE(ICarrierAugment::RestorePersistentData(Aug(ptp)));
  EXPECT_EQ(CarrierOf(ptp), pcpi);
  EXPECT_EQ(ICarrierPanel::GetDeckIndexOfNode(pcpi, ptp), 0);
}
