// The type that another type wraps, and the type behind an alias chain.

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"

// Takes a single step, so the result may itself be a wrapper or an alias. For a class the step
// leads to its base, for a function to its owner.
CDataType *CDataType::GetInnerType(CDataType *pdt) {
  if (pdt == nullptr) return nullptr;
  switch (pdt->dt_slKind) {
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF: return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve();
    case DTT_STRUCT: return static_cast<CDataType_Struct *>(pdt)->dts_dtrBase.Resolve();
    case DTT_FUNCTION: return static_cast<CDataType_Function *>(pdt)->dtfn_dtrOwner.Resolve();
    case DTT_SCRIPTSTATE: {
      const CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
      // The owner is used only when the base reference is empty; a base that is set but does not
      // resolve is not replaced by the owner.
      return !dtst.dtst_dtrBase.IsEmpty() ? dtst.dtst_dtrBase.Resolve() : dtst.dtst_dtrOwner.Resolve();
    }
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_VOID:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return nullptr;
  }
  return nullptr;
}

// Gives null when an alias in the chain does not resolve. For a loop the result is still a
// typedef, reached after 1024 steps.
CDataType *CDataType::SkipTypedefs(CDataType *pdt) {
  // A chain longer than any registry holds is a loop.
  for (INDEX i = 0; pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF && i < 1024; i++) {
    pdt = static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve();
  }
  return pdt;
}
