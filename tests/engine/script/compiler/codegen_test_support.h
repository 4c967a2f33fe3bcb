#pragma once
// Compiling short scripts for the code generation tests: the opcodes a
// command compiles to, the lines a command prints when the machine runs it,
// and the compile errors it reports.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_vm.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/script/compiler/parser_test_support.h"

class CodegenTest : public ParserTest {
protected:
  void SetUp(void) override {
    ParserTest::SetUp();
    mdProcessModuleDeclarations("Engine");
    mdUpdateDataTypes();
    sccRefreshBasicTypes();
    // The console's module names the engine's globals for the compiler that
    // first compiled into it; each test starts a compiler of its own.
    vmGetScriptVM()->ResetConsoleModule();
  }
  void TearDown(void) override {
    for (auto it = cg_apdtRegistered.rbegin(); it != cg_apdtRegistered.rend(); ++it) {
      mdUnregisterDataType(*it);
      memDeleteObject(*it);
    }
    for (auto it = cg_apmgRegistered.rbegin(); it != cg_apmgRegistered.rend(); ++it) {
      mdUnregisterMetaGlobal(*it);
      delete *it;
    }
    sccGetState().cs_pdtCurrentClass = nullptr;
    sccGetState().cs_pdtCurrentState = nullptr;
    sccGetState().cs_pdtLatentOwner = nullptr;
    sccGetState().cs_iPrimaryScopeDepth = -1;
    sccGetState().cs_iReturnValueSymbol = -1;
    sccGetState().cs_strCurrentFunction.Clear();
    vmGetScriptVM()->ResetConsoleModule();
    ParserTest::TearDown();
  }

  std::vector<CDataType *> cg_apdtRegistered;
  std::vector<CMetaGlobal *> cg_apmgRegistered;

  // A type registered for the test's length.
  template <class T, class... Args> T *Registered(const Args &...args) {
    T *pdt = new (mdGetType<T>()) T(args...);
    mdRegisterDataType(pdt);
    cg_apdtRegistered.push_back(pdt);
    return pdt;
  }
  // A class with the entity adapter's two members after a pointer-sized one.
  CDataType_Struct *ScriptClass(const char *strName, SLONG slSize, CDataType *pdtBase = nullptr) {
    CDataType_Struct *pdts =
        Registered<CDataType_Struct>(strName, 1, nullptr, ULONG(DTF_SCRIPTDEFINED | DTF_PLAIN), slSize,
                                     pdtBase != nullptr ? CDataTypeRef(pdtBase) : CDataTypeRef());
    return pdts;
  }
  // A function record registered for the test's length.
  CMetaGlobal *Function(const char *strName, CDataType_Function *pdtf, ULONG ulFlags) {
    CMetaGlobal *pmg = new CMetaGlobal(strName, nullptr, -1, CDataTypeRef(pdtf), nullptr, ulFlags, nullptr);
    mdRegisterMetaGlobal(pmg);
    cg_apmgRegistered.push_back(pmg);
    return pmg;
  }
  CDataType_Function *Signature(const char *strName, CDataType *pdtReturn,
                                std::initializer_list<CDataType *> apdtLastFirst, CDataType *pdtOwner = nullptr) {
    CDataType_Function *pdtf = Registered<CDataType_Function>(
        strName, 1, nullptr, 0UL, pdtOwner != nullptr ? CDataTypeRef(pdtOwner) : CDataTypeRef(),
        CDataTypeRef(pdtReturn));
    if (apdtLastFirst.size() > 0) pdtf->dtfn_aargArguments.New(INDEX(apdtLastFirst.size()));
    INDEX i = 0;
    for (CDataType *pdt : apdtLastFirst) pdtf->dtfn_aargArguments[i++].arg_dtrType = CDataTypeRef(pdt);
    return pdtf;
  }
  static CDataType *Type(const char *strName) { return mdFindDataTypeByName(strName); }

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

  struct CInstruction {
    UWORD in_uwOpcode = 0;
    std::vector<INDEX> in_aiKinds;
    std::vector<SLONG> in_aslOperands;  // frame offsets, pool offsets, indices
  };
  // The instructions from the position up to the end position.
  static std::vector<CInstruction> Decode(const CScriptModule &scm, SLONG slFrom, SLONG slTo) {
    std::vector<CInstruction> ain;
    const UBYTE *pub = scm.scm_aubCode.ssa_saStorage.sa_pArray;
    for (SLONG slPos = slFrom; slPos + 4 <= slTo;) {
      CInstruction in;
      UWORD uwKinds;
      memcpy(&in.in_uwOpcode, pub + slPos, 2);
      memcpy(&uwKinds, pub + slPos + 2, 2);
      slPos += 4;
      for (INDEX i = 0; i < 4; i++) {
        const INDEX iKind = (uwKinds >> (4 * i)) & 0xF;
        if (iKind == 0) break;
        SLONG slValue = 0;
        switch (VM_KIND_SIZES_TEST[iKind]) {
          case 1: slValue = SBYTE(pub[slPos]); break;
          case 2: {
            SWORD sw;
            memcpy(&sw, pub + slPos, 2);
            slValue = sw;
            break;
          }
          case 4: memcpy(&slValue, pub + slPos, 4); break;
          default: break;
        }
        in.in_aiKinds.push_back(iKind);
        in.in_aslOperands.push_back(slValue);
        slPos += VM_KIND_SIZES_TEST[iKind];
      }
      ain.push_back(in);
    }
    return ain;
  }
  // The SLONG a pool operand names.
  SLONG PoolValue(SLONG slOffset) {
    SLONG sl = 0;
    memcpy(&sl, ct_scm.scm_aubConstants.ssa_saStorage.sa_pArray + slOffset, 4);
    return sl;
  }
  // Whether the opcodes hold the run in this order, others between allowed.
  static BOOL HasInOrder(const std::vector<UWORD> &auw, const std::vector<UWORD> &auwRun) {
    size_t j = 0;
    for (size_t i = 0; i < auw.size() && j < auwRun.size(); i++) j += auw[i] == auwRun[j];
    return j == auwRun.size();
  }
  static size_t CountOf(const std::vector<UWORD> &auw, UWORD uw) {
    return size_t(std::count(auw.begin(), auw.end(), uw));
  }

  // The compile errors a command reports (the text after "error : ").
  std::vector<std::string> CommandErrors(const std::string &strCommand, BOOL *pbCompiled = nullptr) {
    static INDEX _iCompile = 0;
    const std::string strMarker = "--- compile " + std::to_string(++_iCompile) + " ---";
    conLog("%1\n", strMarker.c_str());
    CommandOpcodes(strCommand, pbCompiled);
    std::vector<std::string> astrErrors;
    BOOL bAfter = FALSE;
    for (const std::string &str : LoggedLines()) {
      if (str == strMarker) bAfter = TRUE;
      const size_t i = str.find("error : ");
      if (bAfter && i != std::string::npos) astrErrors.push_back(str.substr(i + 8));
    }
    return astrErrors;
  }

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
  // The run's lines joined by "|", without spaces (prints pad each value).
  std::string RunText(const std::string &strCommand) {
    std::string str;
    for (std::string strLine : Run(strCommand)) {
      strLine.erase(std::remove(strLine.begin(), strLine.end(), ' '), strLine.end());
      str += (str.empty() ? "" : "|") + strLine;
    }
    return str;
  }
};
