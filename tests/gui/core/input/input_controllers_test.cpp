/*
 * Sends events and commands through the mouse, keyboard and command controllers and compares
 * return values and a text log with the expected dispatch. Regulators with settable answers are
 * added to a controller with a priority; the fixture remembers them and takes them out again after
 * the test. Mouse regulators and logging nodes write into one fixture string, so the log shows
 * their order relative to each other. The keyboard and command tests log into static strings
 * instead, because their command callbacks capture nothing.
 */
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/command_controller.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/ident_text.h"

// Regulators whose answers the test sets; each logs "<name>:<what> ".
class CTestMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  std::string tmr_strName;
  std::string *tmr_pstrLog = nullptr;
  // A value other than 0 ends the event in the pre pass and becomes the result of
  // HandleMouseEvent; 0 lets the event go on.
  SLONG tmr_slPre = 0;
  SLONG tmr_slPost = 0;
  // Compared by pointer in AllowNode, so while this is null no existing node is refused.
  CGuiNode *tmr_pgnRefused = nullptr;
  // Left empty, the regulator names no cursor and the controller goes on to the next one.
  IDENT tmr_idCursor;
  SLONG PreMouse(MouseEventType) override {
    *tmr_pstrLog += tmr_strName + ":pre ";
    return tmr_slPre;
  }
  SLONG PostMouse(MouseEventType) override {
    *tmr_pstrLog += tmr_strName + ":post ";
    return tmr_slPost;
  }
  BOOL AllowNode(CGuiNode *pgn, MouseEventType) override { return pgn != tmr_pgnRefused; }
  void GetCursor(IDENT &idCursor) override { idCursor = tmr_idCursor; }
};

class CTestKeyboardRegulator : public CKeyboardRegulator {
public:
  MD_DECLARE_TYPE()
  SLONG tkr_slResult = 0;
  CGuiNode *tkr_pgnRefused = nullptr;
  SLONG Key(KeyboardEventType, SLONG, SLONG) override { return tkr_slResult; }
  BOOL AllowNode(CGuiNode *pgn) override { return pgn != tkr_pgnRefused; }
};

class CTestCommandRegulator : public CCommandRegulator {
public:
  MD_DECLARE_TYPE()
  CCommandRouter *tcr_pcrRefused = nullptr;
  BOOL CommandFilter(CCommandRouter *pcr) override { return pcr != tcr_pcrRefused; }
  BOOL ShortcutFilter(CCommandRouter *pcr) override { return pcr != tcr_pcrRefused; }
};

// Registers the regulators with the type system; Add below needs their types from mdGetType to
// allocate them.
MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestMouseRegulator, CMouseRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CTestKeyboardRegulator, CKeyboardRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CTestCommandRegulator, CCommandRegulator, 1)
  MD_END_CLASS()
}

namespace {
// Regulators made by a test are removed and deleted after it.
class InputControllerTest : public GuiFixture {
protected:
  // Each regulator leaves its controller before it is deleted, so the controller is not left with
  // a pointer to freed memory. This happens before the base class tears down the fixture, because
  // the controllers are still needed for the removal.
  void TearDown(void) override {
    for (auto &[piec, per] : ict_aRegulators) {
      IEventController::RemoveRegulator(piec, per);
      memDeleteObject(per);
    }
    GuiFixture::TearDown();
  }
  // Allocates with the type's own data so that memDeleteObject can free the object in TearDown.
  // The controller is stored with the regulator because removal needs both. A test must not delete
  // the returned pointer itself.
  template <class T> T *Add(IEventController *piec, INDEX iPriority) {
    T *pt = new (mdGetType<T>()) T;
    IEventController::AddRegulator(piec, pt, iPriority, FALSE);
    ict_aRegulators.push_back({piec, pt});
    return pt;
  }
  CTestMouseRegulator *MouseRegulator(const char *strName, INDEX iPriority) {
    CTestMouseRegulator *ptmr = Add<CTestMouseRegulator>(guiGetMouseController(), iPriority);
    ptmr->tmr_strName = strName;
    // The fixture's string outlives the regulator, which is deleted in TearDown.
    ptmr->tmr_pstrLog = &ict_strLog;
    return ptmr;
  }
  // A logging node under the parent (the root when null) at the box, in the
  // parent's client coordinates.
  CTestNode *Node(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestNode *ptn = NewLoggingNode(strName, &ict_strLog, pgnParent != nullptr ? pgnParent : guiGetRootNode());
    guiSetNodePlacementBox(ptn, box.x0, box.y0, box.x1, box.y1);
    return ptn;
  }
  // Puts the cursor at a point of the root, after the new nodes were laid
  // out (their resize lines are left out of the log).
  void CursorAt(SLONG slX, SLONG slY) {
    guiRunResizePass();
    ict_strLog.clear();
    Box2l boxRoot;
    guiGetNodeAbsoluteBox(boxRoot, guiGetRootNode());
    // The cursor is set in absolute coordinates, so the root's corner is added. With CursorAt(10,
    // 10) a node at the root's corner logs @10,10 wherever the root lies.
    wndSetCursorPos({boxRoot.x0 + slX, boxRoot.y0 + slY});
  }

