/*
 * Drives a keyboard and mouse device with synthetic window events and checks the value each
 * control reads. Events are pushed, then pumped to the device, and show in the control values only
 * after the next update, which the fixture's Step makes on a clock of its own. All events pumped
 * between two updates therefore count as one frame. The fixture also restores the global mouse
 * settings and lets go what a test still holds. A last test covers the null device, which needs no
 * window.
 */
#include "platform/input/keyboard_mouse_device.h"
#include "platform/input/null_input_device.h"

#include "platform/window/cursor.h"
#include "tests/platform/window/window_fixture.h"

#include <set>
#include <string>

namespace {
// Set-1 scan codes of a few keys.
constexpr SLONG SC_A = 0x1E;
constexpr SLONG SC_ENTER = 0x1C;
constexpr SLONG SC_ESCAPE = 0x01;
// Extended keys carry 0x100 on top of the base code: right Control is 0x11D, where 0x1D is the
// left one.
constexpr SLONG SC_ARROW_LEFT = 0x14B;
constexpr SLONG SC_RIGHT_CONTROL = 0x11D;
constexpr SLONG SC_LEFT_WIN = 0x15B;

// Compares the names in index order, so the first match wins; -1 means that no control has the
// name.
INDEX ControlNamed(const CInputDevice &ind, const char *strName) {
  for (INDEX i = 0; i < ind.GetControlCount(); i++) {
    if (ind.GetControlName(i) == strName) return i;
  }
  return -1;
}
}  // namespace

// A device of its own (the newest one is fed by the pump) with a clock the
// test drives: 50 updates a second unless a step says otherwise.
class InputDeviceKeyboardMouse : public WindowFixture {
protected:
  CKeyboardMouseDevice *km_pkmd = nullptr;
  // Moves only in Step, so elapsed times are the same on a slow and a fast machine.
  Time km_tmNow = Time(SQUAD(1000) << 32);
  // These initialisers run before SetUp and the test body, so they hold the settings as they were
  // before the test changed them.
  BOOL km_bOldSmoothing = inp_bMouseSmoothing;
  FLOAT km_fOldSensitivity = inp_fMouseSensitivity;
  BOOL km_bOldInvert = inp_bInvertMouseY;
  // Filled by Key and Button alone. A test that calls PushKey directly has to push the release
  // itself.
  std::set<SLONG> km_setHeldKeys, km_setHeldButtons;

  void SetUp(void) override {
    WindowFixture::SetUp();
    km_pkmd = new CKeyboardMouseDevice;
    // An update at the starting time, so that the first Step comes exactly one step after the
    // update before it.
    km_pkmd->UpdateAt(km_tmNow);
  }
  // The window layer keeps its own record of held keys and buttons: what a
  // test pressed is let go again.
  void TearDown(void) override {
    // PushKey and not Key: Key would erase the element from the set while this loop is walking it.
    for (SLONG slScanCode : km_setHeldKeys) PushKey(slScanCode, FALSE);
    for (SLONG slButton : km_setHeldButtons) PushMouse(OSE_MOUSE_UP, 10, 10, slButton);
    // One pump delivers all the releases, and does so before the device is deleted.
    Pump();
    // Gives the mouse back if the test ended while it was still acquired; without an Acquire this
    // changes nothing.
    km_pkmd->Release();
    delete km_pkmd;
    inp_bMouseSmoothing = km_bOldSmoothing;
    inp_fMouseSensitivity = km_fOldSensitivity;
    inp_bInvertMouseY = km_bOldInvert;
    WindowFixture::TearDown();
  }

