// A run that fails, or that runs another module's code, hands the machine
// back to whoever started it as it found it.

#include "core/meta/script/generic_call.h"
#include "tests/engine/script/compiler/module_test_support.h"
#include "tests/support/scoped_hook.h"

namespace {
class ScriptRunFailure : public ModuleTest {
protected:
  // Compiles the text into a module of its own, beside the test's.
  void CompileInto(CScriptModule &scm, const std::string &strText, const char *strFile) {
    mt_tt.WriteFile(strFile, strText);
    scm.AddSourceFile(CString(("$" + mt_tt.Path(strFile)).c_str()));
    ASSERT_TRUE(sccCompileModule(&scm));
    _vm_pscmCurrent = &ct_scm;
  }
  static BOOL LoggedBrokenFrame(const std::string &str) { return str.find("broken frame") != std::string::npos; }
  // The last line a run logged.
  static std::string LastLine(const std::string &str) {
    const size_t i = str.rfind('|');
    return i == std::string::npos ? str : str.substr(i + 1);
  }
};

// Recursion without end runs the machine's stack over, in a few frames.
constexpr const char *RF_DEEP = "function void Deep() { var SLONG a[1000]; a[0] = 1; Deep(); }\n";
}  // namespace

TEST_F(ScriptRunFailure, AFailingDestructorLeavesTheDeletersFrameWhole) {
  ASSERT_EQ(Compile(std::string(RF_DEEP) +
                    "ver(1) class CRfDoomed {\n"
                    "  var SLONG d_n;\n"
                    "  destructor { Deep(); }\n"
                    "};\n"
                    "function SLONG Twice(SLONG n) {\n"
                    "  var Handle<CRfDoomed> h = memNew(CRfDoomed);\n"
                    "  memDelete(h);\n"
                    "  return n * 2;\n"
                    "}\n"
                    "function void Main() {\n"
                    "  var SLONG n = 7;\n"
                    "  conLog(Twice(n) + n);\n"
                    "}\n"),
            std::vector<std::string>{});
  const std::string strRun = RunFunction("Main");
  EXPECT_NE(strRun.find("stackoverflow"), std::string::npos) << strRun;
  EXPECT_FALSE(LoggedBrokenFrame(strRun)) << strRun;
  EXPECT_EQ(LastLine(strRun), "21") << strRun;
  // The frame the native call began from is the one it ends in.
  const SLONG slFP = _vm_slFP;
  const SLONG slSP = _vm_slSP;
  RunFunction("Main");
  EXPECT_EQ(_vm_slFP, slFP);
  EXPECT_EQ(_vm_slSP, slSP);
}

TEST_F(ScriptRunFailure, LaterRunsStartCleanAfterAFailedOne) {
  ASSERT_EQ(Compile(std::string(RF_DEEP) + "function void Two() { conLog(2); }\n"), std::vector<std::string>{});
  const SLONG slFP = _vm_slFP;
  RunFunction("Deep");
  EXPECT_EQ(_vm_slFP, slFP);
  for (INDEX i = 0; i < 2; i++) EXPECT_EQ(RunFunction("Two"), "2");
  // The host's call by name, failing the same way, hands back the same frame.
  CScopedHook shRun(vm_pfRun, &vmRun);
  try {
    vmGenericFunctionCall(nullptr, nullptr, "Deep", nullptr, TRUE);
  } catch (const QuorvelEngine::CException &ex) {
    ADD_FAILURE() << ex.GetMessage();
  }
  EXPECT_EQ(_vm_slFP, slFP);
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
  EXPECT_EQ(RunFunction("Two"), "2");
}

TEST_F(ScriptRunFailure, AnotherModulesConstructorReturnsToTheCallersCode) {
  CScriptModule scmLib;
  CompileInto(scmLib,
              "ver(1) class CRfLibX {\n"
              "  var SLONG x_n;\n"
              "  constructor { x_n = 1; conLog(1); }\n"
              "  destructor { conLog(2); }\n"
              "};\n",
              "Lib.ssc");
  ASSERT_EQ(Compile("function void Main() {\n"
                    "  var Handle<CRfLibX> h = memNew(CRfLibX);\n"
                    "  conLog(3);\n"
                    "  memDelete(h);\n"
                    "  conLog(4);\n"
                    "}\n",
                    "Game.ssc"),
            std::vector<std::string>{});
  EXPECT_EQ(RunFunction("Main"), "1|3|2|4");
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
  scrRemoveCompiledFiles(&scmLib);
}
