// Escape pressed as the sample installation ends: once the record is
// written the installation stays, and the last page says so.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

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
