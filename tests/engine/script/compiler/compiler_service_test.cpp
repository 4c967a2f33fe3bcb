/*
 * Checks the compiler's service record and that the compiler exists only while its service runs.
 * One test moves the application group's run level by hand; the other runs a whole application
 * whose main function compiles and executes commands. That function leaves its findings in
 * file-level variables, which the test resets before the run and reads after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors/exception.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/service.h"
#include "engine/core/engine_startup.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"
#include "tests/support/console_capture.h"

namespace {
IDENT ApplicationGroup(void) { return IDENT::FromText("Group.Application"); }

BOOL cst_bCompilerInMain = FALSE;
BOOL cst_bCompiledInMain = FALSE;
std::string cst_strCommandError;

// Passed to engRunApplication as a plain function without arguments or result, so what it sees is
// stored in the variables above.
void CompilingMain(void) {
  cst_bCompilerInMain = sccGetCompiler() != nullptr;
  CScriptModule scm;
  // A command compile leaves its module current, and scm lives only in this function. The
  // registers are therefore saved here and put back before the console commands run and before scm
  // is destroyed.
  CScriptModule *pscmSaved = _vm_pscmCurrent;
  const SLONG slSavedSP = _vm_slSP;
  cst_bCompiledInMain = sccCompileCommand(&scm, CString("")) && scm.scm_slEntryPos == 4;
  _vm_pscmCurrent = pscmSaved;
  _vm_slSP = slSavedSP;
  // The console's commands reach this compiler: an expression runs and
  // prints its value, an unknown name is an error.
  vmGetScriptVM()->ExecuteCommand(CString("{ var SLONG n = 6; conLog(\"cst value \", n * 7); }"), FALSE);
  try {
    vmGetScriptVM()->ExecuteCommand(CString("cst_marker"), FALSE);
  } catch (const QuorvelEngine::CException &ex) {
    // The exception carries only the general "Syntax error in command."; the unknown name and its
    // line are found in the console text.
    cst_strCommandError = ex.GetMessage();
  }
}
}  // namespace

TEST(CompilerService, RecordStartsAtLevelTenOfTheApplication) {
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
  const CMetaGlobal *pmg = mdFindMetaGlobal("_svc_Compiler");
  ASSERT_NE(pmg, nullptr);
  const CService &svc = *static_cast<const CService *>(pmg->mg_pvAddress);
  EXPECT_STREQ(svc.svc_idName.GetText(), "Service.Compiler");
  EXPECT_EQ(svc.svc_idGroup, ApplicationGroup());
  EXPECT_EQ(svc.svc_iRunLevel, 10);
  EXPECT_EQ(svc.svc_iPriority, 100);
  EXPECT_EQ(svc.svc_sstType, SST_AUTOMATIC);

  // The override is set before the run level rises, since raising the level is what starts
  // automatic services.
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  EXPECT_EQ(sccGetCompiler(), nullptr);
  // The record's level is 10, so the compiler appears on reaching 10 and is gone at 9. The final
  // -1 takes the group all the way down for the next test.
  svcSetGroupRunLevel(ApplicationGroup(), 10);
  EXPECT_NE(sccGetCompiler(), nullptr);
  svcSetGroupRunLevel(ApplicationGroup(), 9);
  EXPECT_EQ(sccGetCompiler(), nullptr);
  svcSetGroupRunLevel(ApplicationGroup(), -1);
}

TEST(CompilerService, SetupsStartupCreatesTheCompiler) {
  // What this run of the application records and logs, not an earlier one.
  cst_bCompilerInMain = FALSE;
  cst_bCompiledInMain = FALSE;
  cst_strCommandError.clear();
  CConsoleCapture cc;
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  EXPECT_EQ(engRunApplication(&CompilingMain, "", 0, "notimer nozips"), 0);
  EXPECT_TRUE(cst_bCompilerInMain);
  EXPECT_TRUE(cst_bCompiledInMain);
  EXPECT_EQ(cst_strCommandError, "Syntax error in command.");
  EXPECT_GE(cc.Count("(1) : error : Unknown identifier: 'cst_marker'."), 1u);
  size_t ctValues = 0;
  // Each comparison counts as 0 or 1, so the sum is the number of lines holding both texts.
  for (const CapturedLine &cl : cc.Lines())
    ctValues += cl.cl_str.find("cst value") != std::string::npos && cl.cl_str.find("42") != std::string::npos;
  EXPECT_EQ(ctValues, 1u);
  EXPECT_EQ(sccGetCompiler(), nullptr);
}
