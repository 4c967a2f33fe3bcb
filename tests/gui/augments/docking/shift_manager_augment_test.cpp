/*
 * Checks a manager that places its client nodes in a cascade or shows one of them maximized over
 * its whole area. A client joins the manager on its parent when its augment is attached, and
 * leaves when it ends or gets another parent. In a fresh manager the first client is maximized,
 * and clients that arrive meanwhile are hidden with their placement kept for later. Messages sent
 * to a client maximize, restore or switch, and the tests read the resulting boxes, blocked states
 * and manager fields.
 */
#include <gtest/gtest.h>

#include <bit>

#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/docking/shift_manager_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
const char *const ADDED = "Message.ShiftClientAdded";
const char *const REMOVED = "Message.ShiftClientRemoved";
const char *const MAXIMIZED = "Message.ShiftClientMaximized";
const char *const RESTORED = "Message.ShiftClientRestored";
const char *const MAXIMIZE_ACTION = "StockAction.ShiftClient_MaximizeItem";

// The box of each manager made here, and so the box that a maximized client must fill. Two thirds
// of it, 400 x 300, is the size of a client in the cascade.
const Box2l FULL = {0, 0, 600, 450};

// The pointer leads to a counter owned by the test, so the subscription must not outlive that
// variable.
ULONG CountShiftIdle(void *pvCount, CGuiObject *) {
  ++*static_cast<INDEX *>(pvCount);
  return 1;
}

// Each test starts with one manager that has no clients. Its implementation is kept beside the
// node, so that tests can set options and read records directly.
class ShiftManager : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    sm_ptpManager = NewManager();
    sm_psma = Manager(sm_ptpManager);
  }
  // A 600 x 450 node with a manager of the defaults.
  CTestPanel *NewManager(void) {
    CTestPanel *ptp = NewPanel(FULL, nullptr, {ADDED, REMOVED});
    EXPECT_NE(guiCreateAttachedAugment<IShiftManagerAugment>(ptp, Id("Augment.ShiftManager")), nullptr);
    return ptp;
  }
  static CShiftManagerAugment *Manager(CGuiNode *pgn) {
    return static_cast<CShiftManagerAugment *>(guiFindNodeAugment(pgn, Id("Augment.ShiftManager")));
  }
  // A node of its own placement that becomes a client of the manager.
  CTestPanel *Client(const Box2l &box = {5, 5, 105, 85}, CGuiNode *pgnManager = nullptr) {
    CTestPanel *ptp = NewPanel(box, pgnManager != nullptr ? pgnManager : sm_ptpManager, {MAXIMIZED, RESTORED});
    // The node already has its parent at this point, so attaching the augment finds the manager
    // and adds the client within this call.
    EXPECT_NE(guiCreateAttachedAugment<IShiftClientAugment>(ptp, Id("Augment.ShiftClient")), nullptr);
    return ptp;
  }
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  // Where the placement puts a node, hidden ones too (those are not laid out).
  static Box2l PlacedBox(CGuiNode *pgn) {
    CGuiNode *pgnParent = guiGetNodeParent(pgn);
    Box2l boxParent;
    Box2l boxParentClient;
    Vector2l vParentLogical;
    guiGetNodeAbsoluteBox(boxParent, pgnParent);
    guiGetNodeClientBox(boxParentClient, pgnParent);
    guiGetNodeLogicalSize(vParentLogical, pgnParent);
    // Uses the parent's boxes as they stand, since no resize pass runs here.
    return guiGetNodePlacement(pgn).Resolve(pgn, boxParent, boxParentClient, vParentLogical);
  }
  static BOOL Send(CGuiNode *pgn, const char *strMessage) { return guiSendMessage(pgn, Id(strMessage)); }
  // Maximizing blocks both states, so a client counts as free when neither of them is blocked.
  static BOOL IsFree(CGuiNode *pgn) {
    return !guiIsStateBlocked(pgn, Id("NodeState.Movable")) && !guiIsStateBlocked(pgn, Id("NodeState.Resizable"));
  }
  // The message behind the action changes with the state: it restores while the client is
  // maximized and maximizes otherwise.
  static IDENT MaximizeMessage(CGuiNode *pgn) {
    return IActionStockAugment::GetMessage(guiGetActionStockAugment(pgn), Id(MAXIMIZE_ACTION));
  }

  CTestPanel *sm_ptpManager = nullptr;
  CShiftManagerAugment *sm_psma = nullptr;
};
}  // namespace

