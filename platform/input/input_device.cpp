/*
 * Holds the names of the basic controls and the process's list of input devices. Devices are
 * numbered in the order of their registration, and nothing here removes one, so an index stays
 * good once given.
 */
#include "platform/input/input_device.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"

namespace {
struct BasicControl {
  const CHAR *bc_strName;
  const CHAR *bc_strDisplay;
};

// Row n belongs to control n, so the order must follow InputBasicControl: IBC_MENU is 7 and finds
// "Menu". The array has IBC_COUNT rows in any case; a forgotten row would hold null pointers and
// still compile.
constexpr BasicControl inp_abcBasicControls[IBC_COUNT] = {
    {"None", ""},
    {"Enter", "ZODUInput.BasicControlOk=Ok"},
    {"Back", "ZODUInput.BasicControlBack=Back"},
    {"Arrow Left", "ZODUInput.BasicControlLeft=Left"},
    {"Arrow Right", "ZODUInput.BasicControlRight=Right"},
    {"Arrow Up", "ZODUInput.BasicControlUp=Up"},
    {"Arrow Down", "ZODUInput.BasicControlDown=Down"},
    {"Menu", "ZODUInput.BasicControlMenu=Menu"},
    {"F1", "ZODUInput.BasicControlF1=Function 1"},
    {"F2", "ZODUInput.BasicControlF2=Function 2"},
    {"F3", "ZODUInput.BasicControlF3=Function 3"},
    {"F4", "ZODUInput.BasicControlF4=Function 4"},
};

// Devices live for the whole process; the list only points at them.
CStaticStackArray<CInputDevice *> &Devices(void) {
  // Made at first use, so a device can register whatever the order of static initialisation.
  static CStaticStackArray<CInputDevice *> s_apind;
  return s_apind;
}
}  // namespace

CString inpGetBasicControlName(INDEX iControl) {
  if (iControl < 0 || iControl >= IBC_COUNT) return CString();
  return CString(inp_abcBasicControls[iControl].bc_strName);
}

CString inpGetBasicControlDisplayText(INDEX iControl) {
  if (iControl < 0 || iControl >= IBC_COUNT) return CString();
  return CString(inp_abcBasicControls[iControl].bc_strDisplay);
}

void inpRegisterDevice(CInputDevice *pind) {
  if (CODEGUARD_FAILS(pind != nullptr)) return;
  Devices().Push(pind);
  pind->ind_bRegistered = TRUE;
}

INDEX inpGetDeviceCount(void) { return Devices().Count(); }

CInputDevice *inpGetDevice(INDEX iDevice) {
  if (CODEGUARD_FAILS(iDevice >= 0 && iDevice < Devices().Count())) return nullptr;
  return Devices()[iDevice];
}
