// Branches, the end of a run, the print switch, frame entry and exit.

#include "engine/script/bytecode.h"
#include "engine/script/checkpoint.h"
#include "engine/script/script_vm.h"

namespace {
void BranchIf(BOOL bOnTrue) {
  const ULONG ulCondition = vmReadValue<ULONG>();
  const SLONG slDisplacement = vmReadValue<SLONG>();
  if ((ulCondition != 0) == (bOnTrue != 0)) _vm_slIP += slDisplacement;
}
void BranchEqual(void) { BranchIf(TRUE); }
void BranchNotEqual(void) { BranchIf(FALSE); }
void Jump(void) { _vm_slIP += vmReadValue<SLONG>(); }

void End(void) { _vm_bEnd = TRUE; }
void Break(void) {}

// Switch 3 is the print switch; the others do nothing here.
void TraceSwitch(BOOL bOn) {
  if (vmReadValue<SWORD>() == 3) _vm_bQuietPrint = bOn;
}
void TraceOn(void) { TraceSwitch(TRUE); }
void TraceOff(void) { TraceSwitch(FALSE); }

void CallEnter(void) {
  const SLONG slLocals = vmReadValue<SLONG>();
  vmReadValue<SLONG>();  // the function's index, for the compiler
  vmEnterFrame(slLocals);
}

void CallExit(void) {
  const UWORD uwBytes = vmReadValue<UWORD>();
  vmPop(uwBytes);
}

void Return(void) { vmLeaveFrame(); }
}  // namespace

void vmInstallControlHandlers(void) {
  vmSetHandler(OP_BRA_EQ, &BranchEqual);
  vmSetHandler(OP_BRA_NE, &BranchNotEqual);
  vmSetHandler(OP_JUMP, &Jump);
  vmSetHandler(OP_END, &End);
  vmSetHandler(OP_TRACE_ON, &TraceOn);
  vmSetHandler(OP_TRACE_OFF, &TraceOff);
  vmSetHandler(OP_BREAK, &Break);
  vmSetHandler(OP_CALL_ENTER, &CallEnter);
  vmSetHandler(OP_CALL_EXIT, &CallExit);
  vmSetHandler(OP_RET, &Return);
  vmSetHandler(OP_CHECKPOINT, &vmCheckpointHandler);
}
