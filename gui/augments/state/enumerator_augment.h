#pragma once
// The enumerator augment ("Augment.Enumerator"): numbers in groups on any
// GUI object. A host counts what it handed out in a group (numbers from 1);
// a client keeps the number it was given (-1 until then). Menu nodes number
// the controls added to them in "EnumGroup.MenuItems".

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CEnumGroup {
public:
  IDENT eg_idGroup;
  INDEX eg_iHostNumber = 0;     // numbers handed out so far
  INDEX eg_iClientNumber = -1;  // -1: none received
};

template <> struct ContainerElementType<CEnumGroup> {
  static CDataType *Get(void) { return md_pdtTypeOf<CEnumGroup>; }
};

class IEnumeratorAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and -1 for
  // those answering a number. All but the first add a missing group.
  // -1 when the group is not there.
  static INDEX GetClientNumber(IEnumeratorAugment *pea, IDENT idGroup);
  // An empty group is a report.
  static void SetClientNumber(IEnumeratorAugment *pea, IDENT idGroup, INDEX iNumber);
  static void ResetHostNumber(IEnumeratorAugment *pea, IDENT idGroup);
  // The next number: 1 for the first.
  static INDEX NextHostNumber(IEnumeratorAugment *pea, IDENT idGroup);
};

class CEnumeratorAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CEnumGroup> ea_aegGroups;  // in the order first used

  CEnumeratorAugment(void);
  // The group's record, added at the end when missing. A pointer into the
  // array: valid until the next addition.
  CEnumGroup &ObtainGroup(IDENT idGroup);
};

IEnumeratorAugment *guiGetEnumeratorAugment(CGuiObject *pgo);
// The object's enumerator augment, made first when it has none; a null
// object or a failed creation is a report and null.
IEnumeratorAugment *guiObtainEnumeratorAugment(CGuiObject *pgo);
// -1 when the object has no enumerator augment (none is made).
INDEX guiGetEnumClientNumber(CGuiObject *pgo, IDENT idGroup);
void guiSetEnumClientNumber(CGuiObject *pgo, IDENT idGroup, INDEX iNumber);
INDEX guiNextEnumHostNumber(CGuiObject *pgo, IDENT idGroup);
// Nothing when the object has no enumerator augment.
void guiResetEnumHostNumber(CGuiObject *pgo, IDENT idGroup);
