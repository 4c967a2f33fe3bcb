#pragma once
// Input devices: keyboards, mice and other controllers seen as numbered
// controls, each with a name, a display name and a value from 0 to 1 per
// frame, and the process's list of devices.

#include "core/strings/string.h"
#include "core/types.h"

// The controls every device starts with.
enum InputBasicControl : INDEX {
  IBC_NONE = 0,
  IBC_ENTER,
  IBC_BACK,
  IBC_LEFT,
  IBC_RIGHT,
  IBC_UP,
  IBC_DOWN,
  IBC_MENU,
  IBC_F1,
  IBC_F2,
  IBC_F3,
  IBC_F4,
  IBC_COUNT,
};

// The name of a basic control; empty for other numbers.
CString inpGetBasicControlName(INDEX iControl);
// The translation entry of a basic control's display name; empty for
// control 0 and for other numbers.
CString inpGetBasicControlDisplayText(INDEX iControl);

class CInputDevice {
public:
  BOOL ind_bRegistered = FALSE;  // set when the device enters the list

  CInputDevice(void) = default;
  virtual ~CInputDevice(void) = default;
  CInputDevice(const CInputDevice &) = delete;
  CInputDevice &operator=(const CInputDevice &) = delete;

  virtual CString GetName(void) const = 0;
  virtual CString GetDisplayName(void) const = 0;
  virtual INDEX GetControlCount(void) const = 0;
  virtual CString GetControlName(INDEX iControl) const = 0;
  virtual CString GetControlDisplayName(INDEX iControl) const = 0;
  virtual BOOL IsAvailable(void) const = 0;
  virtual void Acquire(void) = 0;
  virtual void Release(void) = 0;
  // Once per frame.
  virtual void Update(void) = 0;
  virtual void Reset(void) = 0;
  virtual FLOAT GetControlValue(INDEX iControl) const = 0;
};

// Appends a device to the list (which does not own it) and marks it registered.
void inpRegisterDevice(CInputDevice *pind);
INDEX inpGetDeviceCount(void);
CInputDevice *inpGetDevice(INDEX iDevice);
