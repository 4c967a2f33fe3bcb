/*
 * Points the machine at an empty module with the write position at 0, calls the compiler's operand
 * emitters and checks the bytes, position and operand count they leave. The emitters share global
 * state (_vm_pscmCurrent, _vm_slIP, _vm_slKindWord, _vm_ubOperand), so an opcode has to be emitted
 * before the operands that belong to it. Expected results come from the tests' own writer, from a
 * table of kinds and sizes, or from emitting the same instruction piece by piece.
 */
#include "engine/script/emit.h"

#include <cstring>
#include <vector>

#include "core/meta/types/meta_global.h"
#include "engine/script/bytecode.h"
#include "engine/script/compiler_symbols.h"
#include "tests/engine/script/script_test_support.h"

namespace {
// Emits into an empty module from position 0.
class EmitOperands : public ScriptMachineTest {
protected:
  CScriptModule eo_scm;
  // The base set-up runs first, so the module and position assigned after it are what the emitters
  // see.
  void SetUp(void) override {
    ScriptMachineTest::SetUp();
    _vm_pscmCurrent = &eo_scm;
    _vm_slIP = 0;
  }
  // Copies from offset 0 up to the used count. That count grows again when code is re-emitted in
  // place, so the copy matches the written code only in a test that never moves the position back.
  std::vector<UBYTE> Code(void) {
    return std::vector<UBYTE>(eo_scm.GetCode(), eo_scm.GetCode() + eo_scm.GetCodeSize());
  }
};
}  // namespace

TEST_F(EmitOperands, FrameOperandsTakeTheirShortestKind) {
  // 127 is the last offset that fits a signed byte and 128 the first that needs a word. The wide
  // flag forces a word even for 0, and the reference form of -129 takes a word as well.
  const SWORD sw127 = 127, sw128 = 128, sw0 = 0, swMinus129 = -129;
  sccEmitOpcode(OP_STOSB, 0);
  sccEmitFrameOperand(&sw127, FALSE, FALSE);
  sccEmitFrameOperand(&sw128, FALSE, FALSE);
  sccEmitFrameOperand(&sw0, TRUE, FALSE);
  sccEmitFrameOperand(&swMinus129, FALSE, TRUE);
  // What the machine's writer for tests makes of the same operands.
  CScriptModule scmExpected;
  // The comparison starts at the position Emit returns, so it does not depend on where the writer
  // begins.
  CWriter w(scmExpected);
  const SLONG slPos = w.Emit(OP_STOSB, {Frame(127), Frame(128), FrameWide(0), FrameReference(-129)});
  EXPECT_EQ(Code(), std::vector<UBYTE>(scmExpected.GetCode() + slPos, scmExpected.GetCode() + w.Position()));
  // Opcode and kind word take 4 bytes, then come 1, 2, 2 and 2 bytes of operands: 11 in all.
  EXPECT_EQ(_vm_slIP, 4 + 1 + 2 + 2 + 2);
  EXPECT_EQ(_vm_ubOperand, 4);
}

TEST_F(EmitOperands, EverySymbolKindWritesWhatItsSizeSays) {
  // Symbol kinds 2 to 4 choose their operand kind by value: 127 and -128 fit a signed byte and
  // give kind 1, while 128 gives kind 2 with two bytes.
  struct Case {
    INDEX iKind;
    SLONG slValue;
    INDEX iOperandKind;
    INDEX ctBytes;
  } acase[] = {{1, -300, 5, 4}, {2, 127, 1, 1}, {3, 128, 2, 2}, {4, -128, 1, 1}, {5, 40, 3, 2},
               {6, 16, 4, 4},   {7, 99, 4, 4},  {8, 0, 6, 4},   {9, 12, 7, 2},   {10, 8, 8, 2},
               {11, 1, 9, 2},   {12, 2, 10, 2}, {14, -8, 8, 2}};
  for (const Case &c : acase) {
    const CScriptSymbol sym = {c.iKind, c.slValue, nullptr};
    const SLONG slStart = _vm_slIP;
    sccEmitOpcode(OP_PUSH_N, 0);
    EXPECT_TRUE(sccEmitSymbolRecordOperand(sym)) << c.iKind;
    EXPECT_EQ(_vm_slIP - slStart - 4, c.ctBytes) << c.iKind;
    EXPECT_EQ(sccGetSymbolRecordOperandSize(sym), c.ctBytes) << c.iKind;
    // The kind word lies two bytes into the instruction. With a single operand nothing else is set
    // in it, so the whole word can be compared.
    EXPECT_EQ(vmLoad<UWORD>(eo_scm.GetCode() + slStart + 2), c.iOperandKind) << c.iKind;
  }
  // A named integer has no operand: nothing written, and its size is
  // reported as a misuse.
  const CScriptSymbol symNamed = {13, 4, nullptr};
  const SLONG slBefore = _vm_slIP;
  EXPECT_FALSE(sccEmitSymbolRecordOperand(symNamed));
  EXPECT_EQ(_vm_slIP, slBefore);
  EXPECT_EQ(sccGetSymbolRecordOperandSize(symNamed), 0);
  EXPECT_EQ(NewLinesWith("Code guard"), 1u);
  // Without a compiler every table index lies outside the table.
  EXPECT_FALSE(sccEmitSymbolOperand(0));
  EXPECT_EQ(sccGetSymbolOperandSize(0), 0);
  EXPECT_EQ(sccFindName("x"), -1);
}

