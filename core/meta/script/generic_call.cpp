// Finding a meta-function by name and calling it with variant arguments.

#include "core/meta/script/generic_call.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/hooks.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_derivation.h"
#include "core/profiler/profiler.h"

namespace {
const char *const gc_strProfileScope = "vmGenericFunctionCall";

const char *TypeName(const CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : ""; }

// A class that a script declares, or a host class that scripts extend.
BOOL IsScripted(const CDataType *pdt) {
  return pdt != nullptr && (pdt->dt_ulFlags & (DTF_SCRIPTDEFINED | DTF_SCRIPTED)) != 0;
}

// The signature of a meta global that is a function, else null: calling the
// address of a variable as code would be fatal.
CDataType_Function *SignatureOf(const CMetaGlobal *pmg) {
  if (pmg == nullptr) return nullptr;
  CDataType *pdt = pmg->mg_dtrType.Resolve();
  return pdt != nullptr && pdt->dt_slKind == DTT_FUNCTION ? static_cast<CDataType_Function *>(pdt) : nullptr;
}

CMetaGlobal *FunctionOrNull(CMetaGlobal *pmg) { return SignatureOf(pmg) != nullptr ? pmg : nullptr; }

CMetaGlobal *Unknown(BOOL bReport, const char *strFunction, const CDataType *pdtShown) {
  if (bReport) {
    excThrowF("Function %1 is unknown for an object of type %2.", strFmt(strFunction, "q"),
              strFmt(TypeName(pdtShown), "q"));
  }
  return nullptr;
}

// Whether the class declares a member function of that name (letter case
// counts).
BOOL DeclaresFunction(CDataType *pdtClass, const char *strFunction) {
  if (pdtClass->dt_slKind != DTT_STRUCT) return FALSE;
  const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    if (strcmp(dts.dts_adtrMemberFunctions[i].GetName().GetText(), strFunction) == 0) return TRUE;
  }
  return FALSE;
}

// The profiler's scope around the call, open only while the profiler shows.
class CCallScope {
public:
  CCallScope(void) { Open(); }
  ~CCallScope(void) { Close(); }
  void Open(void) {
    if (!prf_bShowProfiler || cs_bOpen) return;
    prfBeginScope(gc_strProfileScope, 0.0f);
    cs_bOpen = TRUE;
  }
  void Close(void) {
    if (!cs_bOpen) return;
    prfEndScope();
    cs_bOpen = FALSE;
  }

private:
  BOOL cs_bOpen = FALSE;
};

// The machine's state that a call changes, restored when the call ends or
// fails.
struct CSavedMachine {
  SLONG sm_slCodePos;
  CScriptModule *sm_psmCurrent;
  INDEX sm_iTop;
  SLONG sm_slFrame;
};

// After a failure the stop flag is cleared too, so that the machine does not
// stop on a request that the failed call left behind.
void Restore(const CSavedMachine &sm, BOOL bFailed) {
  _vm_pscmCurrent = sm.sm_psmCurrent;
  _vm_slIP = sm.sm_slCodePos;
  if (bFailed) _vm_bEnd = FALSE;
  _vm_slSP = sm.sm_iTop;
  _vm_slFP = sm.sm_slFrame;
}

// Runs the function on the frame laid out so far.
void RunFunction(const CMetaGlobal &mg, CCallScope &cs) {
  if (mg.mg_ulFlags & MGF_SCRIPT) {
    if (vm_pfRun == nullptr)
      excThrowF("Script function %1 cannot run without the script machine.", strFmt(mg.mg_idName.GetText(), "q"));
    CScriptModule *psmSaved = _vm_pscmCurrent;
    // The return position 0, whose OP_END ends the run when the function
    // returns.
    vmPushZeros(VM_SLOT_SIZE);
    // A function that a script declared records its script module in the
    // module field.
    _vm_pscmCurrent = reinterpret_cast<CScriptModule *>(mg.mg_pmodModule);
    _vm_slIP = mg.mg_slScriptCodePos;
    vm_pfRun();
    _vm_pscmCurrent = psmSaved;
    _vm_bEnd = FALSE;
    return;
  }
  if (mg.mg_pvAddress == nullptr) excThrowF("Function %1 has no code to call.", strFmt(mg.mg_idName.GetText(), "q"));
  cs.Close();
  reinterpret_cast<void (*)(void)>(mg.mg_pvAddress)();
  cs.Open();
}

