#pragma once
// Edit data of model resources belongs to editors, which sit above the
// engine: a resource that has edit data asks the editors' handler whether it
// is being edited and hands the data to it for release.

#include "core/types.h"

class CObject;

class IModelEditDataHandler {
public:
  virtual ~IModelEditDataHandler() = default;
  virtual BOOL IsBeingEdited(CObject *pobjEditData) = 0;
  // Takes the edit data of a resource that is going away.
  virtual void Release(CObject *pobjEditData) = 0;
};

// True when the data exists, a handler is installed and it says so.
BOOL mdlIsEditDataBeingEdited(IModelEditDataHandler *peh, CObject *pobjEditData);
// Gives the data to the handler, or deletes it when no handler is installed;
// the pointer is null afterwards.
void mdlReleaseEditData(IModelEditDataHandler *peh, CObject *&pobjEditData);
