#include "engine/script/class_functions.h"

#include <vector>

#include "core/meta/data_type_kinds.h"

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
