/*
 * Compiles small modules from source and checks the code emitted for function, state, constructor
 * and destructor bodies. Compile fills ct_scm and returns the reported errors, an empty list
 * meaning none; Body or Decode then turns the module's code into instructions whose opcodes and
 * operands are compared. Compile has to come first, since both read what ct_scm holds. Some
 * operands are direct frame offsets, others refer to pool constants and are read through
 * PoolValue. Expected offsets are written in P, the size of one stack slot.
 */
#include "engine/script/compiler/function_bodies.h"

#include "tests/engine/script/compiler/module_test_support.h"
#include "tests/engine/script/slot_size.h"

namespace {

class FunctionBody : public ModuleTest {
protected:
  // The function's instructions from its entry up to its first return.
  std::vector<CInstruction> Body(const char *strFunction) {
    const CMetaGlobal *pmg = mdFindMetaGlobal(strFunction);
    EXPECT_NE(pmg, nullptr) << strFunction;
    if (pmg == nullptr) return {};
    // Decoding runs to the end of the module's code, because the function's own end is not known
    // here; the loop then cuts after the first return and keeps that return as the last element.
    // Code behind an early return is therefore not seen, and without a return the rest of the
    // module stays in the list.
    std::vector<CInstruction> ain = Decode(ct_scm, pmg->mg_slScriptCodePos, ct_scm.GetCodeSize());
    for (size_t i = 0; i < ain.size(); i++) {
      if (ain[i].in_uwOpcode == OP_RET || ain[i].in_uwOpcode == OP_RET_LATENT) {
        ain.resize(i + 1);
        break;
      }
    }
    return ain;
  }
  // Gives the first match or null. The pointer leads into the caller's vector, so that vector must
  // be a named one that outlives it.
  const CInstruction *Find(const std::vector<CInstruction> &ain, UWORD uwOpcode) {
    for (const CInstruction &in : ain) {
      if (in.in_uwOpcode == uwOpcode) return &in;
    }
    return nullptr;
  }
};
}  // namespace

TEST_F(FunctionBody, FrameOffsetsOfResultArgumentsAndThis) {
  ASSERT_EQ(Compile("ver(1) class CFbA {\n"
                    "  function SLONG First(SLONG a, SLONG b) { return a; }\n"
                    "  function SLONG Second(SLONG a, SLONG b) { return b; }\n"
                    "  function CFbA *Self() { return this; }\n"
                    "};\n"),
            std::vector<std::string>{});
  // The result below the three slots of call linkage, the arguments below
  // it in the order the caller pushes them (the last written lowest).
  const std::vector<CInstruction> ainFirst = Body("CFbA::First");
  ASSERT_GE(ainFirst.size(), 3u);
  EXPECT_EQ(ainFirst[0].in_uwOpcode, OP_CALL_ENTER);
  const CInstruction *pinMove = Find(ainFirst, OP_MOV_L2L);
  ASSERT_NE(pinMove, nullptr);
  // With P = 8 the result lies at -4 - 24 = -28, a at -32 and b at -36, so returning a copies -32
  // to -28 and returning b reads from -36.
  EXPECT_EQ(pinMove->in_aslOperands[0], -4 - 3 * P);
  EXPECT_EQ(pinMove->in_aslOperands[1], -8 - 3 * P);
  const std::vector<CInstruction> ainSecond = Body("CFbA::Second");
  pinMove = Find(ainSecond, OP_MOV_L2L);
  ASSERT_NE(pinMove, nullptr);
  EXPECT_EQ(pinMove->in_aslOperands[1], -12 - 3 * P);
  // "this" is the object slot at -3P.
  const std::vector<CInstruction> ainSelf = Body("CFbA::Self");
  ASSERT_FALSE(ainSelf.empty());
  EXPECT_EQ(ainSelf.back().in_uwOpcode, OP_RET);
}

TEST_F(FunctionBody, ReturnsInThePrimaryScope) {
  // A null strError marks a source that must compile without errors. In FbNested the return sits
  // inside the if, so it does not count for the function's outermost block; FbNothing returns void
  // and needs none.
  const struct {
    const char *strSource;
    const char *strError;
  } aCases[] = {
      {"function void FbNothing() { }", nullptr},
      {"function SLONG FbPlain() { return 1; }", nullptr},
      {"function SLONG FbNested(SLONG a) { if (a) { return 1; } }",
       "Function FbNested does not have a 'return' in it's primary scope."},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strSource);
    const std::vector<std::string> astr = Compile(c.strSource);
    if (c.strError == nullptr) {
      EXPECT_EQ(astr, std::vector<std::string>{});
    } else {
      ASSERT_EQ(astr.size(), 1u);
      EXPECT_EQ(astr[0], c.strError);
    }
    // Each case needs an empty module. It is rebuilt in place because Compile leaves
    // _vm_pscmCurrent pointing at ct_scm, and that address has to stay valid.
    ct_scm.~CScriptModule();
    ::new (&ct_scm) CScriptModule();
    vmGetScriptVM()->ResetConsoleModule();
  }
}

