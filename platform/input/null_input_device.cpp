/*
 * Lets callers hold and poll a device when there is none: it reports itself available, and
 * acquiring, updating or resetting it changes nothing.
 */
#include "platform/input/null_input_device.h"

CString CNullInputDevice::GetName(void) const { return CString("None"); }
CString CNullInputDevice::GetDisplayName(void) const { return CString("None"); }
INDEX CNullInputDevice::GetControlCount(void) const { return 0; }
// Names are still looked up although the count is 0; the index is passed on as given.
CString CNullInputDevice::GetControlName(INDEX iControl) const { return inpGetBasicControlName(iControl); }
CString CNullInputDevice::GetControlDisplayName(INDEX iControl) const {
  return inpGetBasicControlDisplayText(iControl);
}
BOOL CNullInputDevice::IsAvailable(void) const { return TRUE; }
void CNullInputDevice::Acquire(void) {}
void CNullInputDevice::Release(void) {}
void CNullInputDevice::Update(void) {}
void CNullInputDevice::Reset(void) {}
FLOAT CNullInputDevice::GetControlValue(INDEX) const { return 0.0f; }
