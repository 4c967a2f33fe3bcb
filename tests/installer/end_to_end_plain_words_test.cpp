// The sample installer's own words, word for word: spelled right, saying
// what is happening, naming a damaged setup as such, paths broken where a
// reader expects it, and every line of its output a line of its own.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
// The English installation up to the Ready page, the folder typed on the
// folder page (the default one when none is given).
std::string PlainToReady(const std::string &strFolder = "") {
  std::string str = E2EEnglishInstallUpTo("DlgFolder");
  if (!strFolder.empty()) str += "click 200 170\nkey Ctrl+A\ntype @ROOT@" + strFolder + "\n";
  return str +
         "key Alt+N\n"
         "page DlgTasks\n"
         "key Enter\n"
         "page DlgReady\n";
}

// Installs, meets one error box, aborts and leaves by the failure page.
const char *const PLAIN_ABORT_AT_BOX =
    "key Enter\n"
    "box An error\n"
    "fault none\n"
    "key Alt+A\n"
    "page DlgFailed\n"
    "key Enter\n";

// Whether every console line of the output starts on a line of its own.
bool PlainLinesEachStandAlone(const std::string &strLog, std::string &strBad) {
  for (const char *strPrefix : {"LOG:", "ERR:", "WRN:", "INF:"}) {
    for (size_t i = strLog.find(strPrefix); i != std::string::npos; i = strLog.find(strPrefix, i + 1)) {
      if (i > 0 && strLog[i - 1] != '\n') {
        strBad = strLog.substr(strLog.rfind('\n', i) + 1, 200);
        return false;
      }
    }
  }
  return true;
}
}  // namespace

class InstallerWords : public InstallerEndToEndFixture {};

// A refused write is asked about in words spelled right, and its error line
// on the output ends before the next line begins.
TEST_F(InstallerWords, AnErrorIsSpelledRightAndEndsItsLine) {
  // Once the run keeps its journal, which it needs before it writes.
  Started st = Start(Package(), {},
                     PlainToReady() + "fault-when-made write 28 @ROOT@programs/QuorvelSample/Installation.log\n" +
                         PLAIN_ABORT_AT_BOX);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  ASSERT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].dp_astrBoxes[0].rfind("An error occurred while installing: | Cannot write the file: ", 0),
            0u)
      << dr.dr_aProcesses[0].dp_astrBoxes[0];
  std::string strBad;
  EXPECT_TRUE(PlainLinesEachStandAlone(RunLog(st), strBad)) << strBad;
}

// A payload file that does not read back as it was stored means the setup
// file is damaged: the box says so and what mends it, not how the archive
// failed.
TEST_F(InstallerWords, ADamagedPayloadAsksForANewDownload) {
  ASSERT_TRUE(DamagePayloadEntry("Content/Data_001.bin"));
  Started st = Start(Package(), {}, PlainToReady() + PLAIN_ABORT_AT_BOX);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << RunLog(st);
  std::string strBox = dp.dp_astrBoxes[0];
  for (size_t i = strBox.find(" | "); i != std::string::npos; i = strBox.find(" | ", i)) strBox.replace(i, 3, " ");
  EXPECT_EQ(strBox,
            "An error occurred while installing: The setup file is damaged: Content/Data_001.bin cannot be read from "
            "it. Please download the setup again. Do you want to retry the action, ignore it, or abort the "
            "installation?");
  EXPECT_EQ(dp.TitleOf("DlgFailed"), "The setup did not complete");
  EXPECT_FALSE(fs::exists(Destination()));
}

// A path longer than a line of the box is broken after a folder separator,
// never inside a name.
TEST_F(InstallerWords, PathsBreakAtSeparators) {
  const std::string strFolder = "made/" + std::string(23, 'a') + "/" + std::string(23, 'b') + "/" +
                                std::string(23, 'c') + "/" + std::string(23, 'd') + "/";
  e2e_tt.WriteFile(strFolder + "a-file", "in the way");
  Started st = Start(Package(), {}, PlainToReady(strFolder + "a-file/QuorvelSample/") + PLAIN_ABORT_AT_BOX);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  ASSERT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 1u) << RunLog(st);
  std::string strBox = dr.dr_aProcesses[0].dp_astrBoxes[0];
  // The breaks after a separator go; what is left holds the path whole.
  for (size_t i = strBox.find("/ | "); i != std::string::npos; i = strBox.find("/ | ", i)) strBox.erase(i + 1, 3);
  EXPECT_NE(strBox.find("(" + e2e_tt.Path(strFolder + "a-file") + ")"), std::string::npos)
      << dr.dr_aProcesses[0].dp_astrBoxes[0];
}

// An uninstallation says that it removes the installation; rolling back is
// what an abandoned installation does.
TEST_F(InstallerWords, AnUninstallationSaysItRemoves) {
  const DrivenRun drInstall = Drive(Package(), {}, E2EEnglishInstall());
  ASSERT_EQ(drInstall.dr_iExitCode, 0);
  const DrivenRun dr = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u);
  const std::vector<std::string> astrTexts = dr.dr_aProcesses[1].TextsOf("DlgUninstalling");
  EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), "Removing the installation..."), 1) << astrTexts.size();
  EXPECT_EQ(std::count(astrTexts.begin(), astrTexts.end(), "Rolling back changes..."), 0);
}

// Without the desktop's opener the last page's documents cannot be opened:
// the boxes say so, and that is no malfunction of the setup.
TEST_F(InstallerWords, TheCannotBeOpenedBoxesAreNoMalfunction) {
  const std::string strBoxes = "box could not be opened\nkey Enter\nbox could not be opened\nkey Enter\n";
  Started st = Start(Package(), {}, E2EEnglishInstall() + strBoxes, "", {"PATH=" + e2e_tt.Path("no-opener")});
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 2u);
  EXPECT_EQ(RunLog(st).find("Code guard"), std::string::npos) << RunLog(st);
  EXPECT_EQ(FindInTree("CodeGuard"), std::vector<std::string>());
}

// The lines of the log and the console after the engine's start (which
// describes its own file system) that hold a path in the engine's form.
namespace {
std::string WordsEngineFormLines(const std::string &strLog) {
  std::istringstream iss(strLog);
  std::string strLine, strOut;
  while (std::getline(iss, strLine)) {
    const bool bEngineStart = strLine.find("Binary soft path: ") != std::string::npos ||
                              strLine.rfind(" files") == strLine.size() - 6;
    if (!bEngineStart && strLine.find("$/") != std::string::npos) strOut += strLine + "\n";
  }
  return strOut;
}
}  // namespace

// The log and the console name files as the pages do: an installation over
// a file of the user's and its uninstallation write no "$/" path.
TEST_F(InstallerWords, LogLinesShowNativePaths) {
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own");
  Started st = Start(Package(), {}, E2EEnglishInstall());
  ASSERT_EQ(Finish(st).dr_iExitCode, 0) << RunLog(st);
  const std::string strInstalled = RunLog(st) + e2e_tt.ReadFile("programs/QuorvelSample/Installation.log");
  EXPECT_NE(strInstalled.find("\"" + Destination() + "Content/Config.txt\""), std::string::npos) << strInstalled;
  EXPECT_EQ(WordsEngineFormLines(strInstalled), "");
  Started stUninstall = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  ASSERT_EQ(Finish(stUninstall).dr_iExitCode, 0) << RunLog(stUninstall);
  EXPECT_EQ(WordsEngineFormLines(RunLog(stUninstall)), "");
}
