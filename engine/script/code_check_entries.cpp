// What a module's code may address, from its tables, and where each
// function's and state's code begins, with what lies below its frame and in
// its this, from its types.

#include <algorithm>

#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/code_check.h"
#include "engine/script/script_module.h"

namespace {
// The size of the class a function's or a state's this points to; -1 for
// none.
SLONG ThisSize(CDataType *pdtOwner) {
  for (INDEX iDepth = 0; pdtOwner != nullptr && iDepth < 2; iDepth++) {
    if (pdtOwner->dt_slKind == DTT_STRUCT) return pdtOwner->dt_slSize;
    if (pdtOwner->dt_slKind == DTT_SCRIPTSTATE) {
      pdtOwner = static_cast<CDataType_ScriptState *>(pdtOwner)->dtst_dtrOwner.Resolve();
    } else if (pdtOwner->dt_slKind == DTT_SCRIPTLATENT) {
      pdtOwner = static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_dtrOwner.Resolve();
    } else {
      return -1;
    }
  }
  return -1;
}

// The bytes a call leaves below the function's linkage: its result and its
// arguments, or for a part of a latent, the latent call's words and result
// and the latent's arguments.
SLONG ArgumentBytes(const CDataType_Function &dtf) {
  CDataType *pdtOwner = dtf.dtfn_dtrOwner.Resolve();
  const CStaticArray<CDataType_FunctionArgument> *paarg = &dtf.dtfn_aargArguments;
  CDataType *pdtReturn = dtf.dtfn_dtrReturn.Resolve();
  SQUAD sqBytes = pdtReturn != nullptr ? pdtReturn->dt_slSize : 0;
  if (pdtOwner != nullptr && pdtOwner->dt_slKind == DTT_SCRIPTLATENT) {
    paarg = &static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_aargArguments;
    sqBytes = 2 * VM_SLOT_SIZE + SLONG(sizeof(ULONG));
  }
  for (INDEX i = 0; i < paarg->Count(); i++) {
    const CDataType *pdt = (*paarg)[i].arg_dtrType.Resolve();
    sqBytes += pdt != nullptr ? pdt->dt_slSize : 0;
  }
  return SLONG(std::min(sqBytes, SQUAD(VM_STACK_SIZE)));
}

}  // namespace

CModuleCodeTables scrModuleCodeTables(const CScriptModule &scm) {
  CModuleCodeTables mct;
  mct.mct_pubCode = scm.scm_aubCode.ssa_saStorage.sa_pArray;
  mct.mct_ctCode = scm.scm_aubCode.Count();
  mct.mct_pubConstants = scm.scm_aubConstants.ssa_saStorage.sa_pArray;
  mct.mct_ctConstants = scm.scm_aubConstants.Count();
  mct.mct_ctStrings = scm.scm_astrStrings.Count();
  mct.mct_ctIdents = scm.scm_aidIdents.Count();
  mct.mct_ctDataInstances = scm.scm_apmgDataInstances.Count();
  for (INDEX i = 0; i < scm.scm_apdtExternalTypes.Count(); i++) {
    const CDataType *pdt = scm.scm_apdtExternalTypes[i];
    mct.mct_aslExternalTypeSizes.push_back(pdt != nullptr ? pdt->dt_slSize : -1);
  }
  return mct;
}

void scrAddCodeEntries(CModuleCodeTables &mct, const std::vector<CMetaGlobal *> &apmgFunctions,
                       const std::vector<CDataType *> &apdtTypes) {
  std::vector<CModuleCodeTables::CEntry> &ae = mct.mct_aeEntries;
  for (CMetaGlobal *pmg : apmgFunctions) {
    CDataType *pdt = pmg->mg_dtrType.Resolve();
    if (pmg->mg_slScriptCodePos < 0 || pdt == nullptr || pdt->dt_slKind != DTT_FUNCTION) continue;
    const CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdt);
    ae.push_back({pmg->mg_slScriptCodePos, ArgumentBytes(dtf), ThisSize(dtf.dtfn_dtrOwner.Resolve())});
  }
  for (CDataType *pdt : apdtTypes) {
    if (pdt->dt_slKind != DTT_SCRIPTSTATE) continue;
    const CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
    if (dtst.dtst_alblLabels.Count() == 0 || dtst.dtst_alblLabels[0].lbl_slCodePos < 0) continue;
    ae.push_back({dtst.dtst_alblLabels[0].lbl_slCodePos, 0, ThisSize(pdt)});
  }
  // One entry a position, the widest of those given for it.
  std::sort(ae.begin(), ae.end(), [](const auto &eA, const auto &eB) { return eA.e_slPos < eB.e_slPos; });
  size_t iTo = 0;
  for (size_t i = 0; i < ae.size(); i++) {
    if (iTo > 0 && ae[iTo - 1].e_slPos == ae[i].e_slPos) {
      ae[iTo - 1].e_slArguments = std::max(ae[iTo - 1].e_slArguments, ae[i].e_slArguments);
      ae[iTo - 1].e_slThis = std::max(ae[iTo - 1].e_slThis, ae[i].e_slThis);
    } else {
      ae[iTo++] = ae[i];
    }
  }
  ae.resize(iTo);
}

