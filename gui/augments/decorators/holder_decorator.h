#pragma once
// The holder decorator ("Decorator.Holder"): a strip of fixed thickness along
// one side of the host, taken off the host's client area, that holds other
// nodes (the buttons of a message box, a label beside an edit box) and may
// fill itself with a colour. Its holder augment makes its logical size
// cover what it holds.

#include "gui/augments/decorators/base_decorator.h"

class IHolderDecorator : public IBaseDecorator {
public:
  MD_DECLARE_TYPE()
  // Stores a new side and places the strip there; the value is not checked.
  static void SetSide(IHolderDecorator *phdi, GNodeSide gns);
  // A negative size is a report and changes nothing.
  static void SetSize(IHolderDecorator *phdi, SLONG slSize);
  // The empty identifier stops the fill.
  static void SetBackColor(IHolderDecorator *phdi, IDENT idColor);
  // -1 for a bad handle.
  static GNodeSide GetSide(IHolderDecorator *phdi);
  // 0 for a bad handle.
  static SLONG GetSize(IHolderDecorator *phdi);
};

class CHolderDecorator : public CBaseDecorator {
public:
  MD_DECLARE_TYPE()
  SLONG hd_slSize = -1;              // thickness in pixels
  GNodeSide hd_gns = GNodeSide(-1);  // none until set
  IDENT hd_idBackColor;              // no fill while empty

  void AdjustParentClientBox(Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  // The strip's placement for the side and size; other sides keep it.
  void ApplyStripPlacement(void);
};

IHolderDecorator *guiCreateHolderDecorator(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier);
// The child with the identifier under the flags (GFC_RECURSIVE,
// GFC_INCLUDE_HIDDEN) when it is a holder decorator.
IHolderDecorator *guiGetHolderDecorator(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags);
inline IHolderDecorator *guiFindHolderDecorator(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags) {
  return guiGetHolderDecorator(pgn, idIdentifier, ulFlags);
}
