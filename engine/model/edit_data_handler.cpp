/*
 * Passes edit data to whichever handler the caller supplies, and copes with absent data or an
 * absent handler.
 */
#include "engine/model/edit_data_handler.h"

#include "core/memory/memory.h"
#include "engine/hooks.h"

IModelEditDataHandler *mdl_pehSkeletonEditData = nullptr;
IModelEditDataHandler *mdl_pehDestructionEditData = nullptr;

BOOL mdlIsEditDataBeingEdited(IModelEditDataHandler *peh, CObject *pobjEditData) {
  return pobjEditData != nullptr && peh != nullptr && peh->IsBeingEdited(pobjEditData);
}

void mdlReleaseEditData(IModelEditDataHandler *peh, CObject *&pobjEditData) {
  if (pobjEditData == nullptr) return;
  if (peh != nullptr) {
    peh->Release(pobjEditData);
  } else {
    memDeleteObject(pobjEditData);
  }
  // Clearing the caller's pointer makes a repeated call return early.
  pobjEditData = nullptr;
}
