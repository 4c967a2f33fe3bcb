// Numbering what a compiled script module refers to, for its file.

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/script_module.h"

namespace {
// No chain of wrapped types is longer than the registry: a longer one loops.
constexpr INDEX gc_ctMaxChain = 4096;

BOOL IsScriptDefined(const CDataType *pdt) { return (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) != 0; }

// Engine types of other kinds get no number from an object that has them; unless something else
// numbers them, WriteDataInstances writes them by name.
BOOL IsNumberedObjectTypeKind(SLONG slKind) {
  return slKind == DTT_SIMPLE || slKind == DTT_VALUEFIELD || slKind == DTT_STRUCT || slKind == DTT_TYPEDEF;
}
}  // namespace

void CScriptModule::NumberDataType(CDataType *pdt) {
  if (!scm_bNumberingAllowed || pdt == nullptr) return;
  // The number is the count before the push, so it equals the type's position in the list: the
  // first type gets 0.
  if (pdt->dt_slModuleIndex == -1) {
    pdt->dt_slModuleIndex = scm_apdtNumberedTypes.Count();
    scm_apdtNumberedTypes.Push(pdt);
  }
  CDataType *pdtInner = CDataType::GetInnerType(pdt);
  for (INDEX i = 0; pdtInner != nullptr && i < gc_ctMaxChain; i++) {
    // A wrapped script type is passed over, not numbered: NumberScriptType returns at once for a
    // type that has a number, so numbering it here would keep its contents from being visited. The
    // walk still goes on through it to what it wraps.
    if (!IsScriptDefined(pdtInner) && pdtInner->dt_slModuleIndex == -1) {
      pdtInner->dt_slModuleIndex = scm_apdtNumberedTypes.Count();
      scm_apdtNumberedTypes.Push(pdtInner);
    }
    pdtInner = CDataType::GetInnerType(pdtInner);
  }
}

// A type gets its number before its contents are visited, which ends cycles: a script class
// numbered 0 with a script-defined pointer to itself gives the pointer 1, then meets the class
// again and returns.
void CScriptModule::NumberScriptType(CDataType *pdt) {
  for (INDEX i = 0; i < gc_ctMaxChain; i++) {
    if (pdt == nullptr || pdt->dt_slModuleIndex != -1) return;
    NumberDataType(pdt);
    // With numbering off the type still has -1, so the check above would not stop a class that
    // refers to itself, and the recursion would not end.
    if (!scm_bNumberingAllowed) return;
    // The walk stops at engine types, because the file holds only their name, number and hash.
    if (!IsScriptDefined(pdt) || pdt->dt_slKind < 2 || pdt->dt_slKind > 16) return;
    switch (pdt->dt_slKind) {
      case DTT_STRUCT: return NumberClassContents(pdt);
      case DTT_FUNCTION: {
        CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdt);
        NumberScriptType(CDataType::GetInnerType(pdt));
        NumberScriptType(dtf.dtfn_dtrReturn.Resolve());
        // Arguments are kept last first; number them in source order.
        for (INDEX iArg = dtf.dtfn_aargArguments.Count() - 1; iArg >= 0; iArg--) {
          NumberScriptType(dtf.dtfn_aargArguments[iArg].arg_dtrType.Resolve());
        }
        return;
      }
      case DTT_VOID: return;
      case DTT_SCRIPTSTATE: {
        CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
        NumberScriptType(dtst.dtst_dtrOwner.Resolve());
        NumberScriptType(dtst.dtst_dtrBase.Resolve());
        for (INDEX iType = 0; iType < dtst.dtst_adtrFunctions.Count(); iType++) {
          NumberScriptType(dtst.dtst_adtrFunctions[iType].Resolve());
        }
        return;
      }
      case DTT_SCRIPTLATENT: {
        CDataType_ScriptLatent &dtsl = *static_cast<CDataType_ScriptLatent *>(pdt);
        NumberScriptType(dtsl.dtsl_dtrOwner.Resolve());
        // Latent arguments are numbered in stored order, unlike those of functions. The direction
        // affects only which numbers the types get, not the order in which arguments are written.
        for (INDEX iArg = 0; iArg < dtsl.dtsl_aargArguments.Count(); iArg++) {
          NumberScriptType(dtsl.dtsl_aargArguments[iArg].arg_dtrType.Resolve());
        }
        return;
      }
      // A wrapper type continues the loop with the type it wraps instead of recursing, so a long
      // chain does not deepen the stack.
      default: {
        CDataType *pdtInner = CDataType::GetInnerType(pdt);
        if (CODEGUARD_FAILS(pdtInner != nullptr)) return;
        pdt = pdtInner;
      }
    }
  }
}

