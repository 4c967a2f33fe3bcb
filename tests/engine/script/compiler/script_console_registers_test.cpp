// A console command is a native entry into the machine: whatever it runs,
// and however it ends, the registers are as it found them.

#include <string>

#include "core/meta/script/script_stack.h"
#include "engine/script/script_module.h"
#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
struct ConsoleRegisters {
  CScriptModule *r_pscmCurrent;
  SLONG r_slSP;
  SLONG r_slFP;
  SLONG r_slIP;
  SLONG r_slKindWord;
  UBYTE r_ubOperand;

  static ConsoleRegisters Now(void) {
    return {_vm_pscmCurrent, _vm_slSP, _vm_slFP, _vm_slIP, _vm_slKindWord, _vm_ubOperand};
  }
  void Set(void) const {
    _vm_pscmCurrent = r_pscmCurrent;
    _vm_slSP = r_slSP;
    _vm_slFP = r_slFP;
    _vm_slIP = r_slIP;
    _vm_slKindWord = r_slKindWord;
    _vm_ubOperand = r_ubOperand;
  }
  bool operator==(const ConsoleRegisters &r) const {
    return r_pscmCurrent == r.r_pscmCurrent && r_slSP == r.r_slSP && r_slFP == r.r_slFP && r_slIP == r.r_slIP &&
           r_slKindWord == r.r_slKindWord && r_ubOperand == r.r_ubOperand;
  }
};

void PrintTo(const ConsoleRegisters &r, std::ostream *pos) {
  *pos << "module " << static_cast<const void *>(r.r_pscmCurrent) << " SP " << r.r_slSP << " FP " << r.r_slFP
       << " IP " << r.r_slIP << " kind word " << r.r_slKindWord << " operand " << int(r.r_ubOperand);
}

class ScriptConsoleRegisters : public CodegenTest {
protected:
  void SetUp(void) override {
    CodegenTest::SetUp();
    scr_rBefore = ConsoleRegisters::Now();
  }
  void TearDown(void) override {
    scr_rBefore.Set();
    CodegenTest::TearDown();
  }
  ConsoleRegisters scr_rBefore = {};
};
}  // namespace

TEST_F(ScriptConsoleRegisters, ACommandLeavesTheRegistersAsItFoundThem) {
  // A run the command interrupts: in a module of its own, at a place of its
  // code, with a frame on the stack.
  CScriptModule scmRunning;
  const struct {
    const char *strCommand;
    const char *strOutput;  // what the output holds (spaces left out)
  } acases[] = {
      {"{ var SLONG n = 6; conLog(\"reg \", n * 7); }", "reg42"},
      {"scr_unknown_name", "Unknownidentifier:'scr_unknown_name'"},
      {"{ var SLONG", "!"},
  };
  for (CScriptModule *pscm : {&scmRunning, static_cast<CScriptModule *>(nullptr)}) {
    for (const auto &c : acases) {
      SCOPED_TRACE(std::string(c.strCommand) + (pscm == nullptr ? ", no current module" : ", in a running module"));
      const ConsoleRegisters rFound = {pscm, 0x200, 0x180, 0x1234, 0x1230, 2};
      rFound.Set();
      const std::string strOutput = RunText(c.strCommand);
      EXPECT_NE(strOutput.find(c.strOutput), std::string::npos) << strOutput;
      EXPECT_EQ(ConsoleRegisters::Now(), rFound);
    }
  }
}
