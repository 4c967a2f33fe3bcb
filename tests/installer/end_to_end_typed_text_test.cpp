// Characters typed into the folder box are kept, every one, also those the
// skin's font has no picture of: the folder named is the folder used.

#include <filesystem>
#include <string>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
// The English installation with the folder given on the folder page as
// text events, as a keyboard of another script or an input method sends it.
std::string TypedInto(const std::string &strText) {
  const std::string strAll = E2EEnglishInstall();
  return E2EEnglishInstallUpTo("DlgFolder") + "click 200 170\nkey Ctrl+A\ntype @ROOT@\n" + strText + "key Alt+N\n" +
         strAll.substr(strAll.find("page DlgTasks"));
}
}  // namespace

class InstallerTypedText : public InstallerEndToEndFixture {};

// Letters of a script the font lacks, one event each or all at once, go into
// the folder beside the ones it has, also those beyond U+FFFF.
TEST_F(InstallerTypedText, EveryTypedCharacterIsKept) {
  const struct {
    const char *strEvents;
    const char *strFolder;
  } acase[] = {
      {"text 日\ntext 本\ntext ü\ntext /\n", "日本ü/"},
      {"text Ωμέγα 日本ü/\n", "Ωμέγα 日本ü/"},
      // Characters beyond U+FFFF, each two units in the box.
      {"text Spiele 🎮/\n", "Spiele 🎮/"},
      {"text a😀b/\n", "a😀b/"},
      {"text \xF0\xA0\x80\x80/\n", "\xF0\xA0\x80\x80/"},
  };
  for (const auto &c : acase) {
    const DrivenRun dr = Drive(Package(), {}, TypedInto(c.strEvents));
    ASSERT_EQ(dr.dr_iExitCode, 0) << c.strFolder;
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
    EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES) << c.strFolder;
    const std::string strDst = e2e_tt.Path(c.strFolder);
    EXPECT_EQ(RegistryValue("InstallPath"), strDst);
    EXPECT_TRUE(fs::exists(strDst + "Content/Data_001.bin")) << c.strFolder;
  }
}
