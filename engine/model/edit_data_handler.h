#pragma once
// Edit data of model resources belongs to editors, which sit above the
// engine: a resource that has edit data asks the editors' handler whether it
// is being edited and hands the data to it for release.

#include "core/math/ray.h"
#include "core/strings/string.h"
#include "core/types.h"

class CObject;

class IModelEditDataHandler {
public:
  virtual ~IModelEditDataHandler() = default;
  virtual BOOL IsBeingEdited(CObject *pobjEditData) = 0;
  // Takes the edit data of a resource that is going away.
  virtual void Release(CObject *pobjEditData) = 0;
  // What editors of meshes also offer; a handler of other data keeps these.
  virtual void Render(CObject *, FLOAT) {}
  virtual BOOL Intersect(CObject *, const Ray3f &) { return FALSE; }
  virtual CString GetSourceText(CObject *) { return CString(""); }
};

// True when the data exists, a handler is installed and it says so.
BOOL mdlIsEditDataBeingEdited(IModelEditDataHandler *peh, CObject *pobjEditData);
// Gives the data to the handler, or deletes it when no handler is installed;
// the pointer is null afterwards.
void mdlReleaseEditData(IModelEditDataHandler *peh, CObject *&pobjEditData);
