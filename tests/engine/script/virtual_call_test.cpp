// Virtual, super and native calls of script classes: the class's function
// table, the object's state's own functions, host functions of host classes,
// and the lookups by name over the class tables.

#include <cstddef>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_objects.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/script_class_builder.h"
#include "tests/support/thrown_message.h"

namespace {

// A scripted object: a mark its functions write, then the adapter region.
struct CVctObject {
  SLONG vo_slMark = 0;
  CDataType *vo_pdtClass = nullptr;
  // -1 means no state, and the class's own functions run. From 0 up it counts the class's states
  // in the order they were added.
  INDEX vo_iState = -1;
};
// Taken with offsetof because of padding: where pointers have 8 bytes, the four-byte mark is
// followed by four unused ones and the offset is 8, not 4.
constexpr SLONG VCT_ADAPTER = SLONG(offsetof(CVctObject, vo_pdtClass));

void *_pvHostThis = nullptr;
// Stands in for a host function. It reads the this word from the top slot and does not pop it, so
// callers see SP one slot higher afterwards.
void HostEntry(void) { _pvHostThis = vmGetAt<void *>(_vm_slSP - P); }

// Gives each test a script class, one object of it and helpers to call its functions. Body writes
// a function that leaves a number in the object's mark, the class builder puts it into a class or
// state table, and RunCall returns the mark, so the number tells which function ran.
class CallOpcodeVirtual : public ScriptMachineTest {
protected:
  CScriptClassBuilder cov_scb{"CVctClass", SLONG(sizeof(CVctObject)), VCT_ADAPTER, &smt_scm};
  CVctObject cov_vo;

  void SetUp() override {
    ScriptMachineTest::SetUp();
    mdRegisterBuiltInTypes();
    cov_vo.vo_pdtClass = cov_scb.Class();
    // Calls name their object through a local: Indirect(0) finds the test object and Indirect(P) a
    // null pointer.
    SetLocal<void *>(0, &cov_vo);
    SetLocal<void *>(P, nullptr);
    _pvHostThis = nullptr;
  }
  void TearDown() override {
    // Tests push addresses of their own locals and of the builder's class into these lists, so the
    // lists are emptied before the base class's TearDown.
    smt_scm.scm_apdtUsedTypes.Clear();
    smt_scm.scm_apdtExternalTypes.Clear();
    smt_scm.scm_apmgDataInstances.Clear();
    ScriptMachineTest::TearDown();
  }
  // A function body that writes the value into its object's mark.
  SLONG Body(SLONG slValue) {
    const SLONG slPos = smt_w.Emit(OP_CALL_ENTER, {smt_w.Constant(SLONG(0)), smt_w.Constant(SLONG(-1))});
    // Member(0) is the field at offset 0 of the object in the this word, which is vo_slMark.
    smt_w.Emit(OP_MOV_L2L, {Member(0), smt_w.Constant(slValue)});
    smt_w.Emit(OP_RET, {});
    return slPos;
  }
  // Runs the call instruction alone; the mark it left.
  SLONG RunCall(EOpcode op, std::initializer_list<Operand> aop) {
    // The bodies in these tests write nonzero values, so a result of 0 means that no script body
    // ran.
    cov_vo.vo_slMark = 0;
    const SLONG slPos = smt_w.Emit(op, aop);
    smt_w.Emit(OP_END, {});
    Run(slPos);
    return cov_vo.vo_slMark;
  }
  SLONG CallVirtual(INDEX iSlot, Operand opObject = Indirect(0)) {
    return RunCall(OP_CALL_VIRTUAL, {opObject, smt_w.Constant(VCT_ADAPTER), smt_w.Constant(iSlot)});
  }
};
}  // namespace