TEST_F(EmitOperands, AReservedBranchReEmittedLeavesTheFollowingCodeAlone) {
  sccEmitOpcode(OP_END, 0);
  // if (cond) skip: the branch is reserved, its target known later.
  const CScriptSymbol symCondition = {3, 8, nullptr};
  const SLONG slBranch = _vm_slIP;
  // Offset 8 takes one byte and the displacement's pool offset four, hence the 5 expected below.
  const INDEX ctReserve = sccGetSymbolRecordOperandSize(symCondition) + 4;
  EXPECT_EQ(ctReserve, 5);
  // The second argument skips that many bytes after the kind word, so the next instruction starts
  // at slBranch + 4 + 5.
  sccEmitOpcode(OP_BRA_NE, ctReserve);
  const SWORD sw0 = 0;
  const SLONG slOne = 1;
  sccEmitOpcode(OP_MOV_L2L, 0);
  sccEmitFrameOperand(&sw0, FALSE, FALSE);
  sccEmitInlineOperand(&slOne, 4);
  const std::vector<UBYTE> aubFollowing(eo_scm.GetCode() + slBranch + 4 + ctReserve, eo_scm.GetCode() + _vm_slIP);
  const SLONG slEnd = _vm_slIP;
  const INDEX ctUsed = eo_scm.GetCodeSize();
  // Re-emit with the displacement constant at pool offset 0.
  _vm_slIP = slBranch;
  const ULONG ulPool = 0;
  // No reservation this time: the operands emitted next fill the bytes reserved earlier, and
  // reserving again would not leave the position at the end of the branch.
  sccEmitOpcode(OP_BRA_NE, 0);
  sccEmitSymbolRecordOperand(symCondition);
  sccEmitInlineOperand(&ulPool, 4);
  EXPECT_EQ(_vm_slIP, slBranch + 4 + ctReserve);  // exactly its reservation
  _vm_slIP = slEnd;
  EXPECT_EQ(std::vector<UBYTE>(eo_scm.GetCode() + slBranch + 4 + ctReserve, eo_scm.GetCode() + slEnd), aubFollowing);
  EXPECT_EQ(eo_scm.GetCodeSize(), ctUsed + 4 + ctReserve);  // the used count grew again
  EXPECT_EQ(eo_scm.scm_aubCode.ssa_saStorage.Count() % 1024, 0);
}

// A second index of -1 means not numbered. Emitting with numbering off leaves it so; the first
// emission with numbering on gives number 0, and the second finds the object numbered and adds no
// further entry.
TEST_F(EmitOperands, DataInstancesAreNumberedWhileNumberingIsAllowed) {
  ULONG ul = 0;
  CMetaGlobal mg("eot_ulValue", &ul, -1, CDataTypeRef(), nullptr, 0, nullptr);
  eo_scm.scm_apmgDataInstances.Push(&mg);
  const INDEX i0 = 0;
  sccEmitOpcode(OP_PUSH_L, 0);
  sccEmitDataInstanceOperand(&i0);
  EXPECT_EQ(mg.mg_slSecondIndex, -1);
  eo_scm.scm_bNumberingAllowed = TRUE;
  sccEmitOpcode(OP_PUSH_L, 0);
  sccEmitDataInstanceOperand(&i0);
  sccEmitOpcode(OP_PUSH_L, 0);
  sccEmitDataInstanceOperand(&i0);
  EXPECT_EQ(mg.mg_slSecondIndex, 0);
  EXPECT_EQ(eo_scm.scm_apmgNumberedObjects.Count(), 1);
  EXPECT_EQ(vmLoad<ULONG>(eo_scm.GetCode() + 4), 0u);
}

