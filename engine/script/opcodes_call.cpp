// Calls of script functions of the running module and of host functions,
// frame entry of network functions, and the stack depth of state code.

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_vm.h"
#include "engine/script/script_vm_profile.h"

namespace {
// The object an operand names is the operand's address; a null one is
// reported by the decoder and skips the call.
BOOL ReadObjectOperand(void *&pvObject) {
  vmDecodeOperand(pvObject, 0);
  if (pvObject != nullptr) return TRUE;
  vmSubstituteNullRead(pvObject);
  return FALSE;
}

// Pushes the object and the position after the current instruction, and
// continues at the function's entry.
void CallScriptFunction(void *pvObject, const CMetaGlobal *pmg) {
  vmCheckCallable(pmg);
  vmPushPointer(pvObject);
  vmPushValue(SQUAD(_vm_slIP));
  _vm_slIP = pmg->mg_slScriptCodePos;
}

void Call(void) {
  void *pvThis;
  const BOOL bValid = ReadObjectOperand(pvThis);
  const ULONG ulFunction = vmReadValue<ULONG>();
  if (!bValid) return;
  CallScriptFunction(pvThis, vmGetModuleFunction(ulFunction));
}

void CallExtern(void) {
  void *pvThis;
  const BOOL bValid = ReadObjectOperand(pvThis);
  const ULONG ulInstance = vmReadValue<ULONG>();
  if (!bValid) return;
  vmCallExtern(pvThis, ulInstance);
}

// The class type an object keeps at the offset (its ena_ulDataType).
CDataType *ClassAt(void *pvObject, SQUAD sqOffset) {
  return vmLoad<CDataType *>(static_cast<UBYTE *>(pvObject) + sqOffset);
}

void CallVirtual(void) {
  void *pvObject;
  const BOOL bValid = ReadObjectOperand(pvObject);
  const SLONG slOffset = vmReadValue<SLONG>();
  const INDEX iSlot = vmReadValue<INDEX>();
  if (!bValid) return;
  vmCallVirtual(ClassAt(pvObject, slOffset), pvObject, iSlot, TRUE);
}

void CallSuper(void) {
  void *pvThis;
  const BOOL bValid = ReadObjectOperand(pvThis);
  const ULONG ulType = vmReadValue<ULONG>();
  const INDEX iSlot = vmReadValue<INDEX>();
  if (!bValid) return;
  vmCallVirtual(vmGetUsedType(ulType), pvThis, iSlot, FALSE);
}

void CallVirtualExtern(void) {
  vmReadValue<ULONG>();  // whether "super" was written: the slot says which function
  void *pvObject;
  const BOOL bValid = ReadObjectOperand(pvObject);
  const ULONG ulType = vmReadValue<ULONG>();
  const INDEX iSlot = vmReadValue<INDEX>();
  if (!bValid) return;
  CDataType *pdtClass = vmGetExternalType(ulType);
  const CMetaGlobal *pmg = vmGetScriptVM()->FindMember(FALSE, pdtClass, iSlot);
  const CDataType *pdtFunction = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  // Only a host function has an entry point to call.
  if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION || pmg->mg_pvAddress == nullptr) {
    excThrowF(strTranslate("ZODUScript.NoHostFunction=Class %1 has no host function in slot %2."),
              strFmt(pdtClass->GetName().GetText(), "q"), iSlot);
  }
  vmPushPointer(pvObject);
  CVMProfilePause pp;
  reinterpret_cast<void (*)(void)>(pmg->mg_pvAddress)();
}

// A native function runs its host implementation unless the module asks for
// the scripted ones or natives are switched off.
BOOL RunsHostImplementation(void) { return !_vm_pscmCurrent->scm_bScriptedNatives && vm_bAllowNatives; }

void CallNative(void) {
  const SLONG slOffset = vmReadValue<SLONG>();
  void *pvObject;
  const BOOL bValid = ReadObjectOperand(pvObject);
  const INDEX iSlot = vmReadValue<INDEX>();
  const ULONG ulInstance = vmReadValue<ULONG>();
  if (!bValid) return;
  if (RunsHostImplementation()) {
    vmCallExtern(pvObject, ulInstance);
  } else {
    vmCallVirtual(ClassAt(pvObject, slOffset), pvObject, iSlot, TRUE);
  }
}

void CallNativeSuper(void) {
  const ULONG ulType = vmReadValue<ULONG>();
  void *pvObject;
  const BOOL bValid = ReadObjectOperand(pvObject);
  const INDEX iSlot = vmReadValue<INDEX>();
  const ULONG ulInstance = vmReadValue<ULONG>();
  if (!bValid) return;
  if (RunsHostImplementation()) {
    vmCallExtern(pvObject, ulInstance);
  } else {
    vmCallVirtual(vmGetUsedType(ulType), pvObject, iSlot, FALSE);
  }
}

