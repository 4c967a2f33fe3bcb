// State changes, state checks, sleeps, yields and latent functions of script
// objects, handed to the current world's state manager.

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/meta/types/meta_pointer.h"
#include "engine/script/bytecode.h"
#include "engine/script/script_vm.h"
#include "engine/world/state_manager.h"

namespace {
// The object operand, its class type kept at the type offset, and the state
// manager that schedules it.
struct CStateTarget {
  void *st_pvObject = nullptr;
  CDataType *st_pdtClass = nullptr;
  CStateManager *st_pstm = nullptr;
  CMetaHandle Handle(void) const { return CMetaHandle(st_pvObject, st_pdtClass); }
};

// The object and its class; FALSE, with nothing else read, for a null object
// operand (reported by the decoder).
BOOL ReadObjectAndClass(CStateTarget &st) {
  const BOOL bValid = vmGetReadOperand(st.st_pvObject, 0);
  const SWORD swOffset = vmReadValue<SWORD>();
  if (!bValid) return FALSE;
  st.st_pdtClass = vmLoad<CDataType *>(static_cast<UBYTE *>(st.st_pvObject) + swOffset);
  return TRUE;
}

CStateManager *CurrentStateManager(void) {
  CStateManager *pstm = stmGetCurrentStateManager();
  if (pstm == nullptr) {
    excThrowF(strTranslate("ZODUScript.NoStateManager=No state manager for the state code at %1."),
              strFmt(_vm_slKindWord - 2, "#08X"));
  }
  return pstm;
}

CStateTarget ReadStateTarget(void) {
  CStateTarget st;
  // Without an object there is no class type to read at the offset.
  if (!ReadObjectAndClass(st)) {
    excThrowF(strTranslate("ZODUScript.NoStateObject=The state code at %1 names no object."),
              strFmt(_vm_slKindWord - 2, "#08X"));
  }
  st.st_pstm = CurrentStateManager();
  return st;
}

// The object and the position after the instruction, where its state code
// goes on.
void PushResume(void *pvObject) {
  vmPushPointer(pvObject);
  vmPushValue(SQUAD(_vm_slIP));
}

void GotoState(void) {
  const CStateTarget st = ReadStateTarget();
  const INDEX iState = vmReadValue<INDEX>();
  PushResume(st.st_pvObject);
  st.st_pstm->GotoState(st.Handle(), st.st_pdtClass, iState);
}

void GotoStateNow(void) {
  const CStateTarget st = ReadStateTarget();
  const INDEX iState = vmReadValue<INDEX>();
  PushResume(st.st_pvObject);
  st.st_pstm->GotoStateNow(st.Handle(), st.st_pdtClass, iState);
  _vm_bSuspend = TRUE;
}

void CheckState(void) {
  const CStateTarget st = ReadStateTarget();
  st.st_pstm->CheckState(st.Handle(), st.st_pdtClass);
}

void Sleep(void) {
  const CStateTarget st = ReadStateTarget();
  const FLOAT fSeconds = vmReadValue<FLOAT>();
  const INDEX iLabel = vmReadValue<INDEX>();
  PushResume(st.st_pvObject);
  st.st_pstm->Sleep(st.Handle(), st.st_pdtClass, fSeconds, iLabel);
  _vm_bSuspend = TRUE;
}

void Yield(void) {
  const CStateTarget st = ReadStateTarget();
  const INDEX iLabel = vmReadValue<INDEX>();
  PushResume(st.st_pvObject);
  st.st_pstm->Yield(st.Handle(), st.st_pdtClass, iLabel);
  _vm_bSuspend = TRUE;
}

void CallLatent(void) {
  CStateTarget st;
  const BOOL bValid = ReadObjectAndClass(st);
  const INDEX iLatent = vmReadValue<INDEX>();
  if (!bValid) return;
  st.st_pstm = CurrentStateManager();
  vmPushPointer(st.st_pvObject);
  vmPushValue(SQUAD(0));
  st.st_pstm->EnterLatent(st.Handle(), st.st_pdtClass, iLatent);
}

void ReturnLatent(void) {
  const CStateTarget st = ReadStateTarget();
  st.st_pstm->LeaveLatent(st.Handle(), st.st_pdtClass);
}
}  // namespace

void vmInstallStateHandlers(void) {
  vmSetHandler(OP_CALL_LATENT, &CallLatent);
  vmSetHandler(OP_RET_LATENT, &ReturnLatent);
  vmSetHandler(OP_GOTOSTATE, &GotoState);
  vmSetHandler(OP_GOTOSTATE_NOW, &GotoStateNow);
  vmSetHandler(OP_CHECKSTATE, &CheckState);
  vmSetHandler(OP_SLEEP, &Sleep);
  vmSetHandler(OP_YIELD, &Yield);
}
