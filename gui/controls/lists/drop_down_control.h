#pragma once
// The drop-down: shows one of a list of named members as its caption, with
// a down arrow at its right, and offers the members in a menu. Bound to an
// enumerated value it builds its members from the enumeration's entries,
// shows the entry the bound objects hold ("(mixed)" when they differ) and
// writes the chosen entry back; unbound it is a plain choice list filled
// through the control interface.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/controls/basic/base_control.h"

class CCustomMenuFiller;
class CDrawPort;
class CGuiNode;
class ICaptionAugment;
class IMenuNode;

class DropDownMember {
public:
  CString ddm_strName;  // the caption shown for the member
  INDEX ddm_iValue = 0;
  INDEX ddm_iPriority = 0;  // every producer stores 0; nothing orders by it
  IDENT ddm_idMember;
};

template <> struct ContainerElementType<DropDownMember> {
  static CDataType *Get(void) { return md_pdtTypeOf<DropDownMember>; }
};

class CDropDownControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT ddc_idSelected;                               // empty: none
  INDEX ddc_iOBIAge = 0;                              // the root's modification count the members were built for
  CStaticStackArray<DropDownMember> ddc_addmMembers;  // in the order added

  CDropDownControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;

  void AddMember(const char *strName, INDEX iValue, IDENT idMember, INDEX iPriority);
  // Without a data path root only the caption and the selection change.
  void SelectMember(IDENT idMember, BOOL bWrite, BOOL bNotify);
  // -1 when none has it.
  INDEX FindMemberIndex(IDENT idMember) const;
  // The empty identifier when none has it.
  IDENT FindMemberByValue(INDEX iValue) const;
  // The members from the bound enumeration.
  void RebuildMembers(void);
  void FillMenu(IMenuNode *pmn);
};

// A new CDropDownControl, for both control types.
CGuiNode *guiNewDropDownControl(void);

// The look every drop-down shares, added in this order: the caption of the
// style name, kept clear of the arrow and cut short with an ellipsis; the
// background where asked; the down arrow. The caption augment, for the
// control's own caption settings.
ICaptionAugment *guiAddDropDownLook(CBaseControl *pbc, const char *strCaptionStyle, BOOL bBackground);
// The arrow at the right edge, vertically centred.
void guiPaintDropDownArrow(CBaseControl *pbc, CDrawPort *pdp);
// The background (where the control has one), the caption and the arrow.
void guiPaintDropDownLook(CBaseControl *pbc, CDrawPort *pdp);
// The one menu that a click of either button (single or double) or
// executing the control opens below it, filled by the filler.
void guiAddDropDownMenu(CBaseControl *pbc, IDENT idMenu, const CCustomMenuFiller &cmf);

// Control interface; a control that is no drop-down is a report.
void guiAddDropDownMember(CBaseControl *pbc, const char *strName, INDEX iValue, IDENT idMember);
// Writes the value; fires "Value change" only when asked to.
void guiSetDropDownSelection(CBaseControl *pbc, IDENT idMember, BOOL bNotify = FALSE);
IDENT guiGetDropDownSelection(CBaseControl *pbc);
// 0 for an identifier no member has.
INDEX guiGetDropDownMemberValue(CBaseControl *pbc, IDENT idMember);
void guiClearDropDown(CBaseControl *pbc);
