/*
 * Checks that operands emitted through smt_w decode to the cells they name, and that fetches,
 * failed accesses and branches leave the instruction pointer where it belongs. A test emits
 * instructions, then decodes them by hand or runs them. Hand decoding works on the machine's
 * globals: _vm_pscmCurrent and _vm_slIP must be set first, then the opcode fetched, then the
 * operands taken in order, as each one moves _vm_slIP on.
 */
#include "engine/script/bytecode.h"

#include "core/meta/types/meta_global.h"
#include "tests/engine/script/script_test_support.h"

namespace {
class BytecodeDecode : public ScriptMachineTest {
protected:
  // Fetches the instruction at the position and decodes its operands.
  std::vector<void *> Decode(SLONG slPos, INDEX ctOperands, INDEX ctBytes = 4) {
    _vm_pscmCurrent = &smt_scm;
    _vm_slIP = slPos;
    UWORD uwOpcode;
    vmFetchOpcode(uwOpcode);
    std::vector<void *> apv;
    for (INDEX i = 0; i < ctOperands; i++) {
      void *pv = nullptr;
      EXPECT_TRUE(vmDecodeOperand(pv, ctBytes));
      apv.push_back(pv);
    }
    return apv;
  }
};
}  // namespace

TEST_F(BytecodeDecode, FrameOffsetsTakeTheShortFormOnlyWithinAByte) {
  struct Case {
    SLONG slOffset;
    INDEX iKind;
  } acase[] = {{127, 1}, {-128, 1}, {128, 2}, {-129, 2}, {0, 1}};
  for (const Case &c : acase) {
    const Operand o = Frame(c.slOffset);
    EXPECT_EQ(o.op_iKind, c.iKind) << c.slOffset;
    const SLONG slPos = smt_w.Emit(OP_MOV_L2L, {o, FrameWide(0)});
    // Four bytes come before the operands, then one or two for the tested offset and two for the
    // wide 0: 7 bytes in all at 127, 8 at 128.
    EXPECT_EQ(smt_w.Position() - slPos, 4 + (c.iKind == 1 ? 1 : 2) + 2);
    const std::vector<void *> apv = Decode(slPos, 2);
    EXPECT_EQ(apv[0], LocalAddress(c.slOffset)) << c.slOffset;
    EXPECT_EQ(apv[1], LocalAddress(0));  // the wide form of 0
    EXPECT_EQ(_vm_slIP, smt_w.Position());
  }
}

TEST_F(BytecodeDecode, EveryKindDenotesItsCell) {
  ULONG ulInstance = 0x1234;
  CMetaGlobal mgInstance("bct_ulInstance", &ulInstance, -1, CDataTypeRef(), nullptr, 0, nullptr);
  smt_scm.scm_apmgDataInstances.Push(&mgInstance);
  UBYTE aubObject[32] = {};
  SetLocal<SLONG>(8, 40);                                 // a frame-relative reference
  SetLocal<void *>(16, aubObject);                        // a pointer slot
  // The object's pointer lies three slots below the frame pointer. It is set 8 bytes into the
  // buffer, so Member(4) must give aubObject + 12.
  vmSetAt<void *>(FP - 3 * VM_SLOT_SIZE, aubObject + 8);  // this
  const Operand opConstant = smt_w.Constant(SLONG(5));
  const Operand opString = smt_w.String("text");
  const Operand opIdent = smt_w.Ident("Name");
  // OP_STOSB is not run here; it serves to carry four operands, so two instructions cover eight
  // kinds.
  const SLONG slFirst = smt_w.Emit(OP_STOSB, {FrameReference(8), opConstant, Indirect(16), Instance(0)});
  const SLONG slSecond = smt_w.Emit(OP_STOSB, {Member(4), PointerSlot(16), opString, opIdent});
  const std::vector<void *> apvFirst = Decode(slFirst, 4);
  EXPECT_EQ(apvFirst[0], LocalAddress(40));
  EXPECT_EQ(apvFirst[1], smt_scm.scm_aubConstants.ssa_saStorage.sa_pArray);
  EXPECT_EQ(apvFirst[2], aubObject);
  EXPECT_EQ(apvFirst[3], &ulInstance);
  const std::vector<void *> apvSecond = Decode(slSecond, 4, VM_SLOT_SIZE);
  EXPECT_EQ(apvSecond[0], aubObject + 12);
  EXPECT_EQ(apvSecond[1], aubObject);
  EXPECT_EQ(apvSecond[2], &smt_scm.scm_astrStrings[0]);
  EXPECT_EQ(apvSecond[3], &smt_scm.scm_aidIdents[0]);
  // The string and identifier tables step by the pointer's size.
  smt_w.String("second");
  const SLONG slThird = smt_w.Emit(OP_MOV_S, {StringConstant(1), StringConstant(0)});
  const std::vector<void *> apvThird = Decode(slThird, 2, VM_SLOT_SIZE);
  EXPECT_EQ(static_cast<UBYTE *>(apvThird[0]) - static_cast<UBYTE *>(apvThird[1]), VM_SLOT_SIZE);
  EXPECT_STREQ(vmGetStringCellText(apvThird[0]), "second");
}