  void Step(FLOAT fSeconds = 0.02f) {
    km_tmNow = timAddTime(km_tmNow, Time::FromSeconds(fSeconds));
    km_pkmd->UpdateAt(km_tmNow);
  }
  // The expectation reports an unknown name but does not stop the test; the value is then read at
  // index -1, which gives 0.
  FLOAT Value(const char *strControl) const {
    const INDEX i = ControlNamed(*km_pkmd, strControl);
    EXPECT_GE(i, 0) << strControl;
    return km_pkmd->GetControlValue(i);
  }
  // The values of a control over a number of updates.
  std::vector<FLOAT> Values(const char *strControl, INDEX ctUpdates) {
    std::vector<FLOAT> af;
    for (INDEX i = 0; i < ctUpdates; i++) {
      Step();
      af.push_back(Value(strControl));
    }
    return af;
  }
  // Pumps at once but does not update the device, so several calls before a Step fall in the same
  // frame. Pressing a held key again leaves one entry in the set, and one release clears it.
  void Key(SLONG slScanCode, BOOL bDown) {
    PushKey(slScanCode, bDown);
    Pump();
    if (bDown) {
      km_setHeldKeys.insert(slScanCode);
    } else {
      km_setHeldKeys.erase(slScanCode);
    }
  }
  // slClicks is 2 for the second press of a double click; a release takes the default of 1.
  void Button(SLONG slButton, BOOL bDown, SLONG slClicks = 1) {
    PushMouse(bDown ? OSE_MOUSE_DOWN : OSE_MOUSE_UP, 10, 10, slButton, slClicks);
    Pump();
    if (bDown) {
      km_setHeldButtons.insert(slButton);
    } else {
      km_setHeldButtons.erase(slButton);
    }
  }
  void MoveTo(SLONG slX, SLONG slY) {
    PushMouse(OSE_MOUSE_MOVE, slX, slY);
    Pump();
  }
};

TEST_F(InputDeviceKeyboardMouse, KeyPressedAndReleasedBetweenUpdatesReadsAQuarterThenNothing) {
  PushKey(SC_A, TRUE);
  PushKey(SC_A, FALSE);
  Pump();
  // The press and the release fall in one frame and read 0.25; the next frame has no events and
  // the key is up, so it reads 0.
  EXPECT_EQ(Values("A", 2), (std::vector<FLOAT>{0.25f, 0.0f}));
}

TEST_F(InputDeviceKeyboardMouse, KeyHeldReadsHalfThenFullThenHalfWhenLetGo) {
  Key(SC_A, TRUE);
  // The frame of the press reads 0.5 because the key was down for only part of it; the frames it
  // is held throughout read 1. The frame of the release reads 0.5 again for the same reason.
  EXPECT_EQ(Values("A", 3), (std::vector<FLOAT>{0.5f, 1.0f, 1.0f}));
  Key(SC_A, FALSE);
  EXPECT_EQ(Values("A", 2), (std::vector<FLOAT>{0.5f, 0.0f}));
}

// What a frame's presses and releases read, key and button alike.
TEST_F(InputDeviceKeyboardMouse, EveryStateOfAFrameHasItsValue) {
  struct Case {
    const char *strName;
    BOOL bHeldBefore;
    std::vector<BOOL> abPresses;  // TRUE down, FALSE up, in the frame
    FLOAT fExpected;
  } aCases[] = {
      {"held, let go and pressed again", TRUE, {FALSE, TRUE}, 0.75f},
      {"held, tapped once more", TRUE, {FALSE, TRUE, FALSE}, 0.2f},
      {"released only", TRUE, {FALSE}, 0.5f},
      {"a repeated press of a held key", TRUE, {TRUE}, 1.0f},
      {"up without down", FALSE, {FALSE}, 0.0f},
  };
  for (const Case &c : aCases) {
    // The first case ends with the key down. Without the reset that would carry over into the next
    // case's starting state.
    km_pkmd->Reset();
    if (c.bHeldBefore) {
      Key(SC_A, TRUE);
      // Moves the first press into a frame of its own, so that the presses below start from a key
      // already held.
      Step();
    }
    for (BOOL b : c.abPresses) Key(SC_A, b);
    Step();
    EXPECT_FLOAT_EQ(Value("A"), c.fExpected) << c.strName;
  }
  // A double click: down, up, and the second down in one frame.
  Button(OSB_LEFT, TRUE);
  Button(OSB_LEFT, FALSE);
  Button(OSB_LEFT, TRUE, 2);
  Step();
  // Two presses and one release from rest, ending down, read 0.3 and not the 0.5 of a single
  // press.
  EXPECT_FLOAT_EQ(Value("Mouse Button 1"), 0.3f);
}

