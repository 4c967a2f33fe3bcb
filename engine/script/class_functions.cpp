#include "engine/script/class_functions.h"

#include <cstring>
#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/script_module.h"

// Neutral until the class tables exist.
INDEX scrFindFunctionIndex(const char *, CDataType *) { return -1; }

// Neutral until the class tables exist.
CMetaGlobal *scrGetClassFunction(CDataType *, INDEX) { return nullptr; }

IDENT scrFindInheritedFunction(CDataType *pdtClass, INDEX iFunction, CDataType *&pdtDeclaring) {
  pdtDeclaring = nullptr;
  // The chain from the class up; the guard stops a chain that loops.
  std::vector<CDataType_Struct *> apdtsChain;
  for (CDataType *pdt = pdtClass; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && apdtsChain.size() < 10000;) {
    CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
    apdtsChain.push_back(pdts);
    pdt = pdts->dts_dtrBase.Resolve();
  }
  if (iFunction < 0) return IDENT();
  for (size_t i = apdtsChain.size(); i-- > 0;) {
    CDataType_Struct *pdts = apdtsChain[i];
    const INDEX ctFunctions = pdts->dts_adtrMemberFunctions.Count();
    if (iFunction < ctFunctions) {
      pdtDeclaring = pdts;
      return pdts->dts_adtrMemberFunctions[iFunction].GetName();
    }
    iFunction -= ctFunctions;
  }
  return IDENT();
}

SLONG scrGetAdapterDataOffset(CDataType *pdtClass) {
  CDataType *pdt = pdtClass;
  if (pdt != nullptr && (pdt->dt_ulFlags & DTF_SCRIPTED)) {
    const CString strAdapter = CString(pdt->GetName().GetText()) + "Adapter";
    CDataType *pdtAdapter = mdFindDataTypeByName(strAdapter.Text());
    if (pdtAdapter == nullptr && _vm_pscmCurrent != nullptr) {
      pdtAdapter = _vm_pscmCurrent->FindDataType(IDENT::FromText(strAdapter.Text()));
    }
    if (pdtAdapter == nullptr) excThrowF("missing adapter class for class %1.", pdt->GetName().GetText());
    pdt = pdtAdapter;
  }
  // The guard stops a chain of bases that loops.
  for (INDEX iDepth = 0; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && iDepth < 10000; iDepth++) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
      if (strcmp(dts.dts_asmMembers[i].GetName(), "ena_ulDataType") == 0) return dts.dts_asmMembers[i].sm_slOffset;
    }
    pdt = dts.dts_dtrBase.Resolve();
  }
  excThrowF("Invalid class declaration - no data type offset.");
}
