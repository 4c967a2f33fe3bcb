// Finding a meta-function by name and calling it with variant arguments.

#include "core/meta/generic_call.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/hooks.h"
#include "core/meta/data_type_kinds.h"
#include "core/meta/meta_global.h"
#include "core/meta/script_stack.h"
#include "core/meta/type_tests.h"
#include "core/profiler/profiler.h"


namespace {
const char *const gc_strProfileScope = "vmGenericFunctionCall";

const char *TypeName(const CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : ""; }

BOOL IsScripted(const CDataType *pdt) { return pdt != nullptr && (pdt->dt_ulFlags & DTF_SCRIPTED) != 0; }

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
};

// After a failure the stop flag is cleared too, so that the machine does not
// stop on a request that the failed call left behind.
void Restore(const CSavedMachine &sm, BOOL bFailed) {
  CScriptRegisters &sr = vmGetRegisters();
  sr.sr_psmCurrent = sm.sm_psmCurrent;
  sr.sr_slCodePos = sm.sm_slCodePos;
  if (bFailed) sr.sr_ulStop = 0;
  vmGetStack().ss_iTop = sm.sm_iTop;
}

// Runs the function on the frame laid out so far.
void RunFunction(const CMetaGlobal &mg, CCallScope &cs) {
  CScriptStack &ss = vmGetStack();
  if (mg.mg_ulFlags & MGF_SCRIPT) {
    if (vm_pfRun == nullptr)
      excThrowF("Script function %1 cannot run without the script machine.", strFmt(mg.mg_idName.GetText(), "q"));
    CScriptRegisters &sr = vmGetRegisters();
    CScriptModule *psmSaved = sr.sr_psmCurrent;
    ss.PushZeros(VM_SLOT_SIZE);
    // A function that a script declared records its script module in the
    // module field.
    sr.sr_psmCurrent = reinterpret_cast<CScriptModule *>(mg.mg_pmodModule);
    sr.sr_slCodePos = mg.mg_slScriptCodePos;
    vm_pfRun();
    sr.sr_psmCurrent = psmSaved;
    sr.sr_ulStop = 0;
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
  CScriptStack &ss = vmGetStack();
  if (iResultEnd - iResultSlot != VM_SLOT_SIZE || pdtf->dtfn_dtrReturn.IsEmpty()) return;
  CDataType *pdtResult = pdtf->dtfn_dtrReturn.Resolve();
  const char *strName = TypeName(pdtResult);
  ss.ss_iTop = iResultEnd;
  if (strcmp(strName, "CString") == 0) {
    vmPopDeleteObject<CString>(ss);
  } else if (strcmp(strName, "CVariant") == 0) {
    vmPopDeleteObject<CVariant>(ss);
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
  CScriptStack &ss = vmGetStack();
  CMetaGlobal *pmg = vmFindGenericFunction(pdtObject, pvObject, bReport, strFunction);
  if (pmg == nullptr) return CVariant();
  CDataType_Function *pdtf = SignatureOf(pmg);

  const CScriptRegisters &sr = vmGetRegisters();
  const CSavedMachine sm = {sr.sr_slCodePos, sr.sr_psmCurrent, ss.ss_iTop};
  try {
    vmPushArguments(pdtf, pvlArguments);
  } catch (...) {
    Restore(sm, TRUE);
    throw;
  }

  // The frame's places are kept by offset, so that a function that leaves the
  // top elsewhere cannot make the bridge pop the wrong cells.
  const INDEX iResultSlot = ss.ss_iTop;
  INDEX iResultEnd = iResultSlot;
  BOOL bResultTaken = FALSE;
  try {
    vmPushResultSlot(pdtf);
    iResultEnd = ss.ss_iTop;
    ss.CheckRoom(VM_SLOT_SIZE);
    ss.PushPointer(pvObject);
    RunFunction(*pmg, cs);
    // With a result, the function has removed the object pointer; without
    // one, the bridge does. Either way the result ends on top.
    ss.ss_iTop = iResultEnd;
    bResultTaken = TRUE;
    CVariant vntResult = vmPopResultAsVariant(pdtf);
    ss.ss_iTop = iResultSlot;
    vmPopArguments(pdtf, pdtf->dtfn_aargArguments.Count());
    Restore(sm, FALSE);
    return vntResult;
  } catch (...) {
    if (!bResultTaken) DropResultObject(pdtf, iResultSlot, iResultEnd);
    ss.ss_iTop = iResultSlot;
    vmPopArguments(pdtf, pdtf->dtfn_aargArguments.Count());
    Restore(sm, TRUE);
    throw;
  }
}