TEST_F(InputDeviceKeyboardMouse, ExtendedKeysHaveTheirOwnRowsAndSystemKeysNone) {
  Key(SC_RIGHT_CONTROL, TRUE);
  Key(SC_LEFT_WIN, TRUE);
  Step();
  EXPECT_FLOAT_EQ(Value("Right Control"), 0.5f);
  EXPECT_FLOAT_EQ(Value("Left Control"), 0.0f);
  // Goes through all the controls, not just the left Control, so that the Windows key cannot show
  // up under some other name.
  for (INDEX i = 0; i < km_pkmd->GetControlCount(); i++) {
    if (i != ControlNamed(*km_pkmd, "Right Control")) {
      EXPECT_EQ(km_pkmd->GetControlValue(i), 0.0f) << i;
    }
  }
}

TEST_F(InputDeviceKeyboardMouse, BasicControlsFollowTheirKeys) {
  Key(SC_ENTER, TRUE);
  Key(SC_ESCAPE, TRUE);
  Key(SC_ARROW_LEFT, TRUE);
  Step();
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_ENTER), 0.5f);
  // Escape drives both IBC_BACK and IBC_MENU, so three keys make four basic controls read 0.5.
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_BACK), 0.5f);
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_MENU), 0.5f);
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_LEFT), 0.5f);
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_RIGHT), 0.0f);
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_F1), 0.0f);
  Step();
  EXPECT_FLOAT_EQ(km_pkmd->GetControlValue(IBC_ENTER), 1.0f);
}

TEST_F(InputDeviceKeyboardMouse, WheelNotchesShowInEveryOtherUpdate) {
  PushWheel(3);
  Pump();
  // Three notches take six updates. The last shows 0 because nothing is pending any more, not as a
  // pause, and so it does not clear the toggle.
  EXPECT_EQ(Values("Mouse Wheel Up", 6), (std::vector<FLOAT>{1, 0, 1, 0, 1, 0}));
  // The toggle stays set: the next burst begins with a pause.
  PushWheel(1);
  Pump();
  // The first update is the pause and clears the toggle, the second shows the notch and sets it
  // again, and the third finds nothing pending.
  EXPECT_EQ(Values("Mouse Wheel Up", 3), (std::vector<FLOAT>{0, 1, 0}));
  PushWheel(-2);
  Pump();
  Step();
  EXPECT_EQ(Value("Mouse Wheel Up"), 0.0f);
  EXPECT_EQ(Value("Mouse Wheel Down"), 0.0f);
  // The pause was used up by the Step above, so the two downward notches show in the first and
  // third update from here.
  EXPECT_EQ(Values("Mouse Wheel Down", 3), (std::vector<FLOAT>{1, 0, 1}));
  // Reset drops what is pending and keeps the toggle.
  PushWheel(2);
  Pump();
  km_pkmd->Reset();
  // The first 0 would come from the toggle's pause in any case; it is the second that shows the
  // two notches are gone.
  EXPECT_EQ(Values("Mouse Wheel Up", 2), (std::vector<FLOAT>{0, 0}));
  EXPECT_TRUE(km_pkmd->kmd_bWheelToggle);
}

