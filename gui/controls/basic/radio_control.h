#pragma once
// The radio control: a vertical list of mutually exclusive choices, one
// radio button per item, at most one of them on. Each item carries a value;
// bound to an enumeration member the control builds its items from the
// enumeration and writes the chosen item's value back. It fires
// "Message.SelectionChanged" on itself whenever its selection changes.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"

class CGNodeRect;

class RadioItem {
public:
  IDENT ri_idIdent;  // unique within the control
  INDEX ri_iValue = 0;
  Handle<CGuiNode> ri_hrbButton;  // the item's radio button, a child of the control
};

template <> struct ContainerElementType<RadioItem> {
  static CDataType *Get(void) { return md_pdtTypeOf<RadioItem>; }
};

class IRadioControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a radio control is a report and
  // the neutral answer (the empty identifier).
  // A new, unselected item at the bottom; an empty identifier gets one made
  // up. Answers the item's identifier.
  static IDENT AddItem(IRadioControl *prci, const char *strCaption, INDEX iValue, IDENT idItem);
  static IDENT GetSelected(IRadioControl *prci);
  // The first item of the value, in display order; none is a report.
  static IDENT GetItemOfValue(IRadioControl *prci, INDEX iValue);
  // Selects the item and writes its value to a bound member.
  static void Select(IRadioControl *prci, IDENT idItem);
};

class CRadioControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT rc_idSelected;                       // empty: none
  CStaticStackArray<RadioItem> rc_ariItems;  // top to bottom

  CRadioControl(void);
  // The widest button and the buttons' heights added up.
  void GetDesiredSize(Vector2l &vOut) override;
  // An item per described enumerator of the bound enumeration.
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;

  IDENT AddItem(const char *strCaption, INDEX iValue, IDENT idItem);
  // Deselects the current item, then selects the item (the empty identifier
  // selects none); an unknown identifier is a report and leaves none
  // selected without an event. A change fires "Message.SelectionChanged".
  void SelectItem(IDENT idItem, BOOL bWriteBack);
  // Removes the item and its button; removing the selected one is a change.
  void RemoveItem(IDENT idItem);
  // The next (previous) item after the selected one, wrapping; with none
  // selected the first (last).
  void SelectNext(void);
  void SelectPrevious(void);
  void SelectFirst(void);
  void SelectLast(void);
  // Stacks the buttons from the top, each its desired height, full width.
  void LayoutItems(void);
  // "GNR_RadioButtonID_<n>" with the least n that no item has in any case.
  IDENT MakeItemIdentifier(void);
  // The item's index, or -1.
  INDEX FindItem(IDENT idItem);
  INDEX FindItemOfValue(INDEX iValue);
  INDEX FindItemOfButton(CGuiNode *pgnButton);

private:
  void SelectIndex(INDEX iItem);
};

// Creates a "Control.Radio" under the parent; null after a report when none
// could be made.
IRadioControl *guiCreateRadioControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
