#include "core/hooks.h"
#include "core/modules/config.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declare.h"
#include "core/modules/module.h"
#include "tests/core/files/files_test_util.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/scoped_hook.h"

#include <gtest/gtest.h>

namespace {
INDEX cft_iWorkers = 0;
FLOAT cft_fScale = 0.0f;
CString cft_strTitle;
INDEX cft_iLate = 0;
}  // namespace

// The block's names come from its line: in a namespace of their own they
// cannot meet a block that another file of the same compile unit opens on
// the same line.
namespace ConfigTestDeclarations {
// clang-format off
MD_DECLARATIONS(CfgEarly) {
  MD_VARIABLE(INDEX, cft_iWorkers, 0, "workers")
  MD_VARIABLE(FLOAT, cft_fScale, 0)
  MD_VARIABLE(CString, cft_strTitle, 0)
  MD_VARIABLE(INDEX, cft_iLate, 0)
}
// clang-format on
}  // namespace ConfigTestDeclarations

namespace {
void RegisterConfigModule(const char *strName) {
  modCreateModule(strName);
  mdProcessModuleDeclarations(strName);
  modEndRegistration();
  cfgApplyPendingAssignments();
}

// Modules stay registered for the whole process: a section that must wait
// for its module names one that no earlier test (or earlier run of this
// one) registered.
std::string UnregisteredModuleName(const char *strPrefix) {
  static INDEX ctNames = 0;
  return strPrefix + std::to_string(++ctNames);
}

class ConfigFile : public ::testing::Test {
protected:
  CRootedTree cf_tt;
  void SetUp() override {
    // The variables keep what an earlier test in this process assigned.
    cft_iWorkers = 0;
    cft_fScale = 0.0f;
    cft_strTitle.Clear();
    cft_iLate = 0;
    mdRegisterBuiltInTypes();
    RegisterConfigModule("CfgEarly");
  }
};
}  // namespace

TEST_F(ConfigFile, GlobalSectionAppliesAtOnce) {
  // Sections that earlier tests left waiting for modules that never come.
  const INDEX ctPendingBefore = cfgGetPendingCount();
  cf_tt.WriteFile("a.cfg", "[Global]\ncft_iWorkers = 4;\n workers = -2 ; cft_fScale = 1.5; cft_strTitle = \"Hi\";\n");
  cfgExecuteConfigFile("a.cfg");
  EXPECT_EQ(cft_iWorkers, -2);
  EXPECT_EQ(cft_fScale, 1.5f);
  EXPECT_STREQ(cft_strTitle.Text(), "Hi");
  EXPECT_EQ(cfgGetPendingCount(), ctPendingBefore);
  EXPECT_NE(ConsoleText().find("Processing config file 'a.cfg'.\n"), std::string::npos);
}

TEST_F(ConfigFile, SectionWaitsForItsModule) {
  const std::string strLate = UnregisteredModuleName("CfgLate");
  const INDEX ctPendingBefore = cfgGetPendingCount();
  cf_tt.WriteFile("b.cfg", "[" + strLate + "]\ncft_iLate = 7;\n[global]\ncft_iWorkers = 3;\n");
  cfgExecuteConfigFile("b.cfg");
  EXPECT_EQ(cft_iLate, 0);
  EXPECT_EQ(cft_iWorkers, 0);  // "global" is not "Global": it waits for a module
  EXPECT_EQ(cfgGetPendingCount(), ctPendingBefore + 2);
  RegisterConfigModule(strLate.c_str());
  EXPECT_EQ(cft_iLate, 7);
  EXPECT_EQ(cfgGetPendingCount(), ctPendingBefore + 1);
}

TEST_F(ConfigFile, MalformedLineIsReportedAndTheRestApplies) {
  cf_tt.WriteFile("c.cfg", "[CfgEarly]\ncft_iWorkers = ;\ncft_fScale = 2;\nnobody = 1;\ncft_strTitle = \"ok\";\n");
  cfgExecuteConfigFile("c.cfg");
  EXPECT_EQ(cft_fScale, 2.0f);
  EXPECT_STREQ(cft_strTitle.Text(), "ok");
  const std::string strText = ConsoleText();
  EXPECT_NE(strText.find("c.cfg(2): Expected constant."), std::string::npos) << strText;
  EXPECT_NE(strText.find("c.cfg(4): Unknown console variable 'nobody'."), std::string::npos) << strText;
}

