#include "platform/input/input_startup.h"

#include "core/meta/types/create_by_type.h"
#include "platform/input/input_bindings.h"

void inpStartup(void) {
  // Neutral until the input devices exist: the null and keyboard-and-mouse
  // devices are not made yet.
  if (inp_pcbtControlBlocks == nullptr) {
    inp_pcbtControlBlocks = static_cast<CControlBlockTable *>(mdCreateObject(mdGetType<CControlBlockTable>()).mp_pvObject);
  }
}
