// Calls of script functions of the running module and of host functions,
// frame entry of network functions, and the stack depth of state code.

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/bytecode.h"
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
  if (pmg == nullptr || pmg->mg_slScriptCodePos < 0) {
    excThrowF(strTranslate("ZODUScript.NoFunctionCode=Script code calls a function without code at %1."),
              strFmt(_vm_slKindWord - 2, "#08X"));
  }
  // The machine does not switch modules: a function elsewhere would run
  // this module's code at its position.
  if (pmg->mg_pmodModule != nullptr && pmg->mg_pmodModule != _vm_pscmCurrent) {
    excThrowF(strTranslate("ZODUScript.OtherModule=Script function %1 lies in another module than the code calling it."),
              strFmt(pmg->mg_idName.GetText(), "q"));
  }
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

void vmInstallCallHandlers(void) {
  vmSetHandler(OP_CALL, &Call);
  vmSetHandler(OP_CALL_EXTERN, &CallExtern);
  vmSetHandler(OP_CALL_ENTER_RPC, &CallEnterRPC);
  vmSetHandler(OP_STATE_ENTER, &StateEnter);
}
