/*
 * Builds the nodes, groups, message log and input that the activation tests work with. Watched
 * messages reach OnWatched, which appends one entry each to the log that Logged filters. Input
 * takes two ways: Press, MoveTo and Key hand events straight to the controllers, while PushMouse
 * and PushKey queue system events and need the window that WindowedRoot makes. RunModalUntil
 * drives a modal run through a subscribed callback that counts the steps and decides when the run
 * ends.
 */
#include "tests/gui/augments/activation/activation_fixture.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/cursor.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CTestControl, CBaseControl, 1)
  MD_END_CLASS()
}  // clang-format on

BOOL CTestControl::OnKeyboard(KeyboardEventType, SLONG, SLONG) {
  tc_ctKeyboard++;
  return TRUE;
}

void ActivationFixture::TearDown(void) {
  // The base fixture is torn down first; the windows go last, and only for tests that made one.
  AugmentFixture::TearDown();
  if (af_bWindowed) {
    OsEvent oe;
    // Drops events still in the queue so that they do not reach a later test. A failing poll ends
    // the loop too, so it cannot spin.
    while (osEventPending() && osEventPoll(oe)) {}
    if (wndGetMainWindow() != nullptr) wndDestroyMainWindow();
    while (wndGetWindowCount() > 0) wndDestroyWindow(wndGetWindow(wndGetWindowCount() - 1));
  }
}

CTestPanel *ActivationFixture::Node(const char *strName, const Box2l &box, CGuiNode *pgnParent) {
  CTestPanel *ptp = NewPanel(box, pgnParent);
  Watch(ptp, strName,
        {"Message.NodeActivatedInGroup", "Event.Activate", "Message.NodeDeactivatedInGroup", "Event.Deactivate",
         "Message.PleaseShowNode", "Message.HoverStatusGained", "Message.HoverStatusLost"});
  return ptp;
}

CTestControl *ActivationFixture::Control(const char *strName, const Box2l &box, CGuiNode *pgnParent) {
  CTestControl *ptc = new (mdGetType<CTestControl>()) CTestControl;
  ITestPanel *ptpi = new (mdGetType<ITestPanel>()) ITestPanel;
  ptpi->goi_id = IDENT::FromText("Node.TestControl");
  guiLinkObject(ptc, ptpi);
  guiSetNodeParent(ptc, pgnParent != nullptr ? pgnParent : af_pgnRoot);
  guiSetNodePlacementBox(ptc, box.x0, box.y0, box.x1, box.y1);
  Watch(ptc, strName, {"Message.NodeActivatedInGroup", "Message.NodeDeactivatedInGroup"});
  return ptc;
}

INDEX ActivationFixture::FocusRegulators(INDEX *piPriority) {
  CEventController *pec = static_cast<CEventController *>(guiGetKeyboardController()->goi_pgo);
  // Only the top scope is searched. Without a scope the answer is 0 and *piPriority keeps its
  // value.
  CRegulatorScope *prs = pec->GetTopScope();
  INDEX ct = 0;
  for (INDEX i = 0; prs != nullptr && i < prs->rs_arhRegulators.Count(); i++) {
    const CRegulatorHolder &rh = prs->rs_arhRegulators[i];
    CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(rh.rh_herRegulator));
    if (!guiIsObjectOfType(pobj, mdGetType<CFocusKeyboardRegulator>())) continue;
    ct++;
    // Each focus regulator found must be a global one; a mismatch fails the running test but the
    // count goes on.
    EXPECT_TRUE(rh.rh_bGlobal);
    if (piPriority != nullptr) *piPriority = rh.rh_iPriority;
  }
  return ct;
}

IActivationAugment *ActivationFixture::Groups(CGuiNode *pgn, std::initializer_list<const char *> astrGroups) {
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  // Only the first name is added as the default: for {"X", "Y"}, X gets TRUE and Y gets FALSE. An
  // empty list just makes sure that the node has the augment.
  BOOL bFirst = TRUE;
  for (const char *str : astrGroups) {
    IActivationAugment::AddGroup(paa, Id(str), bFirst);
    bFirst = FALSE;
  }
  return paa;
}

void ActivationFixture::Watch(CGuiNode *pgn, const char *strName, std::initializer_list<const char *> astrMessages) {
  af_mapNames[pgn] = strName;
  for (const char *strMessage : astrMessages) {
    // The subscription is given the address of this entry and OnWatched reads it back, so entries
    // must stay in the container while the node can still send messages.
    af_aw.push_back({this, strName, strMessage});
    guiSubscribeEvent(pgn, Id(strMessage), &af_aw.back(), &OnWatched, "Desc.Test");
  }
}

ULONG ActivationFixture::OnWatched(void *pvWatched, CGuiObject *) {
  const Watched &w = *static_cast<const Watched *>(pvWatched);
  std::string strEntry = w.w_strName + ":" + w.w_strMessage;
  // A message with fewer than two arguments is logged bare, as "A:Message.PleaseShowNode" would
  // be.
  if (guiGetArgumentCount() >= 2) {
    const CString strGroup = guiGetArgumentString(0);
    const CMetaHandle mh = guiGetArgument(1).GetHandle();
    guiArgumentsOk();
    const CGuiObject *pgoOther = static_cast<const CGuiObject *>(hdlHandleToPointer(mh.mh_ulHandle));
    const auto it = w.w_paf->af_mapNames.find(pgoOther);
    // The other node is logged by the name it was watched under, as "null" when the handle yields
    // no object, and as "?" when it was never watched.
    const std::string strOther = pgoOther == nullptr ? "null" : it != w.w_paf->af_mapNames.end() ? it->second : "?";
    strEntry += std::string("(") + strGroup.Text() + "," + strOther + ")";
  }
  w.w_paf->af_astrLog.push_back(strEntry);
  return FALSE;
}