TEST_F(BytecodeDecode, ANullPointerSlotReadsAndWritesTheScratchCells) {
  const SLONG slPos = smt_w.Emit(OP_MOV_L2L, {PointerSlot(0), PointerSlot(8)});
  _vm_pscmCurrent = &smt_scm;
  _vm_slIP = slPos;
  UWORD uwOpcode;
  vmFetchOpcode(uwOpcode);
  void *pvWrite = nullptr;
  void *pvRead = nullptr;
  // A failed access still yields a scratch cell and moves past its operand, so the read operand
  // decodes properly after the write has failed.
  EXPECT_FALSE(vmGetWriteOperand(pvWrite, 4));
  EXPECT_FALSE(vmGetReadOperand(pvRead, 4));
  EXPECT_EQ(pvWrite, _vm_aubWriteScratch);
  EXPECT_EQ(pvRead, _vm_aubReadScratch);
  EXPECT_EQ(_vm_slIP, smt_w.Position());
  EXPECT_EQ(NewLinesWith("Write access on an invalid pointer detected."), 1u);
  EXPECT_EQ(NewLinesWith("Read access on an invalid pointer detected."), 1u);

  // Run whole, the instruction goes on past the operand.
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_EQ(_vm_slIP, smt_w.Position());
  // One message comes from the read by hand and one from the run.
  EXPECT_EQ(NewLinesWith("Read access on an invalid pointer detected."), 2u);
}

TEST_F(BytecodeDecode, InstructionsWithoutOperandsAreFourBytes) {
  for (EOpcode op : {OP_END, OP_RET, OP_BREAK, OP_CHECKPOINT}) {
    const SLONG slPos = smt_w.Emit(op, {});
    EXPECT_EQ(smt_w.Position() - slPos, 4);
    EXPECT_EQ(vmLoad<UWORD>(smt_scm.GetCode() + slPos + 2), 0);
  }
  // Position 0 is OP_END: a return to it ends the run.
  EXPECT_EQ(vmLoad<UWORD>(smt_scm.GetCode()), OP_END);
}

TEST_F(BytecodeDecode, ADisplacementOfZeroContinuesAfterTheBranch) {
  SetLocal<SLONG>(0, 0);
  // The label is placed right behind the jump, so the displacement is 0. Displacements count from
  // the end of the instruction; counted from its start, this jump would repeat itself forever.
  CWriter::Label l = smt_w.Branch(OP_JUMP, {});
  smt_w.Place(l);
  smt_w.Emit(OP_ADD_L, {Frame(0), Frame(0), smt_w.Constant(SLONG(3))});
  CWriter::Label lBack = smt_w.Branch(OP_BRA_NE, {Frame(4)});  // taken: the local at 4 is 0
  smt_w.Place(lBack);
  smt_w.Emit(OP_ADD_L, {Frame(0), Frame(0), smt_w.Constant(SLONG(4))});
  smt_w.Emit(OP_END, {});
  Run();
  // 0 + 3 + 4 = 7: both additions ran once, so neither branch skipped or repeated anything.
  EXPECT_EQ(Local<SLONG>(0), 7);
}