TEST_F(InputDeviceKeyboardMouse, SideButtonsAreButtonsFourAndFiveAndReachNoWindow) {
  Button(OSB_X2, TRUE);
  Step();
  EXPECT_FLOAT_EQ(Value("Mouse Button 5"), 0.5f);
  EXPECT_FLOAT_EQ(Value("Mouse Button 4"), 0.0f);
  Button(OSB_X1, TRUE);
  Button(OSB_X1, FALSE);
  Step();
  // Pressed and released within the frame reads 0.25, while button 5, held since the frame before,
  // has risen to 1.
  EXPECT_FLOAT_EQ(Value("Mouse Button 4"), 0.25f);
  EXPECT_FLOAT_EQ(Value("Mouse Button 5"), 1.0f);
  Button(OSB_RIGHT, TRUE);
  Button(OSB_MIDDLE, TRUE);
  Step();
  EXPECT_FLOAT_EQ(Value("Mouse Button 2"), 0.5f);
  EXPECT_FLOAT_EQ(Value("Mouse Button 3"), 0.5f);
  EXPECT_FLOAT_EQ(Value("Mouse Button 1"), 0.0f);
  // Only the right and middle presses became window events.
  EXPECT_EQ(Events(WEK_MOUSE, MET_RMOUSE_DOWN).size(), 1u);
  EXPECT_EQ(Events(WEK_MOUSE, MET_MMOUSE_DOWN).size(), 1u);
  // A total of two leaves no room for an event from the X1 and X2 presses or from the X1 release.
  EXPECT_EQ(Events(WEK_MOUSE).size(), 2u);
}

TEST_F(InputDeviceKeyboardMouse, MouseMovementScalesWithTimeAndSensitivity) {
  struct Case {
    const char *strName;
    BOOL bSmoothing;
    BOOL bInvert;
    FLOAT fSensitivity;
    FLOAT fSeconds;
    SLONG slDX, slDY;
    // A movement goes to the control of its sign and the opposite one reads 0. The unsmoothed rows
    // fit pixels * sensitivity * 0.001 / seconds: 10 * 1 * 0.001 / 0.02 = 0.5, and with the time
    // held at 0.1 a full second gives 0.1. Moving down is Y+, or Y- when inverted.
    FLOAT fXPlus, fXMinus, fYPlus, fYMinus;
  } aCases[] = {
      {"50 updates a second", FALSE, FALSE, 1.0f, 0.02f, 10, 0, 0.5f, 0, 0, 0},
      {"smoothed from rest", TRUE, FALSE, 1.0f, 0.02f, 10, 0, 0.25f, 0, 0, 0},
      {"left and down", FALSE, FALSE, 2.0f, 0.02f, -10, 4, 0, 1.0f, 0.4f, 0},
      {"inverted", FALSE, TRUE, 1.0f, 0.02f, 0, 4, 0, 0, 0, 0.2f},
      {"a long frame counts as a tenth", FALSE, FALSE, 1.0f, 1.0f, 10, 0, 0.1f, 0, 0, 0},
  };
  for (const Case &c : aCases) {
    inp_bMouseSmoothing = c.bSmoothing;
    inp_bInvertMouseY = c.bInvert;
    inp_fMouseSensitivity = c.fSensitivity;
    // Brings the cursor to a known place; the reset then drops this movement and the smoothing
    // history, so only the next move counts.
    MoveTo(100, 100);
    km_pkmd->Reset();
    MoveTo(100 + c.slDX, 100 + c.slDY);
    Step(c.fSeconds);
    EXPECT_NEAR(Value("Mouse X+"), c.fXPlus, 1e-5) << c.strName;
    EXPECT_NEAR(Value("Mouse X-"), c.fXMinus, 1e-5) << c.strName;
    EXPECT_NEAR(Value("Mouse Y+"), c.fYPlus, 1e-5) << c.strName;
    EXPECT_NEAR(Value("Mouse Y-"), c.fYMinus, 1e-5) << c.strName;
  }
  // Smoothing keeps the last raw movement for the next frame.
  inp_bMouseSmoothing = TRUE;
  inp_bInvertMouseY = FALSE;
  inp_fMouseSensitivity = 1.0f;
  km_pkmd->Reset();
  // The last case left the cursor at 110, 100, so this is a movement of 10 once more.
  MoveTo(120, 100);
  Step();
  EXPECT_NEAR(Value("Mouse X+"), 0.25f, 1e-5);
  // Each frame averages its movement with the one before: (10 + 0) / 2 gives 0.25, then (0 + 10) /
  // 2 gives 0.25 again, and the third frame has neither and reads 0.
  Step();
  EXPECT_NEAR(Value("Mouse X+"), 0.25f, 1e-5);
  Step();
  EXPECT_NEAR(Value("Mouse X+"), 0.0f, 1e-5);
}

