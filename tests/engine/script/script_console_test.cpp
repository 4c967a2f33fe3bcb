// Console commands through the machine's console module, and the command
// history.

#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "engine/script/compiler_symbols.h"
#include "tests/engine/script/script_test_support.h"

using QuorvelEngine::CException;

namespace {
// The machine's history and console module as a test found them.
class ScriptConsole : public ::testing::Test {
protected:
  CScriptVM *sc_psvm = nullptr;
  CStaticStackArray<CString> sc_astrHistory;

  void SetUp() override {
    sc_psvm = vmGetScriptVM();
    // The machine is shared with other tests, so its history is copied before it is cleared and
    // TearDown assigns the copy back.
    sc_astrHistory = sc_psvm->svm_astrHistory;
    sc_psvm->svm_astrHistory.Clear();
  }
  void TearDown() override { sc_psvm->svm_astrHistory = sc_astrHistory; }

  // Copies into standard strings, so that a whole history can be compared and printed at once.
  std::vector<std::string> History(void) const {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < sc_psvm->svm_astrHistory.Count(); i++) astr.push_back(sc_psvm->svm_astrHistory[i].Text());
    return astr;
  }
};
}  // namespace

TEST_F(ScriptConsole, ACommandThatDoesNotCompileThrowsAndRestores) {
  CScriptModule scmCurrent;
  CScriptModule *pscmBefore = _vm_pscmCurrent;
  // A local module gives a pointer that can be recognised: the failed command must put exactly
  // this one back, although it leaves by an exception.
  _vm_pscmCurrent = &scmCurrent;
  const CString strCommand = "scc_bAllowCompile = 1";
  try {
    sc_psvm->ExecuteCommand(strCommand, TRUE);
    ADD_FAILURE() << "no exception";
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Syntax error in command.");
  }
  EXPECT_EQ(_vm_pscmCurrent, &scmCurrent);
  EXPECT_FALSE(_scc_bExecutingCommand);
  EXPECT_FALSE(_scc_bCompilingCommand);
  EXPECT_STREQ(strCommand.Text(), "scc_bAllowCompile = 1");
  // The line enters the history even though it did not compile.
  EXPECT_EQ(History(), std::vector<std::string>{"scc_bAllowCompile = 1"});
  // scmCurrent ends with this test, so the global must not go on pointing at it.
  _vm_pscmCurrent = pscmBefore;
}

TEST_F(ScriptConsole, HistoryTakesEveryLineAndKeepsTheLast128) {
  struct Case {
    const char *strText;
    std::vector<std::string> astrLines;
  };
  // A line feed ends a line and does not begin another, so "a\nb\n" gives two lines, while an
  // empty text still gives one empty line.
  const std::vector<Case> acs = {
      {"a\nb", {"a", "b"}}, {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"", {""}}, {"\n", {""}},
  };
  for (const Case &c : acs) {
    SCOPED_TRACE(c.strText);
    sc_psvm->svm_astrHistory.Clear();
    // Any value but -1 would do; it shows that adding a line resets the position.
    sc_psvm->svm_iHistory = 3;
    sc_psvm->AddToHistory(c.strText);
    EXPECT_EQ(History(), c.astrLines);
    EXPECT_EQ(sc_psvm->svm_iHistory, -1);
  }

  sc_psvm->svm_astrHistory.Clear();
  for (int i = 0; i < 130; i++) sc_psvm->AddToHistory(CString(("line " + std::to_string(i)).c_str()));
  const std::vector<std::string> astr = History();
  ASSERT_EQ(astr.size(), size_t(VM_HISTORY_LINES));
  EXPECT_EQ(astr.front(), "line 2");
  EXPECT_EQ(astr.back(), "line 129");
}

TEST_F(ScriptConsole, ResettingTheConsoleModuleGivesANewEmptyOne) {
  CScriptModule *pscmOld = sc_psvm->svm_pscmConsole;
  ASSERT_NE(pscmOld, nullptr);
  pscmOld->AddSourceFile("Scripts/Command.ssc");
  // One source and one byte of code make the old module differ from an empty one, so the checks
  // below can fail.
  pscmOld->scm_aubCode.Push() = 1;
  sc_psvm->ResetConsoleModule();
  // Fetched again from the machine, because the reset may have done away with the old object.
  CScriptModule *pscmNew = sc_psvm->svm_pscmConsole;
  ASSERT_NE(pscmNew, nullptr);
  EXPECT_EQ(pscmNew->scm_astrSourceFiles.Count(), 0);
  EXPECT_EQ(pscmNew->GetCodeSize(), 0);
  EXPECT_FALSE(pscmNew->scm_bCompiled);
}