// The result slot's object, when the result travels in one and the call did
// not take it, is destroyed with the frame.
void DropResultObject(CDataType_Function *pdtf, INDEX iResultSlot, INDEX iResultEnd) {
  if (iResultEnd - iResultSlot != VM_SLOT_SIZE || pdtf->dtfn_dtrReturn.IsEmpty()) return;
  CDataType *pdtResult = pdtf->dtfn_dtrReturn.Resolve();
  const char *strName = TypeName(pdtResult);
  _vm_slSP = iResultEnd;
  if (strcmp(strName, "CString") == 0) {
    vmPopDeleteString();
  } else if (strcmp(strName, "CVariant") == 0) {
    vmPopDeleteObject<CVariant>();
  }
}
}  // namespace

CMetaGlobal *vmFindGenericFunction(CDataType *pdtObject, void *pvObject, BOOL bReport, const char *strFunction) {
  if (strFunction == nullptr) strFunction = "";
  if (pvObject == nullptr) {
    CMetaGlobal *pmg = FunctionOrNull(mdFindMetaGlobal(strFunction));
    if (pmg == nullptr && bReport) excThrowF("Unknown global function %1.", strFmt(strFunction, "q"));
    return pmg;
  }
  CDataType *pdtClass = pdtObject;
  if (IsScripted(pdtClass) && vm_pfFindScriptFunction != nullptr) {
    CMetaGlobal *pmg = FunctionOrNull(vm_pfFindScriptFunction(pdtClass, pvObject, strFunction));
    if (pmg != nullptr) return pmg;
  }
  while (IsScripted(pdtClass)) pdtClass = mdGetBaseClass(pdtClass);
  if (pdtClass == nullptr) return Unknown(bReport, strFunction, pdtObject);
  for (; pdtClass != nullptr; pdtClass = mdGetBaseClass(pdtClass)) {
    if (!DeclaresFunction(pdtClass, strFunction)) continue;
    const CString strGlobal = CString(TypeName(pdtClass)) + "::" + strFunction;
    CMetaGlobal *pmg = FunctionOrNull(mdFindMetaGlobal(strGlobal.Text()));
    return pmg != nullptr ? pmg : Unknown(bReport, strFunction, pdtClass);
  }
  return Unknown(bReport, strFunction, pdtObject);
}

CVariant vmGenericFunctionCall(CDataType *pdtObject, void *pvObject, const char *strFunction,
                               const CVariantList *pvlArguments, BOOL bReport) {
  CCallScope cs;
  vmCheckRoom(0);
  CMetaGlobal *pmg = vmFindGenericFunction(pdtObject, pvObject, bReport, strFunction);
  if (pmg == nullptr) return CVariant();
  CDataType_Function *pdtf = SignatureOf(pmg);

  const CSavedMachine sm = {_vm_slIP, _vm_pscmCurrent, _vm_slSP, _vm_slFP};
  try {
    vmPushArguments(pdtf, pvlArguments);
  } catch (...) {
    Restore(sm, TRUE);
    throw;
  }

  // The frame's places are kept by offset, so that a function that leaves the
  // top elsewhere cannot make the bridge pop the wrong cells.
  const INDEX iResultSlot = _vm_slSP;
  INDEX iResultEnd = iResultSlot;
  BOOL bResultTaken = FALSE;
  try {
    vmPushResultSlot(pdtf);
    iResultEnd = _vm_slSP;
    vmCheckRoom(VM_SLOT_SIZE);
    vmPushPointer(pvObject);
    RunFunction(*pmg, cs);
    // With a result, the function has removed the object pointer; without
    // one, the bridge does. Either way the result ends on top.
    _vm_slSP = iResultEnd;
    bResultTaken = TRUE;
    CVariant vntResult = vmPopResultAsVariant(pdtf);
    _vm_slSP = iResultSlot;
    vmPopArguments(pdtf, pdtf->dtfn_aargArguments.Count());
    Restore(sm, FALSE);
    return vntResult;
  } catch (...) {
    if (!bResultTaken) DropResultObject(pdtf, iResultSlot, iResultEnd);
    _vm_slSP = iResultSlot;
    vmPopArguments(pdtf, pdtf->dtfn_aargArguments.Count());
    Restore(sm, TRUE);
    throw;
  }
}