TEST_F(InputDeviceKeyboardMouse, AcquiredMouseReachesNoWindowAndStaysHiddenInTheCentre) {
  MoveTo(20, 30);
  const Vector2l vBefore = wndGetCursorPos();
  const Box2l box = wf_pwndMain->wnd_boxClient;
  const Vector2l vCentre = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  // Drops the events of the move above, so that the check for no mouse events covers the acquired
  // time alone.
  wf_aEvents.clear();
  km_pkmd->Acquire();
  EXPECT_TRUE(wndIsMouseAcquired());
  EXPECT_FALSE(wndIsCursorVisible());
  EXPECT_EQ(wndGetCapture(), wf_pwndMain);
  EXPECT_EQ(wndGetCursorPos(), vCentre);
  // The device's own move to the centre is no movement of the user's.
  Step();
  EXPECT_EQ(Value("Mouse X-"), 0.0f);
  EXPECT_EQ(Value("Mouse Y-"), 0.0f);
  Button(OSB_LEFT, TRUE);
  Button(OSB_LEFT, FALSE);
  PushWheel(1);
  Pump();
  // MoveTo takes positions within the window while vCentre is on the screen, so the client box's
  // left top corner is subtracted. The move ends 10 to the right of the centre.
  MoveTo(vCentre.x - box.x0 + 10, vCentre.y - box.y0);
  Step();
  EXPECT_TRUE(Events(WEK_MOUSE).empty());
  EXPECT_FLOAT_EQ(Value("Mouse Button 1"), 0.25f);
  EXPECT_FLOAT_EQ(Value("Mouse Wheel Up"), 1.0f);
  // A movement of 10 reads 0.25 as in the smoothed case. This test sets none of the mouse
  // settings, so the number depends on the values they start with.
  EXPECT_NEAR(Value("Mouse X+"), 0.25f, 1e-5);
  // The update has put the cursor back in the centre, which leaves room for the next movement in
  // every direction.
  EXPECT_EQ(wndGetCursorPos(), vCentre);
  EXPECT_FALSE(wndIsCursorVisible());
  // Back where it was, shown and free.
  km_pkmd->Release();
  EXPECT_FALSE(wndIsMouseAcquired());
  EXPECT_TRUE(wndIsCursorVisible());
  EXPECT_EQ(wndGetCapture(), nullptr);
  EXPECT_EQ(wndGetCursorPos(), vBefore);
}

TEST_F(InputDeviceKeyboardMouse, ReleaseWithoutAcquireLeavesTheMouseAlone) {
  MoveTo(20, 30);
  const Vector2l vBefore = wndGetCursorPos();
  // A capture the device did not take itself; Release must not end it.
  wndSetCapture(wf_pwndMain);
  km_pkmd->Release();
  EXPECT_EQ(wndGetCapture(), wf_pwndMain);
  EXPECT_EQ(wndGetCursorPos(), vBefore);
  // Ends the capture here, as neither the device nor Release will do it.
  wndSetCapture(nullptr);
}