std::vector<std::string> ActivationFixture::Logged(const std::string &strStart) const {
  std::vector<std::string> astr;
  for (const std::string &str : af_astrLog) {
    // Searching backwards from position 0 can match only at the start, so "B:" finds
    // "B:Event.Activate" but not "AB:Event.Activate".
    if (str.rfind(strStart, 0) == 0) astr.push_back(str);
  }
  return astr;
}

void ActivationFixture::Press(const Vector2l &v, MouseEventType met) {
  // Layout runs first, so that the event meets the nodes where the test has just placed them.
  guiRunResizePass();
  wndSetCursorPos(v);
  guiGetMouseController()->HandleMouseEvent(met);
}

void ActivationFixture::MoveTo(const Vector2l &v) { Press(v, MET_MOUSE_MOVE); }

void ActivationFixture::Key(SLONG slKey) {
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, slKey, 0);
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_RELEASE, slKey, 0);
}

namespace {
// What RunModalUntil shares with its callback. It lives on that method's stack and points to the
// caller's function, so it is valid only during the call.
struct ModalScript {
  IModalAugment *ms_pma;
  const std::function<BOOL(INDEX)> *ms_pfDone;
  INDEX ms_ctSteps = 0;
};

ULONG OnModalStep(void *pvScript, CGuiObject *) {
  ModalScript &ms = *static_cast<ModalScript *>(pvScript);
  // The number is taken before the increment, so fDone sees 0 first. With a limit of 32 the last
  // step asked about is 31, and the run ends after it whatever the answer.
  const INDEX iStep = ms.ms_ctSteps++;
  if ((*ms.ms_pfDone)(iStep) || ms.ms_ctSteps >= MODAL_STEP_LIMIT) {
    IModalAugment::SetModeless(ms.ms_pma);
  } else {
    // The run waits for input between steps: a step that goes on stands in
    // for it.
    guiWakeMessageLoop();
  }
  return FALSE;
}
}  // namespace

INDEX ActivationFixture::RunModalUntil(CGuiNode *pgnHost, const std::function<BOOL(INDEX)> &fDone) {
  IModalAugment *pma = guiGetModalAugment(pgnHost);
  if (pma == nullptr) pma = guiAddModalAugment(pgnHost);
  ModalScript ms = {pma, &fDone};
  guiSubscribeEvent(pgnHost, Id("Message.UpdateModalData"), &ms, &OnModalStep, "Desc.Test");
  // The handle is taken while the host surely exists. After the run it tells whether the host is
  // still there, which the raw pointer could not.
  const ULONG hgnHost = hdlPointerToHandle(pgnHost);
  IModalAugment::RunModal(pma);
  // The host may be gone by now.
  CGuiNode *pgnLeft = static_cast<CGuiNode *>(hdlHandleToPointer(hgnHost));
  if (pgnLeft != nullptr && !guiIsNodeTerminated(pgnLeft)) {
    // The subscription holds the address of a local variable, so on a surviving host it must end
    // before this method returns.
    guiUnsubscribeEvent(pgnLeft, Id("Message.UpdateModalData"), &ms, &OnModalStep);
  }
  // A result equal to MODAL_STEP_LIMIT means that the last allowed step was reached, even if fDone
  // agreed on that very step.
  return ms.ms_ctSteps;
}

void ActivationFixture::WindowedRoot(void) {
  // What earlier tests left queued is not this test's input.
  OsEvent oe;
  while (osEventPending() && osEventPoll(oe)) {}
  IWindowAugment *piwa = guiAddWindowAugment(af_pgnRoot);
  // A failed assertion returns from this method only; the calling test goes on unless it checks
  // for the failure itself.
  ASSERT_NE(piwa, nullptr);
  COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, WCF_POPUP | WCF_VISIBLE, "Root", TRUE);
  ASSERT_NE(pwnd, nullptr);
  // Set as soon as the window exists, so that TearDown removes it whatever happens in the steps
  // below.
  af_bWindowed = TRUE;
  wndSetMainWindow(pwnd);
  IWindowAugment::InstallEventHandler(piwa);
  guiRunResizePass();
}

namespace {
void Push(OsEvent &oe) {
  // Events are addressed to the main window, so WindowedRoot must have succeeded before anything
  // is pushed.
  oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
  ASSERT_TRUE(osEventPush(oe));
}
}  // namespace

void ActivationFixture::PushMouse(SLONG eType, SLONG slX, SLONG slY) {
  OsEvent oe;
  oe.oe_eType = eType;
  oe.oe_slX = slX;
  oe.oe_slY = slY;
  // The left button and a click count of 1 are filled in for every event type, moves included.
  oe.oe_slButton = OSB_LEFT;
  oe.oe_slClicks = 1;
  Push(oe);
}

void ActivationFixture::PushKey(SLONG slScanCode, BOOL bDown) {
  OsEvent oe;
  oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
  oe.oe_slScanCode = slScanCode;
  Push(oe);
}
