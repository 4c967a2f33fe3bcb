#pragma once
// The "Keyboard+Mouse" device: the keys, mouse buttons, wheel notches and
// mouse movement that the window layer's pump takes, as control values.

#include "core/math/vector.h"
#include "core/time/time.h"
#include "platform/input/input_device.h"

struct OsEvent;

constexpr INDEX KMD_KEY_COUNT = 101;
constexpr INDEX KMD_FIRST_KEY = IBC_COUNT;                        // 12
constexpr INDEX KMD_FIRST_MOUSE = KMD_FIRST_KEY + KMD_KEY_COUNT;  // 113: buttons 1 to 5, wheel up, wheel down
constexpr INDEX KMD_WHEEL_UP = KMD_FIRST_MOUSE + 5;
constexpr INDEX KMD_WHEEL_DOWN = KMD_FIRST_MOUSE + 6;
constexpr INDEX KMD_FIRST_AXIS = KMD_FIRST_MOUSE + 7;    // 120: X+, X-, Y+, Y-
constexpr INDEX KMD_CONTROL_COUNT = KMD_FIRST_AXIS + 4;  // 124

// Bits of a control's state.
constexpr ULONG KMD_PRESSED = 1;   // went down during the frame
constexpr ULONG KMD_RELEASED = 2;  // went up during the frame
constexpr ULONG KMD_HELD = 4;      // down since the last frame
constexpr ULONG KMD_DOWN = 8;      // down now

extern BOOL inp_bMouseSmoothing;
extern FLOAT inp_fMouseSensitivity;
extern BOOL inp_bInvertMouseY;

class CKeyboardMouseDevice : public CInputDevice {
public:
  ULONG kmd_aulState[KMD_CONTROL_COUNT];
  FLOAT kmd_afValue[KMD_CONTROL_COUNT];
  SLONG kmd_slPendingNotches = 0;  // positive upwards
  BOOL kmd_bWheelToggle = FALSE;
  Vector2l kmd_vLastCursor = {0, 0};
  FLOAT kmd_fLastRawX = 0.0f, kmd_fLastRawY = 0.0f;  // the previous frame's movement
  Time kmd_tmLastUpdate;
  BOOL kmd_bAcquired = FALSE;
  Vector2l kmd_vCentre = {0, 0};
  Vector2l kmd_vSavedCursor = {0, 0};
  INDEX kmd_aiBasicSource[IBC_MENU + 1];  // the key control each of controls 1 to 7 copies

  // The newest device made is the one the pump feeds, until it is destroyed.
  CKeyboardMouseDevice(void);
  ~CKeyboardMouseDevice(void) override;

  CString GetName(void) const override;
  CString GetDisplayName(void) const override;
  INDEX GetControlCount(void) const override;
  CString GetControlName(INDEX iControl) const override;
  CString GetControlDisplayName(INDEX iControl) const override;
  BOOL IsAvailable(void) const override;
  void Acquire(void) override;
  void Release(void) override;
  void Update(void) override;
  void Reset(void) override;
  FLOAT GetControlValue(INDEX iControl) const override;

  // The frame step at a given time (Update reads the clock).
  void UpdateAt(Time tmNow);
  // One key, button or wheel event as the pump takes it.
  void TakeInput(const OsEvent &oe);

private:
  CKeyboardMouseDevice *kmd_pkmdShadowed;  // the device fed before this one
  void Press(INDEX iControl);
  void Unpress(INDEX iControl);
};

// The window layer's pump hands every key, mouse button and wheel event it
// takes here, before dispatching it.
void inpTakeSystemInput(const OsEvent &oe);
