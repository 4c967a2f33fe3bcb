#pragma once
// The device that stands for no device: "None", without controls, every
// value 0.

#include "platform/input/input_device.h"

class CNullInputDevice : public CInputDevice {
public:
  CString GetName(void) const override;
  CString GetDisplayName(void) const override;
  INDEX GetControlCount(void) const override;
  // The basic controls' names and untranslated display texts.
  CString GetControlName(INDEX iControl) const override;
  CString GetControlDisplayName(INDEX iControl) const override;
  BOOL IsAvailable(void) const override;
  void Acquire(void) override;
  void Release(void) override;
  void Update(void) override;
  void Reset(void) override;
  FLOAT GetControlValue(INDEX iControl) const override;
};
