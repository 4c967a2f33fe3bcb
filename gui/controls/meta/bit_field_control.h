#pragma once
// The bit field control ("Control.BitField", "Control.BitField_Naked"):
// edits an integer member holding a set of flags of an enumeration. The
// caption lists the names of the set flags; its menu holds a check item per
// flag, and choosing one toggles that flag in every bound object.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "gui/controls/basic/base_control.h"

class CGuiNode;
class IMenuNode;

class BitFieldMember {
public:
  CString bfm_strName;
  INDEX bfm_iBit = 0;  // the flag's value as declared; normally one bit
};

template <> struct ContainerElementType<BitFieldMember> {
  static CDataType *Get(void) { return md_pdtTypeOf<BitFieldMember>; }
};

class CBitFieldControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  UQUAD bfc_uqBitsState = 0;
  // The root's modification count when the flags were last listed; 0 when
  // no list could be built.
  INDEX bfc_iOBIAge = 0;
  CStaticStackArray<BitFieldMember> bfc_abfmMembers;

  CBitFieldControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;

  void AddMember(const char *strName, INDEX iBit);
  void UpdateCaption(void);
  void FillMenu(IMenuNode *pmn);
  void RebuildMembers(void);
  void Toggle(INDEX iBit);
};

// A new CBitFieldControl.
CGuiNode *guiNewBitFieldControl(void);