// The lists walked here are the ones WriteClassType takes type numbers from, so the two must
// change together.
void CScriptModule::NumberClassContents(CDataType *pdtClass) {
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return;
  CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  NumberScriptType(dts.dts_dtrBase.Resolve());
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) NumberScriptType(dts.dts_asmMembers[i].sm_dtrType.Resolve());
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    NumberScriptType(dts.dts_adtrMemberFunctions[i].Resolve());
  }
  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) NumberScriptType(dts.dts_adtrStates[i].Resolve());
  for (INDEX i = 0; i < dts.dts_adtrLatents.Count(); i++) NumberScriptType(dts.dts_adtrLatents[i].Resolve());
  for (INDEX i = 0; i < dts.dts_acmpComponents.Count(); i++) {
    NumberScriptType(dts.dts_acmpComponents[i].cmp_dtrType.Resolve());
  }
}

// The check for -1 makes repeated calls harmless: an object keeps its first number and stands in
// the list once. A script-defined type is not numbered from here.
void CScriptModule::NumberObject(CMetaGlobal *pmg) {
  if (!scm_bNumberingAllowed || pmg == nullptr || pmg->mg_slSecondIndex != -1) return;
  pmg->mg_slSecondIndex = scm_apmgNumberedObjects.Count();
  scm_apmgNumberedObjects.Push(pmg);
  CDataType *pdt = pmg->mg_dtrType.Resolve();
  if (pdt != nullptr && !IsScriptDefined(pdt) && IsNumberedObjectTypeKind(pdt->dt_slKind)) NumberDataType(pdt);
}

// Neither the flag nor an existing number is checked, so this must run once per numbering, before
// any NumberObject call.
void CScriptModule::NumberFunctions(void) {
  for (INDEX i = 0; i < scm_apmgFunctions.Count(); i++) {
    CMetaGlobal *pmg = scm_apmgFunctions[i];
    pmg->mg_slSecondIndex = scm_apmgNumberedObjects.Count();
    scm_apmgNumberedObjects.Push(pmg);
    CDataType *pdt = pmg->mg_dtrType.Resolve();
    if (pdt != nullptr && !IsScriptDefined(pdt) && IsNumberedObjectTypeKind(pdt->dt_slKind)) NumberDataType(pdt);
  }
}

void CScriptModule::NumberUsedDataTypes(void) {
  for (INDEX i = 0; i < scm_apdtUsedTypes.Count(); i++) NumberScriptType(scm_apdtUsedTypes[i]);
}

void CScriptModule::ResetNumbering(void) {
  for (INDEX i = 0; i < scm_apdtNumberedTypes.Count(); i++) {
    CDataType *pdt = scm_apdtNumberedTypes[i];
    pdt->dt_slModuleIndex = -1;
    const BOOL bEnumOrClass = pdt->dt_slKind == DTT_VALUEFIELD || pdt->dt_slKind == DTT_STRUCT;
    // If the module did not compile, the script enums and classes that were numbered also leave
    // the registry. Engine types only lose their number.
    if (!scm_bCompiled && IsScriptDefined(pdt) && bEnumOrClass) mdUnregisterDataType(pdt);
  }
  for (INDEX i = 0; i < scm_apmgNumberedObjects.Count(); i++) {
    CMetaGlobal *pmg = scm_apmgNumberedObjects[i];
    pmg->mg_slSecondIndex = -1;
    if (!scm_bCompiled && (pmg->mg_ulFlags & MGF_SCRIPT) != 0) mdUnregisterMetaGlobal(pmg);
  }
  // The lists are cleared last, since both loops need them to find what to reset. They must end
  // empty because the next numbering takes its numbers from their counts.
  scm_apdtNumberedTypes.Clear();
  scm_apmgNumberedObjects.Clear();
}
