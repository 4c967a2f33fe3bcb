#pragma once
// Compiling short scripts for the code generation tests: the opcodes a
// command compiles to, the lines a command prints when the machine runs it,
// and the compile errors it reports.

#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_vm.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/script/compiler/parser_test_support.h"

class CodegenTest : public ParserTest {
protected:
  void TearDown(void) override {
    sccGetState().cs_pdtCurrentClass = nullptr;
    sccGetState().cs_pdtCurrentState = nullptr;
    sccGetState().cs_pdtLatentOwner = nullptr;
    sccGetState().cs_iPrimaryScopeDepth = -1;
    sccGetState().cs_iReturnValueSymbol = -1;
    sccGetState().cs_strCurrentFunction.Clear();
    ParserTest::TearDown();
  }

  // The opcodes from the position up to the write position.
  static std::vector<UWORD> OpcodesFrom(const CScriptModule &scm, SLONG slFrom, SLONG slTo) {
    std::vector<UWORD> auw;
    const UBYTE *pub = scm.scm_aubCode.ssa_saStorage.sa_pArray;
    for (SLONG slPos = slFrom; slPos + 4 <= slTo;) {
      UWORD uwOpcode, uwKinds;
      memcpy(&uwOpcode, pub + slPos, 2);
      memcpy(&uwKinds, pub + slPos + 2, 2);
      auw.push_back(uwOpcode);
      slPos += 4;
      for (INDEX i = 0; i < 4; i++) slPos += VM_KIND_SIZES_TEST[(uwKinds >> (4 * i)) & 0xF];
    }
    return auw;
  }
  static constexpr INDEX VM_KIND_SIZES_TEST[16] = {0, 1, 2, 2, 4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0, 0};

  // Compiles a console command into the test's module; its opcodes from the
  // entry on, or empty when it did not compile.
  std::vector<UWORD> CommandOpcodes(const std::string &strCommand, BOOL *pbCompiled = nullptr) {
    CScriptModule *pscmSaved = _vm_pscmCurrent;
    _scc_bCompilingCommand = TRUE;
    const BOOL bCompiled = sccCompileCommand(&ct_scm, CString(strCommand.c_str()));
    _scc_bCompilingCommand = FALSE;
    _vm_pscmCurrent = pscmSaved;
    if (pbCompiled != nullptr) *pbCompiled = bCompiled;
    return OpcodesFrom(ct_scm, ct_scm.scm_slEntryPos, _vm_slIP);
  }

  // Runs a command on the machine; the lines it logged, or "!" and the
  // exception's text.
  std::vector<std::string> Run(const std::string &strCommand) {
    static INDEX _iRun = 0;
    const std::string strMarker = "--- run " + std::to_string(++_iRun) + " ---";
    conLog("%1\n", strMarker.c_str());
    std::vector<std::string> astrOut;
    try {
      vmGetScriptVM()->ExecuteCommand(CString(strCommand.c_str()), FALSE);
    } catch (const QuorvelEngine::CException &ex) {
      astrOut.push_back(std::string("!") + ex.GetMessage());
    }
    const std::vector<std::string> astr = LoggedLines();
    size_t iFrom = astr.size();
    for (size_t i = 0; i < astr.size(); i++) {
      if (astr[i] == strMarker) iFrom = i + 1;
    }
    astrOut.insert(astrOut.begin(), astr.begin() + std::ptrdiff_t(iFrom), astr.end());
    return astrOut;
  }
  // The run's lines joined by "|", without their padding.
  std::string RunText(const std::string &strCommand) {
    std::string str;
    for (std::string strLine : Run(strCommand)) {
      while (!strLine.empty() && strLine.back() == ' ') strLine.pop_back();
      while (!strLine.empty() && strLine.front() == ' ') strLine.erase(0, 1);
      str += (str.empty() ? "" : "|") + strLine;
    }
    return str;
  }
};
