/*
 * Registers the null device and then the keyboard-and-mouse device, and makes the control-block
 * table if there is none yet.
 */
#include "platform/input/input_startup.h"

#include "core/meta/types/create_by_type.h"
#include "platform/input/input_bindings.h"
#include "platform/input/keyboard_mouse_device.h"
#include "platform/input/null_input_device.h"

void inpStartup(void) {
  // The devices live for the whole process.
  static BOOL s_bDevicesMade = FALSE;
  if (!s_bDevicesMade) {
    s_bDevicesMade = TRUE;
    // Built when control first gets here, not at program load: the keyboard device's constructor
    // already reads the cursor and the clock.
    static CNullInputDevice s_indNone;
    static CKeyboardMouseDevice s_kmd;
    inpRegisterDevice(&s_indNone);
    inpRegisterDevice(&s_kmd);
  }
  if (inp_pcbtControlBlocks == nullptr) {
    inp_pcbtControlBlocks =
        static_cast<CControlBlockTable *>(mdCreateObject(mdGetType<CControlBlockTable>()).mp_pvObject);
  }
}
