// Escape pressed as the sample installation ends: once the record is
// written the installation stays, and the last page says so.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
// What the log of every finished installation ends with.
const char *const LAST_LOG_WORDS = "Storing log file";
}  // namespace

class InstallerEscapeAtEnd : public InstallerEndToEndFixture {};

// Escape as soon as the record exists, whichever page gets it, does not
// cancel: the finish page is the last one shown, everything is installed,
// and nothing is reported as a malfunction.
TEST_F(InstallerEscapeAtEnd, AfterTheRecordTheInstallationStays) {
  std::string strScript = E2EEnglishInstall();
  strScript.erase(strScript.find("page DlgFinish"));
  strScript += "file @ROOT@programs/QuorvelSample/Installation.dat\nkey Escape\npage DlgFinish\nkey Enter\n";
  Started st = Start(Package(), {}, strScript);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  EXPECT_EQ(dp.PageNames(), E2E_INSTALL_PAGES) << RunLog(st);
  EXPECT_EQ(dp.TitleOf("DlgFinish"), "The Quorvel Sample is installed");
  EXPECT_TRUE(dp.dp_astrBoxes.empty());
  EXPECT_TRUE(fs::exists(Destination() + "Installation.dat"));
  EXPECT_TRUE(fs::exists(Destination() + "Content/Data_001.bin"));
  for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_NE(RegistryValue(str), "(none)") << str;
  EXPECT_EQ(FindInTree("CodeGuard"), std::vector<std::string>());
  EXPECT_EQ(RunLog(st).find("Code guard"), std::string::npos) << RunLog(st);
}

// Escape at each change the run makes from the record's first byte to its
// end (the sample's run makes five), pressed in the middle of that change: the last page shows and waits for the user, the read-me opens on
// Finish as without the key, the log is whole.
class InstallerEscapeAtEndEachChange : public InstallerEndToEndFixture, public ::testing::WithParamInterface<int> {};

TEST_P(InstallerEscapeAtEndEachChange, TheLastPageShows) {
  std::string strScript = E2EEnglishInstall();
  strScript.insert(strScript.find("page DlgReady\n") + std::string("page DlgReady\n").size(),
                   "key-at-change " + std::to_string(GetParam()) + " Escape /QuorvelSample/Installation.dat\n");
  Started st = Start(Package(), {}, strScript);
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  EXPECT_NE(std::find(dp.dp_astrOther.begin(), dp.dp_astrOther.end(), "keyed"), dp.dp_astrOther.end())
      << "the run made fewer changes after the record began";
  EXPECT_EQ(dp.PageNames(), E2E_INSTALL_PAGES) << RunLog(st);
  EXPECT_EQ(dp.TitleOf("DlgFinish"), "The Quorvel Sample is installed");
  EXPECT_TRUE(dp.dp_astrBoxes.empty());
  EXPECT_EQ(OpenedDocuments(),
            (std::vector<std::string>{Destination() + "Docs/ReadMe_ENU.txt", "https://quorvel.example/sample/"}));
  EXPECT_TRUE(fs::exists(Destination() + "Installation.dat"));
  EXPECT_FALSE(fs::exists(Destination() + "Installation.unfinished.dat"));
  const std::string strLog = e2e_tt.ReadFile("programs/QuorvelSample/Installation.log");
  EXPECT_NE(strLog.find("Storing installation data"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find(LAST_LOG_WORDS), std::string::npos) << strLog;
  EXPECT_EQ(RunLog(st).find("Code guard"), std::string::npos) << RunLog(st);
}

INSTANTIATE_TEST_SUITE_P(FromTheRecord, InstallerEscapeAtEndEachChange, ::testing::Range(0, 5));
