// The driver's wait for a file that another process makes or a kill ends:
// a message box that shows instead means the run went another way, and the
// wait gives up rather than last as long as the test.

#include <algorithm>
#include <filesystem>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

class InstallerDriverWaits : public InstallerEndToEndFixture {};

// The key that answers a box brings the same box up again at once, before
// the wait's first look: it still counts as shown meanwhile.
TEST_F(InstallerDriverWaits, AFileWaitGivesUpWhenTheKeyBeforeItBringsABoxAgain) {
  // A folder where a payload file goes: every Retry ends at the box again.
  fs::create_directories(Destination() + "Content/Levels.gro/in the way");
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  Started st = Start(Package(), {}, strScript + "box An error occurred\nkey Enter\nfile @ROOT@never\n");
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 3) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
  const std::vector<std::string> &astrOther = dr.dr_aProcesses[0].dp_astrOther;
  const std::string strGaveUp = "gave up: file " + e2e_tt.Path("never") + " (a box showed)";
  EXPECT_NE(std::find(astrOther.begin(), astrOther.end(), strGaveUp), astrOther.end()) << RunLog(st);
}