TEST_F(ShiftManager, TheFirstClientIsMaximizedAtOnceAndTheNextArrivesHiddenOneCascadeStepFurther) {
  CTestPanel *ptpFirst = Client();
  EXPECT_EQ(BoxOf(ptpFirst), FULL);
  EXPECT_EQ(ptpFirst->Heard(MAXIMIZED), 1);
  EXPECT_FALSE(IsFree(ptpFirst));
  EXPECT_EQ(MaximizeMessage(ptpFirst), Id("Message.RestoreNode"));

  CTestPanel *ptpSecond = Client();
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpSecond));
  // The second place in the cascade is shifted by 20 both ways: 20 + 600 * 2/3 = 420 and 20 + 450
  // * 2/3 = 320. The box of 100 x 80 that the client was created with is not used.
  EXPECT_EQ(PlacedBox(ptpSecond), (Box2l{20, 20, 420, 320}));
  const CGNCRatio *pgncr = dynamic_cast<const CGNCRatio *>(guiGetNodePlacement(ptpSecond).px1);
  ASSERT_NE(pgncr, nullptr);
  // Comparing the bits demands the float nearest to 2/3; another ratio that happens to give the
  // same pixels would fail.
  EXPECT_EQ(std::bit_cast<ULONG>(pgncr->gncr_fRatio), 0x3F2AAAABu);
  EXPECT_EQ(sm_ptpManager->Heard(ADDED), 2);

  IActionStockAugment *pasa = guiGetActionStockAugment(ptpSecond);
  CStaticStackArray<IDENT> aidActions;
  IActionStockAugment::ListActions(pasa, aidActions);
  ASSERT_EQ(aidActions.Count(), 2);
  EXPECT_EQ(aidActions[0], Id(MAXIMIZE_ACTION));
  EXPECT_EQ(aidActions[1], Id("StockAction.ShiftClient_MinimizeItem"));
  EXPECT_EQ(IActionStockAugment::GetDefaultAction(pasa), Id(MAXIMIZE_ACTION));
  EXPECT_EQ(IActionStockAugment::GetCaption(pasa, Id(MAXIMIZE_ACTION)), "Ma&ximize");
  EXPECT_EQ(MaximizeMessage(ptpSecond), Id("Message.MaximizeNode"));
  // Minimizing is answered and changes nothing.
  EXPECT_TRUE(Send(ptpSecond, "Message.MinimizeNode"));
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpSecond));
}

TEST_F(ShiftManager, RestoringGivesBackTheExactPlacementAndFreesTheStates) {
  CTestPanel *ptpFirst = Client();
  CTestPanel *ptpSecond = Client();
  EXPECT_TRUE(Send(ptpFirst, "Message.RestoreNode"));
  // The first place in the cascade has no shift, so the client gets 0, 0 to 400, 300 and not the
  // box it was created with.
  EXPECT_EQ(BoxOf(ptpFirst), (Box2l{0, 0, 400, 300}));
  EXPECT_TRUE(IsFree(ptpFirst));
  // Leaving the maximized state shows the other client again as well, not just the one that was
  // restored.
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptpSecond));
  EXPECT_EQ(ptpFirst->Heard(RESTORED), 1);
  EXPECT_EQ(MaximizeMessage(ptpFirst), Id("Message.MaximizeNode"));

  // Both clients exist already, so the option has to work at the moment of maximizing. It adds the
  // title bar and border states to those that are blocked.
  sm_psma->sma_bForbidenDecorators = TRUE;
  Send(ptpSecond, "Message.MaximizeNode");
  EXPECT_EQ(BoxOf(ptpSecond), FULL);
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpFirst));
  EXPECT_TRUE(guiIsStateBlocked(ptpSecond, Id("NodeState.ForbidenTitleBar")));
  EXPECT_TRUE(guiIsStateBlocked(ptpSecond, Id("NodeState.ForbidenBorders")));
  Send(ptpSecond, "Message.RestoreNode");
  EXPECT_EQ(BoxOf(ptpSecond), (Box2l{20, 20, 420, 320}));
  EXPECT_TRUE(IsFree(ptpSecond));
  EXPECT_FALSE(guiIsStateBlocked(ptpSecond, Id("NodeState.ForbidenTitleBar")));
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptpFirst));
}

