#pragma once
// Input bindings: named commands tied to device controls, optionally with a
// modifier control, kept as metadata objects so that they can be created,
// stored and read. Nothing in this program drives a command from them.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "core/time/time.h"

enum InputCommandFlags : ULONG {
  ICF_NONE = 0,
  ICF_READONLY_PC = 1,
  ICF_READONLY_XBOX = 2,
  ICF_READONLY_UNIX = 4,
  ICF_HIDDEN = 8,
};

// One control a command is bound to.
class CBoundControl {
public:
  CString bct_strDevice;     // as the device names itself ("Keyboard+Mouse")
  CString bct_strControl;    // as the device names the control
  CString bct_strModDevice;  // the modifier's device; empty for none
  CString bct_strModControl;
  // Room for the resolved device and control.
  ULONG bct_aulResolved[2] = {0, 0};
};

class CBoundCommand {
public:
  IDENT bcm_idCommand;
  CStaticStackArray<CBoundControl> bcm_abctControls;
  CString bcm_strCommandHRF;
  ULONG bcm_ulFlags = ICF_NONE;
  SLONG bcm_slSortOrder = 0;
  // Run-time state and the time of the last activation.
  ULONG bcm_aulState[4] = {0, 0, 0, 0};
  Time bcm_tmLastActivation;

  CBoundCommand(void) { bcm_abctControls.SetGrowStep(3); }
};

class CInputBindingsData {
public:
  CStaticStackArray<CBoundCommand> ibd_abcmCommands;
};

class CInputBindings {
public:
  CInputBindingsData *ib_pibdData = nullptr;  // owned

  CInputBindings(void) = default;
  ~CInputBindings(void);
  CInputBindings(const CInputBindings &) = delete;
  CInputBindings &operator=(const CInputBindings &) = delete;
};

class CControlBlockTable {
public:
  CStaticStackArray<ULONG> cbt_aulBlocks;
};

// The process's control-block table, made by input start-up; null before.
extern CControlBlockTable *inp_pcbtControlBlocks;