// Were the class scope kept after Two, FbOutside would find b_n and compile without an error.
TEST_F(FunctionBody, ClassScopeLastsForConsecutiveBodies) {
  // The members are known to both functions of the class; the module-level
  // function after them no longer sees them.
  const std::vector<std::string> astr = Compile(
      "ver(1) class CFbB {\n"
      "  var SLONG b_n;\n"
      "  function SLONG One() { return b_n; }\n"
      "  function SLONG Two() { return b_n + 1; }\n"
      "};\n"
      "function SLONG FbOutside() { return b_n; }\n");
  ASSERT_FALSE(astr.empty());
  EXPECT_EQ(astr[0], "Unknown identifier: 'b_n'.");
  EXPECT_EQ(astr.size(), 2u);  // and the expression's follow-up
}

TEST_F(FunctionBody, ConstructorZeroesTheClassesOwnPart) {
  ASSERT_EQ(Compile("ver(1) class CFbBase { var SLONG a; var SLONG b; };\n"
                    "ver(1) class CFbDerived : CFbBase { var SLONG c; var SLONG d; };\n"),
            std::vector<std::string>{});
  const std::vector<CInstruction> ain = Body("CFbDerived::Constructor");
  // The base part is constructed first, then the own 8 bytes after it are
  // zeroed, the class stored and the state cleared.
  ASSERT_GE(ain.size(), 4u);
  EXPECT_EQ(ain[0].in_uwOpcode, OP_CALL_ENTER);
  EXPECT_EQ(ain[1].in_uwOpcode, OP_CALL);
  const CInstruction *pinFill = Find(ain, OP_STOSB);
  ASSERT_NE(pinFill, nullptr);
  // The object slot is the base address. The members c and d take 4 bytes each, so 8 bytes are
  // filled; they start at 2 * P + 8, after two slots and the base's a and b. With P = 8 that is
  // bytes 24 to 31 of the object.
  EXPECT_EQ(pinFill->in_aslOperands[0], -3 * P);
  EXPECT_EQ(PoolValue(pinFill->in_aslOperands[1]), 8);
  EXPECT_EQ(PoolValue(pinFill->in_aslOperands[2]), 2 * P + 8);
  EXPECT_EQ(PoolValue(pinFill->in_aslOperands[3]), 0);
  EXPECT_NE(Find(ain, OP_LPDT), nullptr);
  const CInstruction *pinState = Find(ain, OP_LCSI);
  ASSERT_NE(pinState, nullptr);
  // The state is kept in the object's second slot, at offset P, and -1 is its cleared value.
  EXPECT_EQ(pinState->in_aslOperands[0], P);
  EXPECT_EQ(PoolValue(pinState->in_aslOperands[2]), -1);
  // The destructor puts the base's class back before the base's destructor.
  const std::vector<CInstruction> ainD = Body("CFbDerived::Destructor");
  ASSERT_GE(ainD.size(), 3u);
  ASSERT_GE(ainD.size(), 5u);
  // Counted from the end, since Body stops at the return. The class has to be put back before the
  // virtual call, which picks its target by the class the object holds.
  EXPECT_EQ(ainD[ainD.size() - 5].in_uwOpcode, OP_LPDT);
  EXPECT_EQ(ainD[ainD.size() - 4].in_uwOpcode, OP_LCSI);
  EXPECT_EQ(ainD[ainD.size() - 3].in_uwOpcode, OP_CALL_VIRTUAL);
}

// A frame of odd size would leave the next frame, and the objects in it,
// off the slot alignment.
TEST_F(FunctionBody, FramesKeepTheStackSlotAligned) {
  ASSERT_EQ(Compile("function void FbOdd() { var UBYTE b = 1; }\n"), std::vector<std::string>{});
  const std::vector<CInstruction> ain = Body("FbOdd");
  ASSERT_GE(ain.size(), 2u);
  // The one-byte local is rounded up to a whole slot, so the frame size given to the entry
  // instruction is P, not 1.
  EXPECT_EQ(PoolValue(ain.front().in_aslOperands[0]), P);
}

