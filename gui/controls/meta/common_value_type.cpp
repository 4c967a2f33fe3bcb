/*
 * Reduces a selection to one shared type, compared by address of the type object, or to one shared
 * caption.
 */
#include "gui/controls/meta/common_value_type.h"

CDataType *guiGetCommonValueType(const CStaticStackArray<CMetaPointer> &ampSelection) {
  CDataType *pdtCommon = nullptr;
  for (INDEX i = 0; i < ampSelection.Count(); i++) {
    const CMetaPointer &mp = ampSelection[i];
    if (!mp.IsValid()) continue;
    if (pdtCommon == nullptr) {
      pdtCommon = mp.mp_pdtType;
    } else if (pdtCommon != mp.mp_pdtType) {
      return nullptr;
    }
  }
  return pdtCommon;
}

void CCommonCaption::Add(const CString &strText) {
  if (!cc_bAny) {
    cc_strCaption = strText;
    cc_bAny = TRUE;
  } else if (!(strText == cc_strCaption)) {
    // Further texts keep this result: after "A", "B" the caption is "(mixed)", and another "A"
    // differs from that and sets it again.
    cc_strCaption = "(mixed)";
  }
}
