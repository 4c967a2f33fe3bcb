#pragma once
// A main window whose handler records every event, and helpers that put
// system events into the queue.

#include "os/os_events.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

struct RecordedEvent {
  COSWindow *re_pwnd;
  COSWindowEvent re_we;
};

class WindowFixture : public ::testing::Test {
protected:
  COSWindow *wf_pwndMain = nullptr;
  std::vector<RecordedEvent> wf_aEvents;
  std::function<void(COSWindow *, const COSWindowEvent &)> wf_fnOnEvent;
  // The layer remembers for the whole process which keys and buttons are
  // held and where the mouse last moved: a test that presses without
  // releasing, or ends with the mouse where the next one moves it first,
  // would hand that on. Each test starts as the process does.
  ULONG wf_ulKeysDownBefore = 0;
  Vector2l wf_vLastMouseBefore = {0, 0};

  void SetUp(void) override {
    WindowLayerState &wls = wndState();
    wf_ulKeysDownBefore = wls.wls_ulKeysDown;
    wf_vLastMouseBefore = wls.wls_vLastMouse;
    wls.wls_ulKeysDown = 0;
    wls.wls_vLastMouse = {-0x7FFFFFFF, -0x7FFFFFFF};  // no move seen yet
    wndInitialize();
    wf_pwndMain = wndCreateWindow(nullptr, "Main", {0, 0, 640, 480}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
    ASSERT_NE(wf_pwndMain, nullptr);
    wndSetMainWindow(wf_pwndMain);
    Record(wf_pwndMain);
    Pump();
    wf_aEvents.clear();
  }

  // Every window goes with the fixture: a window left behind would call this
  // fixture's handler after the fixture is gone.
  void TearDown(void) override {
    wf_fnOnEvent = nullptr;
    for (INDEX i = 0; i < wndGetWindowCount(); i++) wndSetEventHandler(wndGetWindow(i), nullptr, nullptr);
    while (wndGetWindowCount() > 0) {
      COSWindow *pwnd = wndGetWindow(wndGetWindowCount() - 1);
      if (pwnd == wndGetMainWindow()) {
        wndDestroyMainWindow();
      } else {
        wndDestroyWindow(pwnd);
      }
    }
    Pump();
    wndState().wls_ulKeysDown = wf_ulKeysDownBefore;
    wndState().wls_vLastMouse = wf_vLastMouseBefore;
  }

  static BOOL Handler(COSWindow *pwnd, const COSWindowEvent &we, void *pv) {
    WindowFixture *pwf = static_cast<WindowFixture *>(pv);
    pwf->wf_aEvents.push_back({pwnd, we});
    if (pwf->wf_fnOnEvent) pwf->wf_fnOnEvent(pwnd, we);
    return TRUE;
  }
  void Record(COSWindow *pwnd) { wndSetEventHandler(pwnd, Handler, this); }

  BOOL Pump(void) { return wndPumpMessages(); }

  static ULONG SystemID(COSWindow *pwnd);
  void Push(SLONG eType, COSWindow *pwnd = nullptr, SLONG slX = 0, SLONG slY = 0) {
    OsEvent oe;
    oe.oe_eType = eType;
    oe.oe_ulWindowID = SystemID(pwnd != nullptr ? pwnd : wf_pwndMain);
    oe.oe_slX = slX;
    oe.oe_slY = slY;
    ASSERT_TRUE(osEventPush(oe));
  }
  void PushMouse(SLONG eType, SLONG slX, SLONG slY, SLONG slButton = OSB_LEFT, SLONG slClicks = 1,
                 COSWindow *pwnd = nullptr) {
    OsEvent oe;
    oe.oe_eType = eType;
    oe.oe_ulWindowID = SystemID(pwnd != nullptr ? pwnd : wf_pwndMain);
    oe.oe_slX = slX;
    oe.oe_slY = slY;
    oe.oe_slButton = slButton;
    oe.oe_slClicks = slClicks;
    ASSERT_TRUE(osEventPush(oe));
  }
  void PushWheel(SLONG slNotches) {
    OsEvent oe;
    oe.oe_eType = OSE_MOUSE_WHEEL;
    oe.oe_ulWindowID = SystemID(wf_pwndMain);
    oe.oe_slWheel = slNotches;
    ASSERT_TRUE(osEventPush(oe));
  }
  void PushKey(SLONG slScanCode, BOOL bDown, const char *strText = nullptr) {
    OsEvent oe;
    oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
    oe.oe_ulWindowID = SystemID(wf_pwndMain);
    oe.oe_slScanCode = slScanCode;
    ASSERT_TRUE(osEventPush(oe));
    if (strText != nullptr) {
      OsEvent oeText;
      oeText.oe_eType = OSE_TEXT;
      oeText.oe_ulWindowID = oe.oe_ulWindowID;
      std::strncpy(oeText.oe_achText, strText, OS_EVENT_TEXT_SIZE - 1);
      ASSERT_TRUE(osEventPush(oeText));
    }
  }

  // The events of one kind (and mouse type, when given) in arrival order.
  std::vector<RecordedEvent> Events(SLONG eKind, SLONG eMouse = 0) const {
    std::vector<RecordedEvent> a;
    for (const RecordedEvent &re : wf_aEvents) {
      if (re.re_we.we_eKind == eKind && (eMouse == 0 || re.re_we.we_eMouseEventType == eMouse)) a.push_back(re);
    }
    return a;
  }
  std::vector<SLONG> Kinds(void) const {
    std::vector<SLONG> a;
    for (const RecordedEvent &re : wf_aEvents) a.push_back(re.re_we.we_eKind);
    return a;
  }
};