TEST_F(ConfigFile, SectionsSplitAtHeadersOnly) {
  struct {
    const char *strText;
    BOOL bRead;
    INDEX ctSections;
    const char *strError;
  } aCases[] = {
      {"", FALSE, 0, nullptr},
      {"[A][B]\nx = 1;\n", TRUE, 2, nullptr},
      {"[A]\nx[1] = 2; [y]\n[B]\n", TRUE, 2, nullptr},
      {"x = 1;\n[A]\n", FALSE, 0, "Expected '['"},
      {"[A]\n[ = 1;\n", FALSE, 1, "Expected identifier"},
      {"[A\n", FALSE, 0, "Expected ']'"},
  };
  INDEX ctBefore = cfgGetPendingCount();
  for (const auto &c : aCases) {
    cf_tt.WriteFile("d.cfg", c.strText);
    EXPECT_EQ(cfgReadConfigFile("d.cfg", 0), c.bRead) << c.strText;
    EXPECT_EQ(cfgGetPendingCount() - ctBefore, c.ctSections) << c.strText;
    ctBefore = cfgGetPendingCount();
    if (c.strError != nullptr) {
      EXPECT_NE(ConsoleText().find(c.strError), std::string::npos) << c.strText;
    }
  }
}

TEST_F(ConfigFile, MissingFileIsOnlyReported) {
  cfgExecuteConfigFile("none.cfg");
  EXPECT_NE(ConsoleText().find("Config file 'none.cfg' doesn't exist.\n"), std::string::npos);
}

namespace {
CString cft_strLastCommand;
void RecordCommand(const CString &strCommand) { cft_strLastCommand = strCommand; }
}  // namespace

TEST_F(ConfigFile, ScriptConsoleRunsTheBlockWhenPresent) {
  cft_strLastCommand.Clear();
  {
    CScopedHook shExecute(cfg_pfExecuteConsoleCommand, &RecordCommand);
    cf_tt.WriteFile("e.cfg", "[Global]\n  f(1);  // call\n");
    cfgExecuteConfigFile("e.cfg");
  }
  EXPECT_STREQ(cft_strLastCommand.Text(), "{\n\n  f(1);\n}\n");
}

namespace {
std::string cft_strNested;
std::vector<std::string> cft_astrRun;
// The console runs a section's commands; "register" registers a module,
// which applies the pending sections again from inside this one.
void RunOrRegister(const CString &strCommand) {
  cft_astrRun.push_back(strCommand.Text());
  if (std::strstr(strCommand.Text(), "register") != nullptr) RegisterConfigModule(cft_strNested.c_str());
}
}  // namespace

TEST_F(ConfigFile, SectionThatRegistersAModuleRunsEverySectionOnce) {
  // The nested section's module registers only from inside the first section.
  cft_strNested = UnregisteredModuleName("CfgNested");
  cft_astrRun.clear();
  const INDEX ctPendingBefore = cfgGetPendingCount();
  {
    CScopedHook shExecute(cfg_pfExecuteConsoleCommand, &RunOrRegister);
    cf_tt.WriteFile("n.cfg",
                    "[Global]\nregister;\n[Global]\nsecond;\n[" + cft_strNested + "]\nnested;\n[Global]\nlast;\n");
    cfgExecuteConfigFile("n.cfg");
  }
  std::vector<std::string> astrSorted = cft_astrRun;
  std::sort(astrSorted.begin(), astrSorted.end());
  EXPECT_EQ(astrSorted, (std::vector<std::string>{"{\n\nlast;\n}\n", "{\n\nnested;\n}\n", "{\n\nregister;\n}\n",
                                                  "{\n\nsecond;\n}\n"}));
  EXPECT_EQ(cfgGetPendingCount(), ctPendingBefore);
}
