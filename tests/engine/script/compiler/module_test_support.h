#pragma once
// Whole modules compiled from source text for the tests: one source file in
// a temporary folder, the compile errors it reports, and its functions run on
// the machine with the lines they log.

#include <string>
#include <vector>

#include "core/log/console.h"
#include "engine/script/code_check.h"
#include "engine/script/compiled_files.h"
#include "engine/script/script_objects.h"
#include "engine/script/script_lookup.h"
#include "tests/engine/script/compiler/codegen_test_support.h"
#include "tests/support/temp_tree.h"

class ModuleTest : public CodegenTest {
protected:
  CTempTree mt_tt;

  void TearDown(void) override {
    scrRemoveCompiledFiles(&ct_scm);
    conEnableChannel(2);
    CodegenTest::TearDown();
  }

  // Compiles the text as the module's one source; the errors it reported
  // (the text after "error : ").
  std::vector<std::string> Compile(const std::string &strText, const char *strFile = "Module.ssc") {
    static INDEX _iCompile = 0;
    const std::string strMarker = "--- module " + std::to_string(++_iCompile) + " ---";
    conLog("%1\n", strMarker.c_str());
    mt_tt.WriteFile(strFile, strText);
    ct_scm.scm_astrSourceFiles.Clear();
    ct_scm.AddSourceFile(CString(("$" + mt_tt.Path(strFile)).c_str()));
    // What the compiler makes, the reader of its file takes.
    if (sccCompileModule(&ct_scm)) {
      EXPECT_EQ(CodeFault(), "");
    }
    _vm_pscmCurrent = &ct_scm;
    std::vector<std::string> astrErrors;
    BOOL bAfter = FALSE;
    for (const std::string &str : LoggedLines()) {
      if (str == strMarker) bAfter = TRUE;
      const size_t i = str.find("error : ");
      if (bAfter && i != std::string::npos) astrErrors.push_back(str.substr(i + 8));
    }
    return astrErrors;
  }

  // What the check of a module's file finds wrong with the module's code.
  std::string CodeFault(void) {
    CModuleCodeTables mct = scrModuleCodeTables(ct_scm);
    std::vector<CMetaGlobal *> apmg;
    for (INDEX i = 0; i < ct_scm.scm_apmgFunctions.Count(); i++) apmg.push_back(ct_scm.scm_apmgFunctions[i]);
    std::vector<CDataType *> apdt;
    for (INDEX i = 0; i < ct_scm.scm_apdtUsedTypes.Count(); i++) apdt.push_back(ct_scm.scm_apdtUsedTypes[i]);
    scrAddCodeEntries(mct, apmg, apdt);
    return scrCheckModuleCode(mct, {}).Text();
  }

  // Runs a function of the module (with the object as "this"); the lines it
  // logged joined by "|" without spaces, or "!" and the exception's text.
  std::string RunFunction(const char *strFunction, void *pvObject = nullptr) {
    static INDEX _iRun = 0;
    const std::string strMarker = "--- call " + std::to_string(++_iRun) + " ---";
    conLog("%1\n", strMarker.c_str());
    std::string str;
    CMetaGlobal *pmg = scrFindFunctionByName(strFunction);
    if (pmg == nullptr) return "!no function " + std::string(strFunction);
    try {
      scrRunScriptFunction(pmg, pvObject);
    } catch (const QuorvelEngine::CException &ex) {
      str = std::string("!") + ex.GetMessage();
    }
    _vm_pscmCurrent = &ct_scm;
    const std::vector<std::string> astr = LoggedLines();
    size_t iFrom = astr.size();
    for (size_t i = 0; i < astr.size(); i++) {
      if (astr[i] == strMarker) iFrom = i + 1;
    }
    std::string strOut;
    for (size_t i = iFrom; i < astr.size(); i++) {
      std::string strLine = astr[i];
      strLine.erase(std::remove(strLine.begin(), strLine.end(), ' '), strLine.end());
      strOut += (strOut.empty() ? "" : "|") + strLine;
    }
    return str.empty() ? strOut : str;
  }
};
