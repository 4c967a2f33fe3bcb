/*
 * Builds panels that log their activation and hover messages, and feeds them simulated input.
 * Watch subscribes a node under a short name, OnWatched turns each delivery into one text entry of
 * a common log, and Logged picks entries by prefix. Input takes two routes: Press and Key call the
 * controllers directly, while PushMouse and PushKey queue system events and need WindowedRoot to
 * have made the main window first.
 */
#include "tests/gui/augments/activation_fixture.h"

#include "core/handles/handles.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/keyboard_controller.h"
#include "gui/core/mouse_controller.h"
#include "gui/core/node_functions.h"
#include "gui/core/node_layout.h"
#include "gui/core/window_augment.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/cursor.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

void ActivationFixture::TearDown(void) {
  AugmentFixture::TearDown();
  if (af_bWindowed) {
    // Events still queued are drained so that they cannot reach the next test's window.
    OsEvent oe;
    while (osEventPoll(oe)) {
    }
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

IActivationAugment *ActivationFixture::Groups(CGuiNode *pgn, std::initializer_list<const char *> astrGroups) {
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  // Only the first name is added with TRUE: for {A, B}, A gets TRUE and B gets FALSE. The order of
  // the list therefore matters.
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
    // The subscription is given the address of the record just added, so af_aw must be a container
    // that leaves its elements in place as it grows.
    af_aw.push_back({this, strName, strMessage});
    guiSubscribeEvent(pgn, Id(strMessage), &af_aw.back(), &OnWatched, "Desc.Test");
  }
}

ULONG ActivationFixture::OnWatched(void *pvWatched, CGuiObject *) {
  const Watched &w = *static_cast<const Watched *>(pvWatched);
  std::string strEntry = w.w_strName + ":" + w.w_strMessage;
  // With two arguments the entry also names the group and the other node, as in
  // "C:Message.NodeActivatedInGroup(G,B)". The other node reads "null" when its handle gives no
  // object and "?" when it was never watched.
  if (guiGetArgumentCount() >= 2) {
    const CString strGroup = guiGetArgumentString(0);
    const CMetaHandle mh = guiGetArgument(1).GetHandle();
    guiArgumentsOk();
    const CGuiObject *pgoOther = static_cast<const CGuiObject *>(hdlHandleToPointer(mh.mh_ulHandle));
    const auto it = w.w_paf->af_mapNames.find(pgoOther);
    const std::string strOther = pgoOther == nullptr ? "null" : it != w.w_paf->af_mapNames.end() ? it->second : "?";
    strEntry += std::string("(") + strGroup.Text() + "," + strOther + ")";
  }
  w.w_paf->af_astrLog.push_back(strEntry);
  return FALSE;
}

std::vector<std::string> ActivationFixture::Logged(const std::string &strStart) const {
  std::vector<std::string> astr;
  for (const std::string &str : af_astrLog) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "B:" keeps the entries of B, and an empty string keeps them all.
    if (str.rfind(strStart, 0) == 0) astr.push_back(str);
  }
  return astr;
}

void ActivationFixture::Press(const Vector2l &v, MouseEventType met) {
  // Boxes set since the last layout pass must take effect before the hit test. The cursor is
  // placed first because the mouse event itself carries no position.
  guiRunResizePass();
  wndSetCursorPos(v);
  guiGetMouseController()->HandleMouseEvent(met);
}

void ActivationFixture::MoveTo(const Vector2l &v) { Press(v, MET_MOUSE_MOVE); }

void ActivationFixture::Key(SLONG slKey) {
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, slKey, 0);
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_RELEASE, slKey, 0);
}

void ActivationFixture::WindowedRoot(void) {
  IWindowAugment *piwa = guiAddWindowAugment(af_pgnRoot);
  ASSERT_NE(piwa, nullptr);
  COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, WCF_POPUP | WCF_VISIBLE, "Root", TRUE);
  ASSERT_NE(pwnd, nullptr);
  // Set only once a window exists, since TearDown uses it to decide whether there is anything to
  // drain and destroy. The main window is then set before any Push, which reads its id.
  af_bWindowed = TRUE;
  wndSetMainWindow(pwnd);
  IWindowAugment::InstallEventHandler(piwa);
  guiRunResizePass();
}

namespace {
void Push(OsEvent &oe) {
  oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
  ASSERT_TRUE(osEventPush(oe));
}
}  // namespace

void ActivationFixture::PushMouse(SLONG eType, SLONG slX, SLONG slY) {
  OsEvent oe;
  oe.oe_eType = eType;
  oe.oe_slX = slX;
  oe.oe_slY = slY;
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
