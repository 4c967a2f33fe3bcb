// A script class with a base gets the function table its base's kind of
// object asks for; compiling the classes again, or reading them from a
// compiled module, makes no new tables.

#include "core/meta/types/data_type_functions.h"
#include "tests/engine/script/compiler/module_test_support.h"

namespace {
using ScriptClassTables = ModuleTest;

SLONG LiveTables(void) { return mdGetType<CDataTypeFunctions>()->dt_mcMemory.dtm_ctLive; }
}  // namespace

TEST_F(ScriptClassTables, CompilingDerivedClassesAgainMakesNoNewTables) {
  mt_tt.WriteFile("Tables.ssc",
                  "ver(1) class CScTabBase {\n"
                  "  var SLONG b_a;\n"
                  "};\n"
                  "ver(1) class CScTabDerived : CScTabBase {\n"
                  "  var SLONG d_a;\n"
                  "};\n"
                  "ver(1) class CScTabMore : CScTabDerived {\n"
                  "  var SLONG m_a;\n"
                  "};\n");
  SLONG ctTables = 0;
  // Each module takes its classes away when it goes.
  for (INDEX i = 0; i < 4; i++) {
    {
      CScriptModule scm;
      scm.AddSourceFile(CString(("$" + mt_tt.Path("Tables.ssc")).c_str()));
      sccCompileModule(&scm);
      CDataType *pdtDerived = mdFindDataTypeByName("CScTabDerived");
      CDataType *pdtMore = mdFindDataTypeByName("CScTabMore");
      ASSERT_NE(pdtDerived, nullptr);
      ASSERT_NE(pdtMore, nullptr);
      // Classes whose bases are alike share one table.
      EXPECT_EQ(pdtDerived->dt_pdtfFunctions, pdtMore->dt_pdtfFunctions);
      scrRemoveCompiledFiles(&scm);
    }
    _vm_pscmCurrent = &ct_scm;
    if (i == 0) ctTables = LiveTables();
  }
  EXPECT_EQ(LiveTables(), ctTables);
}