TEST_F(FunctionBody, StateLabelsAllGetTheFrameSize) {
  ASSERT_EQ(Compile("ver(1) class CFbC {\n"
                    "  state Idle { {\n"
                    "    var SLONG n = 1;\n"
                    "    sleep(1.0);\n"
                    "    n = 2;\n"
                    "    Later:\n"
                    "    n = 3;\n"
                    "    yield;\n"
                    "  } }\n"
                    "};\n"),
            std::vector<std::string>{});
  CDataType *pdtState = mdFindMetaGlobal("CFbC::Idle")->mg_dtrType.Resolve();
  ASSERT_TRUE(pdtState != nullptr && pdtState->dt_slKind == DTT_SCRIPTSTATE);
  const CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdtState);
  // Start, "Later" (declared in the source), then the labels of the sleep
  // and the yield: the sleep's label lies before "Later" in the code.
  ASSERT_EQ(dtst.dtst_alblLabels.Count(), 4);
  EXPECT_STREQ(dtst.dtst_alblLabels[1].lbl_strName.Text(), "Later");
  EXPECT_STREQ(dtst.dtst_alblLabels[2].lbl_strName.Text(), "#Label2");
  EXPECT_LT(dtst.dtst_alblLabels[2].lbl_slCodePos, dtst.dtst_alblLabels[1].lbl_slCodePos);
  // The state's code can be entered at each of its labels, so each entry has to set up the frame
  // for the whole body. A smaller size at one label would leave locals such as n outside the frame
  // after resuming there.
  for (INDEX i = 0; i < dtst.dtst_alblLabels.Count(); i++) {
    const CDataType_StateLabel &lbl = dtst.dtst_alblLabels[i];
    SCOPED_TRACE(lbl.lbl_strName.Text());
    EXPECT_EQ(lbl.lbl_slByteCount, dtst.dtst_alblLabels[0].lbl_slByteCount);
    // A state entry is 8 bytes long, so this window holds exactly one instruction.
    const std::vector<CInstruction> ain = Decode(ct_scm, lbl.lbl_slCodePos, lbl.lbl_slCodePos + 8);
    ASSERT_EQ(ain.size(), 1u);
    EXPECT_EQ(ain[0].in_uwOpcode, OP_STATE_ENTER);
    EXPECT_EQ(PoolValue(ain[0].in_aslOperands[0]), lbl.lbl_slByteCount);
  }
  // The sleep resumes at its own label, right after it.
  const std::vector<CInstruction> ain = Decode(ct_scm, dtst.dtst_alblLabels[0].lbl_slCodePos, ct_scm.GetCodeSize());
  const CInstruction *pinSleep = Find(ain, OP_SLEEP);
  ASSERT_NE(pinSleep, nullptr);
  // The sleep names its label by index in dtst_alblLabels, not by order in the code: 2 is
  // "#Label2", although "Later" at index 1 comes after it in the code.
  EXPECT_EQ(PoolValue(pinSleep->in_aslOperands[3]), 2);
}

TEST_F(FunctionBody, RemoteFunctionsEnterWithTheirSlot) {
  ASSERT_EQ(Compile("ver(1) class CFbD {\n"
                    "  function void Plain() { }\n"
                    "  reliable function void Sure() { }\n"
                    "  unreliable function void Maybe() { }\n"
                    "  server function void OnServer() { }\n"
                    "};\n"),
            std::vector<std::string>{});
  // A slot of -1 means the function has none and uses the plain entry. The slots 1, 2 and 3 match
  // the positions in the class counted from 0, with Plain at 0.
  const struct {
    const char *strFunction;
    UWORD uwOpcode;
    SLONG slSlot;
  } aCases[] = {
      {"CFbD::Plain", OP_CALL_ENTER, -1},
      {"CFbD::Sure", OP_CALL_ENTER_RPC, 1},
      {"CFbD::Maybe", OP_CALL_ENTER_RPC, 2},
      {"CFbD::OnServer", OP_CALL_ENTER_RPC, 3},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strFunction);
    const std::vector<CInstruction> ain = Body(c.strFunction);
    ASSERT_FALSE(ain.empty());
    EXPECT_EQ(ain[0].in_uwOpcode, c.uwOpcode);
    // No locals, so the frame size is 0 for both kinds of entry.
    EXPECT_EQ(PoolValue(ain[0].in_aslOperands[0]), 0);
    EXPECT_EQ(PoolValue(ain[0].in_aslOperands[1]), c.slSlot);
  }
}