TEST_F(CallOpcodeVirtual, TheObjectsStateOverridesWhereItsTableHasTheSlot) {
  // The order of these builder calls matters: a state's table gets as many slots as the class has
  // functions at that moment. Calm and Idle therefore know slot 0 only, while Late also has slot
  // 1.
  cov_scb.Function("Act", Body(1));                // slot 0
  const INDEX iCalm = cov_scb.State("Calm", {4});  // tables of one slot
  cov_scb.StateFunction(iCalm, "Act", Body(2));
  cov_scb.State("Idle", {4});                      // overrides nothing
  cov_scb.Function("Other", Body(3));              // slot 1
  const INDEX iLate = cov_scb.State("Late", {4});  // tables of two slots
  cov_scb.StateFunction(iLate, "Other", Body(4));
  struct {
    INDEX iState, iSlot;
    SLONG slMark;
  } aCases[] = {{-1, 0, 1}, {0, 0, 2}, {1, 0, 1}, {0, 1, 3}, {2, 1, 4}, {2, 0, 1}, {INDEX(VM_DEAD_STATE), 0, 1}};
  const SLONG slSP = _vm_slSP;
  // Three ways lead back to the class's function. Calm (0) has no slot 1, so "Other" gives 3; Idle
  // (1) has slot 0 but nothing in it, so "Act" gives 1; and -1 and the dead state have no table to
  // look in. Calm's own "Act" gives 2 and Late's own "Other" gives 4.
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.iState << " " << c.iSlot);
    cov_vo.vo_iState = c.iState;
    EXPECT_EQ(CallVirtual(c.iSlot), c.slMark);
    // The function's return removes the this word as well, so the caller has nothing to pop.
    EXPECT_EQ(_vm_slSP, slSP);
    EXPECT_EQ(_vm_slFP, FP);
  }
  // A super call takes the class's function whatever the state.
  smt_scm.scm_apdtUsedTypes.Push(cov_scb.Class());
  cov_vo.vo_iState = iCalm;
  // Calm would give 2 in a virtual call. The super call finds the class as used type 0, pushed
  // above, and takes slot 0 from its table, which gives 1.
  EXPECT_EQ(RunCall(OP_CALL_SUPER, {Indirect(0), smt_w.Constant(ULONG(0)), smt_w.Constant(INDEX(0))}), 1);
  EXPECT_EQ(_vm_slSP, slSP);
}

TEST_F(CallOpcodeVirtual, BadStatesSlotsAndObjectsEndOrSkipTheCall) {
  cov_scb.Function("Act", Body(1));
  cov_scb.State("Calm", {4});
  cov_scb.State("Idle", {4});
  const SLONG slSP = _vm_slSP;
  // A state word naming no state of a two-state class.
  for (INDEX iState : {7, 2, -5}) {
    cov_vo.vo_iState = iState;
    EXPECT_EQ(CallVirtual(0), 0);
    EXPECT_EQ(_vm_slSP, slSP);
  }
  EXPECT_EQ(NewLinesWith("Invalid state for class: \"CVctClass\""), 3u);
  // With a valid state word again, the slot check is what stops the next two calls: the class has
  // a single function, in slot 0.
  cov_vo.vo_iState = -1;
  EXPECT_EQ(CallVirtual(1), 0);
  EXPECT_EQ(CallVirtual(-1), 0);
  EXPECT_EQ(NewLinesWith("Class \"CVctClass\" has no function in slot"), 2u);
  // A null object skips the call: nothing pushed, the run goes on.
  const SLONG slPos = smt_w.Emit(OP_CALL_VIRTUAL, {Indirect(P), smt_w.Constant(VCT_ADAPTER), smt_w.Constant(0)});
  // The 5 is written only if the run gets past the skipped call.
  smt_w.Emit(OP_MOV_L2L, {Frame(2 * P), smt_w.Constant(SLONG(5))});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_EQ(Local<SLONG>(2 * P), 5);
  EXPECT_EQ(_vm_slSP, slSP);
}

TEST_F(CallOpcodeVirtual, NativeFunctionsRunTheirHostImplementationOnlyWhenAllowed) {
  // The class has a script body as well, which writes 7; it runs whenever the host function may
  // not.
  const INDEX iSlot = cov_scb.Function("Native", Body(7));
  smt_scm.scm_apdtUsedTypes.Push(cov_scb.Class());
  CDataType_Function dtfHost{"Native", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef()};
  // The host function is found among the module's data instances by a joined name: the prefix
  // "vmCall_", the class "CVctClass" and the function "Native". It has an entry address and no
  // script position, hence the -1.
  CMetaGlobal mgHost("vmCall_CVctClassNative", reinterpret_cast<void *>(&HostEntry), -1, CDataTypeRef(&dtfHost),
                     nullptr, 0, nullptr);
  smt_scm.scm_apmgDataInstances.Push(&mgHost);
  const BOOL bAllowBefore = vm_bAllowNatives;
  struct {
    BOOL bScriptedNatives, bAllow, bHost;
  } aCases[] = {{FALSE, TRUE, TRUE}, {FALSE, FALSE, FALSE}, {TRUE, TRUE, FALSE}, {TRUE, FALSE, FALSE}};
  // The host function runs only when the module does not script its natives and natives are
  // allowed; the other three combinations run the script body. Both opcodes must decide alike,
  // though one starts from the object's adapter and the other from used type 0.
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.bScriptedNatives << c.bAllow);
    smt_scm.scm_bScriptedNatives = c.bScriptedNatives;
    vm_bAllowNatives = c.bAllow;
    for (BOOL bSuper : {FALSE, TRUE}) {
      _pvHostThis = nullptr;
      const SLONG slSP = _vm_slSP;
      const SLONG slMark =
          bSuper ? RunCall(OP_CALL_NATIVE_SUPER,
                           {smt_w.Constant(ULONG(0)), Indirect(0), smt_w.Constant(iSlot), smt_w.Constant(ULONG(0))})
                 : RunCall(OP_CALL_NATIVE,
                           {smt_w.Constant(VCT_ADAPTER), Indirect(0), smt_w.Constant(iSlot), smt_w.Constant(ULONG(0))});
      EXPECT_EQ(slMark, c.bHost ? 0 : 7);
      EXPECT_EQ(_pvHostThis, c.bHost ? &cov_vo : nullptr);
      // A void host entry leaves the this word to the caller.
      EXPECT_EQ(_vm_slSP, slSP + (c.bHost ? P : 0));
      // Drops the this word that a host call left, so that each round starts from the same stack
      // position.
      _vm_slSP = slSP;
    }
  }
  vm_bAllowNatives = bAllowBefore;
}