void CallEnterRPC(void) {
  const SLONG slLocals = vmReadValue<SLONG>();
  const INDEX iFunction = vmReadValue<INDEX>();
  if (vmGetScriptVM()->CheckRPC(TRUE, iFunction)) {
    vmEnterFrame(slLocals);
    return;
  }
  // Not here: back to the caller as a return does, which removes the return
  // position and the this word and leaves arguments and result.
  const SQUAD sqReturn = vmGetAt<SQUAD>(_vm_slSP - VM_SLOT_SIZE);
  if (sqReturn < 0 || sqReturn > 0x7FFFFFFF) {
    excThrowF(strTranslate("ZODUScript.BrokenFrame=The script stack holds a broken frame at offset %1."),
              _vm_slSP - VM_SLOT_SIZE);
  }
  vmPop(2 * VM_SLOT_SIZE);
  _vm_slIP = SLONG(sqReturn);
}

void StateEnter(void) {
  const SLONG slOffset = vmReadValue<SLONG>();
  const SQUAD sqTop = SQUAD(_vm_slFP) + slOffset;
  vmCheckStackRange(sqTop, 0);
  _vm_slSP = SLONG(sqTop);
}
}  // namespace

void vmCheckCallable(const CMetaGlobal *pmg) {
  if (pmg == nullptr || pmg->mg_slScriptCodePos < 0) {
    excThrowF(strTranslate("ZODUScript.NoFunctionCode=Script code calls a function without code at %1."),
              strFmt(_vm_slKindWord - 2, "#08X"));
  }
  // The machine does not switch modules: a function elsewhere would run
  // this module's code at its position.
  if (pmg->mg_pmodModule != nullptr && pmg->mg_pmodModule != _vm_pscmCurrent) {
    excThrowF(
        strTranslate("ZODUScript.OtherModule=Script function %1 lies in another module than the code calling it."),
        strFmt(pmg->mg_idName.GetText(), "q"));
  }
}

void vmCallExtern(void *pvThis, SQUAD sqInstance) {
  const CMetaGlobal *pmg = vmGetDataInstance(sqInstance);
  const CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  // Only a host function has an entry point; the address of a variable is no
  // code to call.
  if (pdt == nullptr || pdt->dt_slKind != DTT_FUNCTION || pmg->mg_pvAddress == nullptr) {
    excThrowF(strTranslate("ZODUScript.NotAFunction=Script code calls data instance %1, which is no host function."),
              sqInstance);
  }
  vmPushPointer(pvThis);
  CVMProfilePause pp;
  reinterpret_cast<void (*)(void)>(pmg->mg_pvAddress)();
}

CMetaGlobal *vmSelectVirtualFunction(CDataType *pdtClass, void *pvObject, INDEX iSlot, BOOL bByState) {
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) {
    excThrowF(strTranslate("ZODUScript.NoClass=A virtual call names no class type at %1."),
              strFmt(_vm_slKindWord - 2, "#08X"));
  }
  const CStaticArray<CMetaGlobal *> &apmg = static_cast<CDataType_Struct *>(pdtClass)->dts_apmgFunctionTable;
  // Slots come from code read from disk.
  if (iSlot < 0 || iSlot >= apmg.Count()) {
    excThrowF(strTranslate("ZODUScript.NoSlot=Class %1 has no function in slot %2."),
              strFmt(pdtClass->GetName().GetText(), "q"), iSlot);
  }
  CMetaGlobal *pmg = apmg[iSlot];
  if (!bByState) return pmg;
  const INDEX iState = vmLoad<INDEX>(static_cast<UBYTE *>(pvObject) + scrGetAdapterDataOffset(pdtClass) + VM_SLOT_SIZE);
  if (iState == -1 || ULONG(iState) == VM_DEAD_STATE) return pmg;
  // A state word naming no state of the class would read past its states.
  if (iState < 0 || iState >= scrGetStateCount(pdtClass)) {
    excThrowF("Invalid state for class: %1", strFmt(pdtClass->GetName().GetText(), "q"));
  }
  const CDataType_ScriptState *pdtst = scrGetClassState(pdtClass, iState);
  if (pdtst != nullptr && iSlot < pdtst->dtst_apmgFunctionTable.Count() &&
      pdtst->dtst_apmgFunctionTable[iSlot] != nullptr) {
    return pdtst->dtst_apmgFunctionTable[iSlot];
  }
  return pmg;
}

void vmCallVirtual(CDataType *pdtClass, void *pvObject, INDEX iSlot, BOOL bByState) {
  CallScriptFunction(pvObject, vmSelectVirtualFunction(pdtClass, pvObject, iSlot, bByState));
}

void vmInstallCallHandlers(void) {
  vmSetHandler(OP_CALL_VIRTUAL, &CallVirtual);
  vmSetHandler(OP_CALL_VIRTUAL_EXTERN, &CallVirtualExtern);
  vmSetHandler(OP_CALL_SUPER, &CallSuper);
  vmSetHandler(OP_CALL_NATIVE, &CallNative);
  vmSetHandler(OP_CALL_NATIVE_SUPER, &CallNativeSuper);
  vmSetHandler(OP_CALL, &Call);
  vmSetHandler(OP_CALL_EXTERN, &CallExtern);
  vmSetHandler(OP_CALL_ENTER_RPC, &CallEnterRPC);
  vmSetHandler(OP_STATE_ENTER, &StateEnter);
}
