// Calls of the running module's script functions and of host functions,
// frame entry of network functions, and the stack depth of state code.

#include <string>
#include <vector>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "engine/rcon/network_layer.h"
#include "engine/world/entity.h"
#include "tests/engine/script/script_test_support.h"

namespace {

void *_pvSeenThis = nullptr;
SLONG _slSeenSP = 0;
// A host entry point: finds the this word on top of the stack and leaves it
// there, as a void function does.
void CallHostEntry(void) {
  _pvSeenThis = vmGetAt<void *>(_vm_slSP - P);
  _slSeenSP = _vm_slSP;
}

CDataType_Struct _dtsCallEntity{"CCallTestEntity", 1, nullptr, 0UL, 8, CDataTypeRef()};
class CCallTestEntity : public CEntity {
public:
  CDataType *mdGetDataType(void) const override { return &_dtsCallEntity; }
};

class CallOpcode : public ScriptMachineTest {
protected:
  // A function of the module whose code starts at the position; the module
  // owns it.
  CMetaGlobal *AddFunction(const char *strName, SLONG slPos, CModule *pmod) {
    CMetaGlobal *pmg = new CMetaGlobal(strName, nullptr, slPos, CDataTypeRef(), pmod, MGF_SCRIPT, nullptr);
    smt_scm.AddFunction(pmg);
    return pmg;
  }
};
}  // namespace

TEST_F(CallOpcode, ACallRunsTheFunctionOnItsObjectAndReturnsAfterIt) {
  const SLONG slSP = _vm_slSP;
  // Caller: call function 0 on the cell at FP + 0, then mark FP + 8.
  smt_w.Emit(OP_CALL, {Frame(0), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_MOV_L2L, {Frame(P), smt_w.Constant(SLONG(5))});
  smt_w.Emit(OP_END, {});
  // Callee: writes 77 into its object and returns.
  const SLONG slFunction = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(16)), smt_w.Constant(SLONG(-1))});
  smt_w.Emit(OP_MOV_L2L, {Member(0), smt_w.Constant(SLONG(77))});
  smt_w.Emit(OP_RET, {});
  AddFunction("Poke", slFunction, &smt_scm);
  Run();
  EXPECT_EQ(Local<SLONG>(0), 77);
  EXPECT_EQ(Local<SLONG>(P), 5);
  EXPECT_EQ(_vm_slSP, slSP);
  EXPECT_EQ(_vm_slFP, FP);
}

TEST_F(CallOpcode, CallsToFunctionsElsewhereOrWithoutCodeThrow) {
  CScriptModule scmOther;
  AddFunction("Elsewhere", 4, &scmOther);
  AddFunction("NoCode", -1, &smt_scm);
  for (ULONG ulFunction : {0UL, 1UL, 2UL}) {
    SCOPED_TRACE(ulFunction);
    const SLONG slSP = _vm_slSP;
    const SLONG slPos = smt_w.Emit(OP_CALL, {Frame(0), smt_w.Constant(ulFunction)});
    smt_w.Emit(OP_MOV_L2L, {Frame(P), smt_w.Constant(SLONG(5))});
    smt_w.Emit(OP_END, {});
    SetLocal<SLONG>(P, 0);
    Run(slPos);
    EXPECT_EQ(Local<SLONG>(P), 0);
    EXPECT_EQ(_vm_slSP, slSP);
  }
  EXPECT_EQ(NewLinesWith("lies in another module"), 1u);
  EXPECT_EQ(NewLinesWith("calls a function without code"), 1u);
  EXPECT_EQ(NewLinesWith("function 2, which does not exist"), 1u);
}

TEST_F(CallOpcode, ExternalCallsReachHostFunctionsOnly) {
  mdRegisterBuiltInTypes();
  CDataType_Function dtfHost{"HostEntry", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef()};
  INDEX iVariable = 0;
  CMetaGlobal mgHost("cot_HostEntry", reinterpret_cast<void *>(&CallHostEntry), -1, CDataTypeRef(&dtfHost), nullptr, 0,
                     nullptr);
  CMetaGlobal mgVariable("cot_iVariable", &iVariable, -1, CDataTypeRef("INDEX"), nullptr, 0, nullptr);
  smt_scm.scm_apmgDataInstances.Push(&mgHost);
  smt_scm.scm_apmgDataInstances.Push(&mgVariable);
  const SLONG slSP = _vm_slSP;
  smt_w.Emit(OP_CALL_EXTERN, {Frame(P), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_CALL_EXIT, {smt_w.Constant(UWORD(P))});
  smt_w.Emit(OP_CALL_EXTERN, {Frame(P), smt_w.Constant(ULONG(1))});
  smt_w.Emit(OP_END, {});
  Run();
  EXPECT_EQ(_pvSeenThis, LocalAddress(P));
  EXPECT_EQ(_slSeenSP, slSP + P);
  EXPECT_EQ(NewLinesWith("data instance 1, which is no host function"), 1u);
  EXPECT_EQ(iVariable, 0);
  smt_scm.scm_apmgDataInstances.Clear();
}

TEST_F(CallOpcode, ANetworkFunctionThatDoesNotRunHereReturnsAtOnce) {
  CCallTestEntity *pen = new (nullptr) CCallTestEntity;
  SetLocal<void *>(0, pen);
  const SLONG slSP = _vm_slSP;
  smt_w.Emit(OP_PUSH_L, {smt_w.Constant(SLONG(3))});  // an argument
  smt_w.Emit(OP_CALL, {Indirect(0), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_MOV_L2L, {Frame(P), smt_w.Constant(SLONG(5))});
  smt_w.Emit(OP_END, {});
  const SLONG slFunction = smt_w.Emit(OP_CALL_ENTER_RPC, {smt_w.Constant(SLONG(16)), smt_w.Constant(SLONG(0))});
  smt_w.Emit(OP_MOV_L2L, {Frame(2 * P), smt_w.Constant(SLONG(6))});
  smt_w.Emit(OP_RET, {});
  AddFunction("Remote", slFunction, &smt_scm);
  Run();
  // The class has no script function 0, so the call does not run here: the
  // caller goes on with its argument still pushed, as after a return.
  EXPECT_EQ(Local<SLONG>(P), 5);
  EXPECT_EQ(Local<SLONG>(2 * P), 0);
  EXPECT_EQ(_vm_slSP, slSP + 4);
  EXPECT_EQ(_vm_slFP, FP);
  memDeleteObject(pen);
}

TEST_F(CallOpcode, StateCodeResetsTheStackTopInsideTheStack) {
  smt_w.Emit(OP_STATE_ENTER, {smt_w.Constant(SLONG(40))});
  smt_w.Emit(OP_END, {});
  Run();
  EXPECT_EQ(_vm_slSP, FP + 40);
  const SLONG slPos = smt_w.Emit(OP_STATE_ENTER, {smt_w.Constant(SLONG(VM_STACK_SIZE))});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_EQ(_vm_slSP, FP + 40);
}