  std::string ict_strLog;
  std::vector<std::pair<IEventController *, CEventRegulator *>> ict_aRegulators;
};

// The empty subclasses just give the tests of each controller their own suite name.
class MouseController : public InputControllerTest {};
class KeyboardController : public InputControllerTest {};
class CommandController : public InputControllerTest {};
}  // namespace

TEST_F(MouseController, ASwallowingRegulatorKeepsTheTreeAndThePostPassAway) {
  Node("node", {0, 0, 50, 50});
  CursorAt(10, 10);
  // The higher priority puts this regulator ahead of \"watch\" at 0, in the pre pass and in the
  // post pass.
  CTestMouseRegulator *ptmrCapture = MouseRegulator("capture", 100000);
  MouseRegulator("watch", 0);
  ptmrCapture->tmr_slPre = 7;
  // The 7 from the pre pass comes back as the result. The log then holds one entry: \"watch\", the
  // node and the post pass are not reached.
  EXPECT_EQ(guiGetMouseController()->HandleMouseEvent(MET_LMOUSE_DOWN), 7);
  EXPECT_EQ(ict_strLog, "capture:pre ");
  // Without the capture, the event reaches the node and both passes run.
  ptmrCapture->tmr_slPre = 0;
  ict_strLog.clear();
  EXPECT_EQ(guiGetMouseController()->HandleMouseEvent(MET_LMOUSE_DOWN), 1);
  EXPECT_EQ(ict_strLog, "capture:pre watch:pre node:mouse4@10,10 capture:post watch:post ");
}

TEST_F(MouseController, ARefusedNodeLetsItsChildrenTakeTheirTurn) {
  CTestNode *ptnParent = Node("parent", {0, 0, 100, 100});
  Node("child", {0, 0, 50, 50}, ptnParent);
  CursorAt(10, 10);
  // The wheel is not consumed by the child, so the parent would take it after.
  EXPECT_EQ(guiGetMouseController()->HandleMouseEvent(MET_MOUSEWHEELUP), 1);
  EXPECT_EQ(ict_strLog, "child:mouse12@10,10 parent:mouse12@10,10 ");
  MouseRegulator("refuser", 0)->tmr_pgnRefused = ptnParent;
  ict_strLog.clear();
  EXPECT_EQ(guiGetMouseController()->HandleMouseEvent(MET_MOUSEWHEELUP), 1);
  // Refusing the parent removes its own entry and nothing else: the walk still goes down through
  // it to the child.
  EXPECT_EQ(ict_strLog, "refuser:pre child:mouse12@10,10 refuser:post ");
  EXPECT_FALSE(guiGetMouseController()->IsNodeAllowed(ptnParent, MET_MOUSEWHEELUP));
  // A mouse held by the input devices reaches no node.
  wndAcquireMouse();
  // The answer is taken while the mouse is held and checked after the release, so the hold covers
  // this one call.
  const BOOL bAllowed = guiGetMouseController()->IsNodeAllowed(guiGetRootNode(), MET_MOUSE_MOVE);
  wndReleaseMouse();
  EXPECT_FALSE(bAllowed);
  EXPECT_TRUE(guiGetMouseController()->IsNodeAllowed(guiGetRootNode(), MET_MOUSE_MOVE));
}

TEST_F(MouseController, TheCursorStackBeatsTheRegulators) {
  IMouseController *pimc = guiGetMouseController();
  EXPECT_EQ(pimc->GetCursor(), IDENT());
  MouseRegulator("low", 0)->tmr_idCursor = Id("Cursor.Low");
  // This regulator has the highest priority of the three but names no cursor, so it is passed over
  // and \"high\" at 100 wins over \"low\" at 0.
  MouseRegulator("none", 500);
  MouseRegulator("high", 100)->tmr_idCursor = Id("Cursor.High");
  EXPECT_EQ(pimc->GetCursor(), Id("Cursor.High"));
  pimc->PushCursor(Id("Cursor.Wait"));
  EXPECT_EQ(pimc->GetCursor(), Id("Cursor.Wait"));
  // A modal scope hides the stack and the regulators underneath.
  IEventController::PushScope(pimc);
  EXPECT_EQ(pimc->GetCursor(), IDENT());
  IEventController::PopScope(pimc);
  // Popping the scope brings back the earlier state unchanged, with the pushed cursor still on the
  // stack.
  EXPECT_EQ(pimc->GetCursor(), Id("Cursor.Wait"));
  pimc->PopCursor();
  pimc->PopCursor();  // empty: nothing changes
  // With the stack empty the regulators decide again, as before the push.
  EXPECT_EQ(pimc->GetCursor(), Id("Cursor.High"));
}

TEST_F(MouseController, ATerminatedRootAnswersNothingAfterThePrePass) {
  MouseRegulator("watch", 0);
  guiTerminateObject(guiGetRootNode());
  // The pre pass runs before the root is looked at, so \"watch\" is still called once. There is no
  // post entry, and the result is 0.
  EXPECT_EQ(guiGetMouseController()->HandleMouseEvent(MET_MOUSE_MOVE), 0);
  EXPECT_EQ(ict_strLog, "watch:pre ");
}

