#pragma once
// The flag holder augment ("Augment.FlagHolder"): named, counted flags on
// any GUI object. The object hears "Message.ObjectFlagged" the first time a
// flag is raised; later raises only count. Menus mark their separators with
// "Flag.MenuSeparator".

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CObjectFlag {
public:
  IDENT of_idFlag;
  INDEX of_ctCount = 0;  // how often it was raised
};

template <> struct ContainerElementType<CObjectFlag> {
  static CDataType *Get(void) { return md_pdtTypeOf<CObjectFlag>; }
};

class IFlagHolderAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  // A null or foreign handle, or an empty flag, is a report.
  static void RaiseFlag(IFlagHolderAugment *pfha, IDENT idFlag);
};

class CFlagHolderAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CObjectFlag> fha_aofFlags;  // in the order first raised

  CFlagHolderAugment(void);
};

IFlagHolderAugment *guiGetFlagHolderAugment(CGuiObject *pgo);
// A null object or one that has a flag holder is a report and null.
IFlagHolderAugment *guiAddFlagHolderAugment(CGuiObject *pgo);
// Raises the flag on the object's flag holder, made first when it has none.
void guiAddObjectFlag(CGuiObject *pgo, IDENT idFlag);
