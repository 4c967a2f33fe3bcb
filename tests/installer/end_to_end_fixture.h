#pragma once
// The sample installer, run whole as a user runs it: the packed SetupDriven
// copied as "Setup" into a tree of the test's own, started as a process on
// the offscreen driver with its own HOME, TEMP, registry store and program
// folder, a stand-in "xdg-open" first in PATH that notes what it was asked
// to open, and a driver script. A run ends when every process it started
// (the restarted copy of an uninstaller included) has ended.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_tree.h"

// What the driver reported for one process.
struct DrivenProcess {
  std::string dp_strName;
  int dp_iExitCode = -1;
  std::vector<std::pair<std::string, std::string>> dp_aPages;  // name, title
  std::vector<std::string> dp_astrBoxes;
  std::vector<std::string> dp_astrOther;  // "gave up: ...", "left at: ..."

  std::vector<std::string> PageNames(void) const;
};

struct DrivenRun {
  int dr_iExitCode = -1;  // of the process the test started
  std::vector<DrivenProcess> dr_aProcesses;
};

class InstallerEndToEndFixture : public ::testing::Test {
public:
  void SetUp(void) override;
  void TearDown(void) override;

  // Runs the executable with the arguments and the script; "@ROOT@" in the
  // script stands for the tree's folder (ending "/").
  DrivenRun Run(const std::string &strExecutable, const std::vector<std::string> &astrArgs,
                const std::string &strScript, const std::string &strPictures = "");
  // Setup, as the package was copied into the tree.
  std::string Setup(void) const { return e2e_tt.Path("pkg/Setup"); }
  // The default destination, native, ending "/".
  std::string Destination(void) const { return e2e_tt.Path("programs/QuorvelSample/"); }
  // A file of the user's home folder.
  std::string Home(const std::string &strRelative) const { return e2e_tt.Path("home/" + strRelative); }
  // The registry value under the sample's key; "(none)" when there is none.
  std::string RegistryValue(const std::string &strName) const;
  // What the stand-in "xdg-open" was given, one entry a call, sorted: the
  // opener runs detached, so the calls may note themselves in any order.
  std::vector<std::string> OpenedDocuments(void) const;
  // Every file under a folder, as paths relative to it, sorted.
  static std::vector<std::string> FilesUnder(const std::string &strFolder);
  // Every path under the tree's folder whose name holds the text.
  std::vector<std::string> FindInTree(const std::string &strPart) const;

  CTempTree e2e_tt;
  int e2e_ctRuns = 0;
  std::string e2e_strOldRegistry;
  bool e2e_bHadRegistry = false;
};

// The scripts of the usual ways through the wizard.
extern const char *const E2E_ENGLISH_INSTALL;
extern const char *const E2E_UNINSTALL;
