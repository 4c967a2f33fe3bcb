// A script function ended by a run-time error destroys the objects its frame
// made, as its return would have, and so do the frames it was called from.

#include <cstring>

#include "core/meta/types/data_type_functions.h"
#include "engine/script/stack_objects.h"
#include "tests/engine/script/compiler/module_test_support.h"

namespace {
// Objects of the counted type alive now.
INDEX _ctLive = 0;
void ConstructCounted(CDataType *, void *pv) {
  memset(pv, 0, 8);
  _ctLive++;
}
void DestructCounted(CDataType *, void *) { _ctLive--; }

class ScriptRunErrorCleanup : public ModuleTest {
protected:
  void SetUp(void) override {
    ModuleTest::SetUp();
    static CDataTypeFunctions *_pdtf = [] {
      CDataTypeFunctions *pdtf = mdNewFunctions();
      pdtf->Set<MDS_CONSTRUCT>(&ConstructCounted);
      pdtf->Set<MDS_DESTRUCT>(&DestructCounted);
      return pdtf;
    }();
    CDataType_Struct *pdts = Registered<CDataType_Struct>("CRcCounted", 1, nullptr, 0UL, 8, CDataTypeRef());
    pdts->SetFunctions(_pdtf);
    _ctLive = 0;
  }
  // Where the instruction with the opcode lies, the n-th from the function's
  // entry on; -1 when there is none.
  SLONG Instruction(const char *strFunction, UWORD uwOpcode, INDEX iNth = 0) {
    const UBYTE *pub = ct_scm.scm_aubCode.ssa_saStorage.sa_pArray;
    for (SLONG slPos = scrFindFunctionByName(strFunction)->mg_slScriptCodePos; slPos + 4 <= ct_scm.GetCodeSize();) {
      UWORD uwAt, uwKinds;
      memcpy(&uwAt, pub + slPos, 2);
      memcpy(&uwKinds, pub + slPos + 2, 2);
      if (uwAt == uwOpcode && iNth-- == 0) return slPos;
      if (uwAt == OP_RET) return -1;
      slPos += 4;
      for (INDEX i = 0; i < 4; i++) slPos += VM_KIND_SIZES_TEST[(uwKinds >> (4 * i)) & 0xF];
    }
    return -1;
  }
  void Patch(SLONG slPos, UWORD uw) { memcpy(ct_scm.scm_aubCode.ssa_saStorage.sa_pArray + slPos, &uw, 2); }
};

// Main's frame and Inner's hold counted objects and strings; Inner's body
// ends in the error.
std::string ErrorSource(const char *strInner) {
  return std::string("ver(1) class CRcDoor {\n"
                     "  var SLONG d_n;\n"
                     "  function SLONG Value() { return d_n; }\n"
                     "};\n"
                     "function void Deep() { var CRcCounted c; var CString s = \"deep\"; var SLONG a[500]; Deep(); }\n"
                     "function void Inner() {\n"
                     "  var CRcCounted c;\n"
                     "  var CString s = \"inner text\";\n"
                     "  var CRcDoor d;\n") +
         strInner +
         "}\n"
         "function void Main() {\n"
         "  var CRcCounted m[2];\n"
         "  var CString t = \"main text\";\n"
         "  Inner();\n"
         "  conLog(t);\n"
         "}\n";
}
}  // namespace

TEST_F(ScriptRunErrorCleanup, EveryKindOfErrorLeavesNoObjectBehind) {
  // Inner's frame holds the counted object c at 0, the string at 8 and the
  // class object d at 16; a patch changes one of its instructions.
  enum EPatch { RP_NONE, RP_OPCODE, RP_KINDS, RP_OPERAND, RP_CLASS_WORD };
  const struct {
    const char *strCase;
    const char *strInner;
    UWORD uwFind;  // the instruction of Inner changed before the run
    INDEX iNth;
    EPatch ePatch;
    SLONG slValue;  // the new opcode, kind word, 8-bit displacement or class word offset
    const char *strError;
  } aCases[] = {
      {"stack overflow", "  Deep();\n", 0, 0, RP_NONE, 0, "stackoverflow"},
      {"invalid operand kind", "  conLog(s);\n", OP_PRINT_S, 0, RP_KINDS, 0x0000, "Invalidoperandkind0"},
      {"invalid opcode", "  conLog(s);\n", OP_PRINT_S, 0, RP_OPCODE, 0x01FF, "Invalidopcode"},
      {"access outside the stack", "", OP_DESTRUCT_EXTERN, 0, RP_OPERAND, -128, "Scriptaccessoutsidethestack"},
      {"virtual call without a class", "  conLog(d.Value());\n", OP_CALL_VIRTUAL, 0, RP_CLASS_WORD, -16,
       "Avirtualcallnamesnoclasstype"},
      {"table index", "  conLog(s);\n", OP_PRINT_S, 0, RP_KINDS, 0x0046, "datainstance"},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    ASSERT_EQ(Compile(ErrorSource(c.strInner)), std::vector<std::string>{});
    if (c.ePatch != RP_NONE) {
      const SLONG slPos = Instruction("Inner", c.uwFind, c.iNth);
      ASSERT_GE(slPos, 0);
      UBYTE *pubCode = ct_scm.scm_aubCode.ssa_saStorage.sa_pArray;
      const UWORD uw = UWORD(c.slValue);
      switch (c.ePatch) {
        case RP_OPCODE: memcpy(pubCode + slPos, &uw, 2); break;
        case RP_KINDS: memcpy(pubCode + slPos + 2, &uw, 2); break;
        case RP_OPERAND: pubCode[slPos + 4] = UBYTE(SBYTE(c.slValue)); break;
        case RP_CLASS_WORD: {
          // The class word read from d (at 16) at an offset that lands on the
          // counted object's zeros (at 0).
          const ULONG ulConstant = ULONG(ct_scm.scm_aubConstants.Count());
          for (INDEX i = 0; i < 4; i++) ct_scm.scm_aubConstants.Push() = UBYTE(ULONG(c.slValue) >> (8 * i));
          UWORD uwKinds;
          memcpy(&uwKinds, pubCode + slPos + 2, 2);
          memcpy(pubCode + slPos + 4 + VM_KIND_SIZES_TEST[uwKinds & 0xF], &ulConstant, 4);
          break;
        }
        case RP_NONE: break;
      }
    }
    // The lines of the run without their spaces.
    const std::string strRun = RunFunction("Main");
    EXPECT_NE(strRun.find(c.strError), std::string::npos) << strRun;
    // Main's conLog never ran: the error ended every frame.
    EXPECT_EQ(strRun.find("maintext"), std::string::npos) << strRun;
    EXPECT_EQ(_ctLive, 0);
    EXPECT_EQ(vmCountStackObjects(), 0);
    ct_scm.~CScriptModule();
    ::new (&ct_scm) CScriptModule();
    vmGetScriptVM()->ResetConsoleModule();
  }
}
