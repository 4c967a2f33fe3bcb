#pragma once
// The meta pointer control ("Control.MetaPointer"): edits a pointer or
// handle member. It shows the pointed object with a drop-down arrow and
// offers, by the member's flags over all edited objects, a menu to create an
// object of a chosen class, clear the pointer or delete the pointed object;
// the pointed object can be dragged out, another dropped on it, and Ctrl+Alt
// clicks send it to "Command.PointObject". A member that owns its object
// (SMF_OWNED) takes a copy of a dropped object, so no object has two owners.

#include <functional>

#include "core/math/vector.h"
#include "gui/controls/basic/base_control.h"

class CDataPath;
class CGuiNode;
class CGuiObject;
class IMenuNode;

enum MetaPointerControlFlags : ULONG {
  MPCF_ALLOW_NEW = 1,
  MPCF_ALLOW_NONE = 2,
  MPCF_ALLOW_DELETE = 4,
};

class CMetaPointerControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG mpc_ulFlags = 0;  // MetaPointerControlFlags; recomputed at every read
  Vector2l m_vDragStartMousePos = {0, 0};

  CMetaPointerControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  BOOL ReadValue(void) override;
  BOOL OnBeginDataDrag(void) override;
  BOOL OnEndDataDrag(void) override;
  BOOL OnDropData(void) override;

  void FillMenu(IMenuNode *pmn);
  void FillNewMenu(IMenuNode *pmn);
  void CreateObjects(const CString &strClass);
  void ClearPointers(void);
  void DeleteObjects(void);
  // What object 0's pointer points to; empty without one.
  CMetaPointer GetTarget(void);
  // "Command.PointObject" on the target with the five numbers.
  void PointObject(const SLONG aslArgs[5]);
};

// The caption of a class in menus: its description, else its name.
CString guiGetClassCaption(CDataType *pdt);
// An item for every class that derives from the base and can be created,
// under its caption; choosing one sends the message, with the class name as
// its argument, to the receiver.
void guiAddCreatableClassItems(IMenuNode *pmn, CDataType *pdtBase, IDENT idMessage, CGuiObject *pgoReceiver);
// Points every edited pointer (amp, resolved from the path, all of the
// pointer type) at a new object of the named class, one object each, between
// the path's notification and write. A class the pointer may not hold is a
// code guard, as it would break the pointer's type; a creation that fails is
// reported and leaves that pointer as it was. fnRelease, when given, first
// receives what the pointer held.
void guiPointAtNewObjects(const CDataPath &dp, const CStaticStackArray<CMetaPointer> &amp, CDataType *pdtPointer,
                          const CString &strClass,
                          const std::function<void(const CMetaPointer &mpOldTarget)> &fnRelease = nullptr);

// A new CMetaPointerControl, or null while there is none.
CGuiNode *guiNewMetaPointerControl(void);