TEST_F(InputDeviceKeyboardMouse, ControlsAreNamedAsTheirTablesSay) {
  EXPECT_EQ(km_pkmd->GetName(), "Keyboard+Mouse");
  EXPECT_EQ(km_pkmd->GetDisplayName(), "Keyboard+Mouse");
  EXPECT_TRUE(km_pkmd->IsAvailable());
  // Valid indices run from 0 to 123. The table below also tries -1 and 124, just outside, which
  // give empty names.
  ASSERT_EQ(km_pkmd->GetControlCount(), 124);
  struct Case {
    INDEX iControl;
    const char *strName;
    const char *strDisplay;
  } aCases[] = {
      {-1, "", ""},
      {0, "None", ""},
      {1, "Enter", "Ok"},
      {2, "Back", "Back"},
      {11, "F4", "Function 4"},
      {12, "1", "1"},
      {23, "=", "="},
      {24, "Q", "Q"},
      {57, "/", "/"},
      {58, "F1", "ZODUKbdMInput.F1=F1"},
      {66, "F9", "ZODUKbdMInput.F9=F9"},
      {70, "Escape", "ZODUKbdMInput.Escape=Escape"},
      {74, "Caps Lock", "ZODUKbdMInput.CapsLock=Caps Lock"},
      {82, "Right Alt", "ZODUKbdMInput.RightAlt=Right Alt"},
      {83, "Arrow Up", "ZODUKbdMInput.ArrowUp=Arrow Up"},
      {95, "Pause", "ZODUKbdMInput.Puse=Pause"},
      {106, "Num .", "ZODUKbdMInput.Num.=Num ."},
      {112, "Num Enter", "ZODUKbdMInput.NumEnter=Num Enter"},
      {113, "Mouse Button 1", "ZODUKbdMInput.MouseButton1=Mouse Button 1"},
      {117, "Mouse Button 5", "ZODUKbdMInput.MouseButton5=Mouse Button 5"},
      {118, "Mouse Wheel Up", "ZODUKbdMInput.MouseWheelUp=Mouse Wheel Up"},
      {119, "Mouse Wheel Down", "ZODUKbdMInput.MouseWheelDown=Mouse Wheel Down"},
      {120, "Mouse X+", "ZODUKbdMInput.MouseX+=Mouse X+"},
      {123, "Mouse Y-", "ZODUKbdMInput.MouseY-=Mouse Y-"},
      {124, "", ""},
  };
  for (const Case &c : aCases) {
    EXPECT_STREQ(km_pkmd->GetControlName(c.iControl).Text(), c.strName) << c.iControl;
    EXPECT_STREQ(km_pkmd->GetControlDisplayName(c.iControl).Text(), c.strDisplay) << c.iControl;
  }
  // No key lacks a row, and no system key has one.
  EXPECT_EQ(ControlNamed(*km_pkmd, "Left Win"), -1);
  EXPECT_EQ(ControlNamed(*km_pkmd, "Right App"), -1);
  // Rows 12 to 112 are the keys, between the basic controls and the first mouse button at 113.
  for (INDEX i = 12; i < 113; i++) EXPECT_FALSE(km_pkmd->GetControlName(i).IsEmpty()) << i;
  EXPECT_EQ(km_pkmd->GetControlValue(-1), 0.0f);
  EXPECT_EQ(km_pkmd->GetControlValue(124), 0.0f);
}

TEST(InputDeviceNull, HasNoControlsAndReadsNothing) {
  CNullInputDevice nd;
  EXPECT_EQ(nd.GetName(), "None");
  EXPECT_EQ(nd.GetDisplayName(), "None");
  EXPECT_EQ(nd.GetControlCount(), 0);
  EXPECT_TRUE(nd.IsAvailable());
  // The names of the basic controls are there although the count is 0; index 12 is the first one
  // past them.
  EXPECT_EQ(nd.GetControlName(5), "Arrow Up");
  EXPECT_EQ(nd.GetControlDisplayName(5), "ZODUInput.BasicControlUp=Up");
  EXPECT_EQ(nd.GetControlName(12), "");
  nd.Acquire();
  nd.Update();
  EXPECT_EQ(nd.GetControlValue(1), 0.0f);
  // Constructing a device does not register it.
  EXPECT_FALSE(nd.ind_bRegistered);
}
