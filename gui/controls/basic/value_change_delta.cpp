/*
 * Checks a node's type before casting it, so that the drag step is read only from a
 * CValueChangeControl.
 */
#include "gui/controls/basic/value_change_delta.h"

#include "gui/controls/basic/value_change_control.h"
#include "gui/core/nodes/gui_object.h"

Vector2l guiGetValueChangeDelta(CGuiNode *pgnValueChange) {
  if (pgnValueChange == nullptr || !guiIsObjectOfType(pgnValueChange, mdGetType<CValueChangeControl>())) {
    return {0, 0};
  }
  return static_cast<CValueChangeControl *>(pgnValueChange)->GetDelta();
}
