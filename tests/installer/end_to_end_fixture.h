#pragma once
// The sample installer, run whole as a user runs it: the packed SetupDriven
// copied as "Setup" into a tree of the test's own, started as a process on
// the offscreen driver with its own HOME, TEMP, registry store and program
// folder, a stand-in "xdg-open" first in PATH that notes what it was asked
// to open, and a driver script. A run ends when every process it started
// (the restarted copy of an uninstaller included) has ended.

#include <gtest/gtest.h>

#include <cstdint>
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
  std::vector<std::pair<std::string, std::string>> dp_aTexts;  // page name, what a label of it says
  std::vector<std::string> dp_astrOther;                       // "gave up: ...", "left at: ..."

  std::vector<std::string> PageNames(void) const;
  // The title of the page, "(not shown)" when the process did not show it.
  std::string TitleOf(const std::string &strPage) const;
  // What the labels of the page said, in order.
  std::vector<std::string> TextsOf(const std::string &strPage) const;
};

struct DrivenRun {
  int dr_iExitCode = -1;  // of the process the test started
  std::vector<DrivenProcess> dr_aProcesses;
};

// The sample's package in a tree of its own, and its runs.
class CSampleRunner {
public:
  // Copies the package and makes the folders; the registry this process
  // reads becomes the tree's store until Restore.
  void Prepare(void);
  // Gives the process its registry back; after a failure, prints what the
  // runs logged.
  void Restore(bool bFailed);

  // Runs the executable with the arguments and the script; "@ROOT@" in the
  // script stands for the tree's folder (ending "/").
  DrivenRun Drive(const std::string &strExecutable, const std::vector<std::string> &astrArgs,
                  const std::string &strScript, const std::string &strPictures = "");

  // A run started and not yet waited for.
  struct Started {
    int st_pid = -1;
    int st_fdEnded = -1;  // reads as ended once every process of the run is gone
    std::string st_strRun;
  };
  // Drive in two halves, for runs beside each other. Environment changes
  // are "NAME=value" (set) or "NAME" (removed).
  Started Start(const std::string &strExecutable, const std::vector<std::string> &astrArgs,
                const std::string &strScript, const std::string &strPictures = "",
                const std::vector<std::string> &astrEnvChanges = {});
  DrivenRun Finish(Started &st);
  // Starts the run and kills it (SIGKILL) once its script, having played
  // the lines given, gets to its end; the id of the process killed, -1 when
  // the run ended before that (a failure is reported then).
  int StartAndKillAtScriptEnd(const std::string &strExecutable, const std::string &strScript,
                              const std::vector<std::string> &astrEnvChanges = {});
  // What a run wrote to its standard output and error.
  std::string RunLog(const Started &st) const { return e2e_tt.ReadFile("run-" + st.st_strRun + ".log"); }
  // The package, copied into the tree under the name Setup.
  std::string Package(void) const { return e2e_tt.Path("pkg/Setup"); }
  // Changes a byte in the middle of the payload entry's data in the
  // package, so that it no longer reads back as stored; false when the
  // package has no such entry.
  bool DamagePayloadEntry(const std::string &strName);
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

class InstallerEndToEndFixture : public ::testing::Test, public CSampleRunner {
public:
  void SetUp(void) override { Prepare(); }
  void TearDown(void) override { Restore(HasFailure()); }
  // The English installation with every default, which many scenarios start
  // from; it must end on its last page.
  void InstallInEnglish(void);
  // That installation into another program folder of the tree; what the
  // labels of its last page say, none when the run went another way.
  std::vector<std::string> InstallInEnglishInto(const std::string &strPrograms);
};

// A driver's picture of a page, as 0xAARRGGBB pixels; dark pixels are ink.
struct E2EPicture {
  int pic_iWidth = 0, pic_iHeight = 0;
  std::vector<uint32_t> pic_aulPixels;

  uint32_t At(int x, int y) const { return pic_aulPixels[size_t(y) * pic_iWidth + x]; }
  bool Ink(int x, int y) const;
  bool RowHasInk(int y, int x0, int x1) const;
  bool ColumnHasInk(int x, int y0, int y1) const;
  // Groups of rows with ink between x0 and x1, from y0 to y1: text lines.
  int TextLines(int x0, int y0, int x1, int y1) const;
};
// Empty when the file is no picture.
E2EPicture E2ELoadPicture(const std::string &strPath);

// The text without its spaces, its line ends and the line breaks (" | ")
// of labels and boxes, which may fall anywhere in a long path.
std::string E2ESqueezed(const std::string &str);

// The usual ways through the wizard: the English installation with every
// default (the demo plays the same script), and the uninstallation.
std::string E2EEnglishInstall(void);
// The German run's keys from the language page up to the Ready page, its
// defaults taken.
extern const char *const E2E_GERMAN_TO_READY;
// That installation with its script cut before the last page, and the
// lines given put there.
std::string E2EInstallUntilTheLastPage(const std::string &strInstead);
// That installation's script up to the page named, when it shows ("page
// DlgFolder" its last line).
std::string E2EEnglishInstallUpTo(const std::string &strPage);
extern const char *const E2E_UNINSTALL;
// The pages those ways pass, and the registry values an installation sets.
extern const std::vector<std::string> E2E_INSTALL_PAGES;
extern const std::vector<std::string> E2E_UNINSTALL_PAGES;
extern const std::vector<std::string> E2E_REGISTRY_VALUES;