TEST_F(CallOpcodeVirtual, HostClassesCallTheirMetaFunctionBySlot) {
  CDataType_Function dtfPoke{"Poke", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef()};
  CDataType_Struct dtsHost{"CVctHost", 1, nullptr, 0UL, 8, CDataTypeRef()};
  // The slot picks an entry of this table, and the entry's name joined to the class's,
  // "CVctHost::Poke", picks the registered global to call.
  dtsHost.dts_adtrMemberFunctions.New(1);
  dtsHost.dts_adtrMemberFunctions[0] = CDataTypeRef(&dtfPoke);
  CMetaGlobal mgPoke("CVctHost::Poke", reinterpret_cast<void *>(&HostEntry), -1, CDataTypeRef(&dtfPoke), nullptr, 0,
                     nullptr);
  mdRegisterMetaGlobal(&mgPoke);
  smt_scm.scm_apdtExternalTypes.Push(&dtsHost);
  const SLONG slSP = _vm_slSP;
  // The object is not really a CVctHost. That does no harm here, because HostEntry just notes the
  // pointer it gets. The super flag makes no difference to which function is called.
  for (ULONG ulSuper : {0UL, 1UL}) {
    _pvHostThis = nullptr;
    RunCall(OP_CALL_VIRTUAL_EXTERN,
            {smt_w.Constant(ulSuper), Indirect(0), smt_w.Constant(ULONG(0)), smt_w.Constant(INDEX(0))});
    EXPECT_EQ(_pvHostThis, &cov_vo);
    EXPECT_EQ(_vm_slSP, slSP + P);
    _vm_slSP = slSP;
  }
  RunCall(OP_CALL_VIRTUAL_EXTERN,
          {smt_w.Constant(ULONG(0)), Indirect(0), smt_w.Constant(ULONG(0)), smt_w.Constant(INDEX(1))});
  EXPECT_EQ(NewLinesWith("Class \"CVctHost\" has no host function in slot 1."), 1u);
  EXPECT_EQ(_vm_slSP, slSP);
  // The registry holds the address of a local, so it has to be taken out before the test returns.
  mdUnregisterMetaGlobal(&mgPoke);
}

TEST_F(CallOpcodeVirtual, FunctionsAreFoundByNameInClassAndStateTables) {
  cov_scb.Function("Constructor", Body(9));
  cov_scb.Function("Act", Body(1));
  const INDEX iCalm = cov_scb.State("Calm", {4});
  cov_scb.StateFunction(iCalm, "Act", Body(2));
  EXPECT_EQ(scrFindFunctionIndex("Act", cov_scb.Class()), 1);
  EXPECT_EQ(scrFindFunctionIndex("act", cov_scb.Class()), -1);
  // A state's table uses the class's slot numbers: "Act" is 1 in both, although it is the state's
  // only function. "Constructor" has no override in the state and is not looked up in the class
  // instead.
  EXPECT_EQ(scrFindFunctionIndex("Act", cov_scb.StateType(iCalm)), 1);
  EXPECT_EQ(scrFindFunctionIndex("Constructor", cov_scb.StateType(iCalm)), -1);
  EXPECT_EQ(scrGetClassFunction(cov_scb.Class(), 1), cov_scb.FunctionRecord(1));
  EXPECT_EQ(scrGetClassFunction(cov_scb.Class(), 2), nullptr);
  // Neither a null type nor a simple type has a function table, so the lookup throws instead of
  // returning -1, which is kept for a name that is not found.
  for (CDataType *pdt : {static_cast<CDataType *>(nullptr), mdFindDataTypeByName("SLONG")}) {
    EXPECT_EQ(ThrownMessage([&] { scrFindFunctionIndex("Act", pdt); }), "invalid function call base type.");
  }
  // The script's "Constructor" is what constructing an object runs.
  CVctObject vo;
  scrConstructScriptObject(cov_scb.Class(), &vo);
  EXPECT_EQ(vo.vo_slMark, 9);
  EXPECT_EQ(_vm_slSP, FP + 256);
}