TEST_F(EmitOperands, AWholeInstructionWritesWhatItsPiecesWrite) {
  ULONG ul = 0;
  CMetaGlobal mg("eot_ulWhole", &ul, -1, CDataTypeRef(), nullptr, 0, nullptr);
  eo_scm.scm_apmgDataInstances.Push(&mg);
  eo_scm.scm_bNumberingAllowed = TRUE;
  // Every symbol kind, a frame offset past a byte and past a word, and a
  // named integer that has no operand.
  const CScriptSymbol asym[] = {{1, -300, nullptr}, {2, 127, nullptr}, {3, 128, nullptr},  {4, 70000, nullptr},
                                {5, 40, nullptr},   {6, 16, nullptr},  {7, 99, nullptr},   {8, 0, nullptr},
                                {9, 12, nullptr},   {10, 8, nullptr},  {11, 1, nullptr},   {12, 2, nullptr},
                                {13, 4, nullptr},   {14, -8, nullptr}, {4, -129, nullptr}, {2, 65663, nullptr}};
  const INDEX ctTable = INDEX(ARRAYCOUNT(asym));
  // The numbers are positions in asym, not symbol kinds: 12 is the named integer of kind 13.
  // Position 7, the data instance, is left out because the whole-instruction emitter refuses it.
  // Position 15 holds 65663, which is 65536 + 127; cut to a word it would fit a byte, so both ways
  // must agree on which value picks the form.
  const std::vector<std::vector<INDEX>> aaiCases = {{},          {0, 1, 2, 3}, {4, 5, 6},  {8, 9, 10, 11},
                                                    {12, 13, 1}, {14, 15, 12}, {13, 13, 1}};
  for (const std::vector<INDEX> &ai : aaiCases) {
    // The pieces first, then the whole over the same place.
    const SLONG slStart = _vm_slIP;
    const INDEX ctUsedBefore = eo_scm.GetCodeSize();
    sccEmitOpcode(OP_STOSB, 0);
    for (INDEX i : ai) sccEmitSymbolRecordOperand(asym[i]);
    const std::vector<UBYTE> aubPieces(eo_scm.GetCode() + slStart, eo_scm.GetCode() + _vm_slIP);
    const SLONG slEnd = _vm_slIP;
    const UBYTE ubOperands = _vm_ubOperand;
    const INDEX ctUsedByPieces = eo_scm.GetCodeSize() - ctUsedBefore;
    // Without this fill, bytes the second emission failed to write would still hold the first
    // one's values and compare equal.
    memset(eo_scm.GetCode() + slStart, 0xEE, aubPieces.size());
    _vm_slIP = slStart;
    ASSERT_TRUE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, ai.data(), INDEX(ai.size())));
    EXPECT_EQ(std::vector<UBYTE>(eo_scm.GetCode() + slStart, eo_scm.GetCode() + _vm_slIP), aubPieces);
    EXPECT_EQ(_vm_slIP, slEnd);
    EXPECT_EQ(_vm_slKindWord, slStart + 2);
    EXPECT_EQ(_vm_ubOperand, ubOperands);
    // Both emissions raise the used count, so what remains after taking off the first share must
    // equal that share.
    EXPECT_EQ(eo_scm.GetCodeSize() - ctUsedBefore - ctUsedByPieces, ctUsedByPieces);
  }
  // What it cannot write whole it leaves to the pieces, with nothing
  // numbered: a data instance, an index outside the table, more than four
  // symbols, no module, no write position.
  const SLONG slBefore = _vm_slIP;
  // Position 7 is the data instance. A valid symbol stands before it, so the refusal must also
  // hold when the bad one is not first.
  const INDEX aiInstance[] = {1, 7};
  const INDEX aiOutside[] = {1, ctTable};
  const INDEX aiFive[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, aiInstance, 2));
  EXPECT_EQ(mg.mg_slSecondIndex, -1);
  EXPECT_FALSE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, aiOutside, 2));
  EXPECT_FALSE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, aiFive, 5));
  _vm_pscmCurrent = nullptr;
  // Only the first, valid symbol is passed, so the missing module alone can cause the refusal; the
  // same holds for the position of -1 below.
  EXPECT_FALSE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, aiFive, 1));
  _vm_pscmCurrent = &eo_scm;
  _vm_slIP = -1;
  EXPECT_FALSE(sccTryEmitSymbolInstruction(OP_STOSB, asym, ctTable, aiFive, 1));
  _vm_slIP = slBefore;
  EXPECT_EQ(NewLinesWith("Code guard"), 0u);
}