TEST_F(KeyboardController, HeldKeysAndUnwantedKeys) {
  // Static because the command callbacks are lambdas without captures. It survives a repeated run
  // of the test in the same process, so it is cleared first.
  static std::string s_strLog;
  s_strLog.clear();
  CCommandHandler *pchSuper = guiGetSuperCommandHandler();
  guiRegisterCommand(
      pchSuper, "Command.KeyPressed", "", "",
      [](void *) -> ULONG {
        s_strLog += "press ";
        return 1;
      },
      nullptr);
  guiRegisterCommand(
      pchSuper, "Command.KeyHeld", "", "",
      [](void *) -> ULONG {
        s_strLog += "held ";
        return 1;
      },
      nullptr);
  // Both shortcuts use key code 30; the last but one argument decides whether the first press or
  // the repeats fire the command.
  guiRegisterShortcut(pchSuper, "Command.KeyPressed", "", 30, CAE_KEYPRESS, nullptr);
  guiRegisterShortcut(pchSuper, "Command.KeyHeld", "", 30, CAE_KEYHELD, nullptr);
  IKeyboardController *pikc = guiGetKeyboardController();
  // Repeat 0 fires the press command and each repeat 1 the held command, which gives \"press held
  // held \" for the three events.
  for (SLONG slRepeat : {0, 1, 1}) EXPECT_EQ(pikc->HandleKeyboardEvent(KET_KEY_PRESS, 30, slRepeat), 1);
  EXPECT_EQ(pikc->HandleKeyboardEvent(KET_KEY_RELEASE, 30, 0), 1);
  // Checked after the release, so it also shows that letting the key go fires neither command.
  EXPECT_EQ(s_strLog, "press held held ");
  EXPECT_EQ(pikc->HandleKeyboardEvent(KET_KEY_PRESS, 31, 0), 1);  // nobody wants it
  // A capture swallows keys: no shortcut fires.
  CTestKeyboardRegulator *ptkr = Add<CTestKeyboardRegulator>(pikc, 100000);
  ptkr->tkr_slResult = 5;
  // The regulator's 5 is the result, and the log below is unchanged because the shortcut is not
  // looked up.
  EXPECT_EQ(pikc->HandleKeyboardEvent(KET_KEY_PRESS, 30, 0), 5);
  EXPECT_EQ(s_strLog, "press held held ");
  CTestNode *ptn = NewTestNode();
  EXPECT_TRUE(pikc->IsNodeAllowed(ptn));
  ptkr->tkr_pgnRefused = ptn;
  EXPECT_FALSE(pikc->IsNodeAllowed(ptn));
  Destroy(ptn);
}

TEST_F(CommandController, ARefusedRouterSilencesOnlyItsOwnHandler) {
  static std::string s_strLog;
  s_strLog.clear();
  guiRegisterCommand(
      guiGetGlobalCommandHandler(), "Command.Refusable", "", "",
      [](void *) -> ULONG {
        s_strLog += "global ";
        return 1;
      },
      nullptr);
  // A second handler with its own router, placed under the global router. It shows that refusing a
  // router does not cut off the routers beneath it.
  CCommandHandler *pchBelow = guiNewRecord<CCommandHandler>(Id("CommandHandler.Below"));
  guiRegisterCommand(
      pchBelow, "Command.Below", "", "",
      [](void *) -> ULONG {
        s_strLog += "below ";
        return 1;
      },
      nullptr);
  CCommandRouter *pcrBelow = guiCreateCommandRouter(
      pchBelow, nullptr, [](void *pv) { return static_cast<CCommandHandler *>(pv); }, nullptr);
  CCommandRouter::AddSubRouter(guiGetGlobalCommandRouter(), pcrBelow, Id("Below"), 0, FALSE);
  CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
  // No command regulator: every router may act.
  EXPECT_EQ(CCommandRouter::ExecuteCommand(pcrSuper, Id("Command.Refusable")), 1);
  // CommandFilter and ShortcutFilter of this regulator refuse exactly the global router and accept
  // the others.
  Add<CTestCommandRegulator>(guiGetCommandController(), 100)->tcr_pcrRefused = guiGetGlobalCommandRouter();
  EXPECT_FALSE(guiGetCommandController()->IsCommandRouterAllowed(guiGetGlobalCommandRouter()));
  // The command is registered with the global handler alone, so with that router refused nobody
  // runs it and the result is 0.
  EXPECT_EQ(CCommandRouter::ExecuteCommand(pcrSuper, Id("Command.Refusable")), 0);
  // The search still passes through the refused global router to its sub router, where the command
  // is found.
  EXPECT_EQ(CCommandRouter::ExecuteCommand(pcrSuper, Id("Command.Below")), 1);
  EXPECT_EQ(s_strLog, "global below ");
  // Taken apart from the outside in: the router leaves its parent before it is deleted, and the
  // handler goes last because the router refers to it.
  CCommandRouter::DetachFromParent(pcrBelow);
  guiDeleteCommandRouter(pcrBelow);
  guiDeleteCommandHandler(pchBelow);
}