TEST_F(ShiftManager, MaximizingASecondClientIsRefusedButAskingToShowItSwitches) {
  CTestPanel *ptpFirst = Client();
  CTestPanel *ptpSecond = Client();
  {
    CCodeGuardCounter cgc;
    // TRUE tells that the message was answered, not that the client was maximized: it stays hidden
    // and hears nothing.
    EXPECT_TRUE(Send(ptpSecond, "Message.MaximizeNode"));
    EXPECT_LE(cgc.Count(), 1);
  }
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpSecond));
  EXPECT_EQ(BoxOf(ptpFirst), FULL);
  EXPECT_EQ(ptpSecond->Heard(MAXIMIZED), 0);

  // The switch also undoes the maximized state of the old client. It gets back its cascade place
  // and free states but is hidden, which is why its box is read with PlacedBox().
  EXPECT_TRUE(Send(ptpSecond, "Message.PleaseShowNode"));
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptpSecond));
  EXPECT_EQ(BoxOf(ptpSecond), FULL);
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpFirst));
  EXPECT_EQ(PlacedBox(ptpFirst), (Box2l{0, 0, 400, 300}));
  EXPECT_TRUE(IsFree(ptpFirst));

  // With none maximized there is nothing to switch from.
  Send(ptpSecond, "Message.RestoreNode");
  CCodeGuardCounter cgc;
  // Here the answer is FALSE, unlike the refused maximizing above, which was still answered with
  // TRUE.
  EXPECT_FALSE(Send(ptpFirst, "Message.PleaseShowNode"));
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(ShiftManager, RemovingTheMaximizedClientMaximizesTheOneActivatedLast) {
  CTestPanel *ptpFirst = Client();
  CTestPanel *ptpSecond = Client();
  CTestPanel *ptpThird = Client();
  // Activating ptpSecond again moves it behind ptpThird instead of listing it twice, so three
  // events leave two entries.
  for (CTestPanel *ptp : {ptpSecond, ptpThird, ptpSecond}) Send(ptp, "Event.Activate");
  EXPECT_EQ(sm_psma->sma_hgnLastActiveClient.Get(), ptpSecond);
  ASSERT_EQ(sm_psma->sma_cgnLastActive.Count(), 2);
  EXPECT_EQ(sm_psma->sma_cgnLastActive[0], ptpThird);

  // The maximized client ends, so the manager needs a successor. It takes ptpSecond, which was
  // activated last, and not ptpThird, which was added last. The mode stays on because a client is
  // still maximized.
  guiTerminateNode(ptpFirst);
  EXPECT_EQ(sm_psma->sma_ascrRecords.Count(), 2);
  EXPECT_EQ(sm_ptpManager->Heard(REMOVED), 1);
  EXPECT_EQ(BoxOf(ptpSecond), FULL);
  EXPECT_FALSE(guiIsNodeHiddenSelf(ptpSecond));
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpThird));
  EXPECT_TRUE(sm_psma->sma_bMaximizeClients);

  // Leaving maximized mode and removing a normal client clears the mode: a
  // client added later on its own stays as it is.
  Send(ptpSecond, "Message.RestoreNode");
  guiTerminateNode(ptpThird);
  EXPECT_FALSE(sm_psma->sma_bMaximizeClients);
  guiTerminateNode(ptpSecond);
  EXPECT_EQ(sm_psma->sma_ascrRecords.Count(), 0);
  CTestPanel *ptpLater = Client();
  // With no records left the cascade starts over, so this client gets the first place without a
  // shift.
  EXPECT_EQ(BoxOf(ptpLater), (Box2l{0, 0, 400, 300}));
  EXPECT_EQ(ptpLater->Heard(MAXIMIZED), 0);
}

TEST_F(ShiftManager, AClientMovedToAnotherParentMovesBetweenManagers) {
  CTestPanel *ptpOtherManager = NewManager();
  CTestPanel *ptp = Client();
  // Changing the parent is enough to leave one manager and join the other, with no new augment
  // attached. The client is the first in both, so it is maximized on each arrival and hears the
  // message twice.
  guiSetNodeParent(ptp, ptpOtherManager);
  EXPECT_EQ(sm_psma->sma_ascrRecords.Count(), 0);
  EXPECT_EQ(sm_ptpManager->Heard(REMOVED), 1);
  ASSERT_EQ(Manager(ptpOtherManager)->sma_ascrRecords.Count(), 1);
  EXPECT_EQ(Manager(ptpOtherManager)->sma_ascrRecords[0].scr_hgnClient.Get(), ptp);
  EXPECT_EQ(ptpOtherManager->Heard(ADDED), 1);
  EXPECT_EQ(BoxOf(ptp), FULL);
  EXPECT_EQ(ptp->Heard(MAXIMIZED), 2);
}

TEST_F(ShiftManager, WithManualPlacementsClientsKeepTheirOwn) {
  // Set before any client is added, so that neither of them is put into the cascade.
  sm_psma->sma_bManualPlacements = TRUE;
  CTestPanel *ptpFirst = Client({10, 10, 110, 90});
  CTestPanel *ptpSecond = Client({50, 60, 250, 200});
  EXPECT_TRUE(guiIsNodeHiddenSelf(ptpSecond));
  EXPECT_EQ(PlacedBox(ptpSecond), (Box2l{50, 60, 250, 200}));
  Send(ptpFirst, "Message.RestoreNode");
  // The first client was maximized in between, so its own box must have been kept while it filled
  // the manager.
  EXPECT_EQ(BoxOf(ptpFirst), (Box2l{10, 10, 110, 90}));
}

TEST_F(ShiftManager, ForcedSystemEventsReachTheHiddenClients) {
  // This client is maximized on arrival, which is what makes the next one hidden.
  Client();
  CTestPanel *ptpHidden = Client();
  INDEX ctIdle = 0;
  guiSubscribeEvent(ptpHidden, Id("Event.Idle"), &ctIdle, &CountShiftIdle);
  sm_ptpManager->Idle();
  EXPECT_EQ(ctIdle, 0);
  // By default the idle event does not get through to a hidden client. With the option on, one
  // Idle() of the manager must reach it exactly once.
  sm_psma->sma_bForceSystemEvents = TRUE;
  sm_ptpManager->Idle();
  EXPECT_EQ(ctIdle, 1);
  // The counter is a local variable, so the handler is taken off before it goes out of scope.
  guiUnsubscribeEvent(ptpHidden, Id("Event.Idle"), &ctIdle, &CountShiftIdle);
}
