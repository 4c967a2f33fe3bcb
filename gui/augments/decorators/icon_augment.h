#pragma once
// The icon augment ("Augment.Icon"): a small table from slot identifiers to
// registered icons, with painting and measuring by slot. Drop-downs keep
// their arrow under "DropDown.Icon", radio buttons their two state images.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/type_registry.h"

class CDrawPort;
class CGuiNode;

class CIconHolder {
public:
  IDENT ih_idIcon;         // an icon registered with the GUI
  IDENT ih_idIdentififer;  // the slot
};

template <> struct ContainerElementType<CIconHolder> {
  static CDataType *Get(void) { return md_pdtTypeOf<CIconHolder>; }
};

class IIconAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. A slot keeps the icon it was first given.
  static void SetIcon(IIconAugment *pia, IDENT idSlot, IDENT idIcon);
  // With right or bottom alignment the position is the distance from the
  // port's right or bottom edge; centred, an offset from the centred place.
  static void PaintIcon(IIconAugment *pia, CDrawPort *pdp, const CGNodeAlign &gna, const Vector2l &vPosition,
                        IDENT idSlot);
  // (0, 0) with a report for a slot the table lacks.
  static Vector2l GetIconSize(IIconAugment *pia, IDENT idSlot);
};

class CIconAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CIconHolder> ia_aihIcons;  // in the order of SetIcon

  CIconAugment(void);
  // The first holder of the slot, or null.
  const CIconHolder *FindSlot(IDENT idSlot) const;
};

IIconAugment *guiGetIconAugment(CGuiNode *pgn);
// A null node or one that has an icon augment is a report and null.
IIconAugment *guiAddIconAugment(CGuiNode *pgn);
