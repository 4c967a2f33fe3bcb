// The installing page on the offscreen window: it installs the action list
// the settings make, answers failures with Retry, Ignore and Abort, rolls
// back, and uninstalls from the record an installation wrote.

#include "core/files/archive_table.h"
#include "core/files/zip_archives.h"
#include "core/meta/files/object_files.h"
#include "core/paths/paths.h"
#include "core/system/registry.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "installer/actions/copy_file_action.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "installer/dialogs/installing_page.h"
#include "os/os_file.h"
#include "tests/core/files/files_test_util.h"
#include "tests/installer/installer_test_util.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/zip_writer.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr const char *strRegKey = "HKEY_CURRENT_USER\\Software\\Game\\Path";

class InstallingPage : public InstallerFixture {
protected:
  std::string V(const std::string &strRelative) const { return "$" + if_tt.Path(strRelative); }

  void SetUp(void) override {
    InstallerFixture::SetUp();
    if_pins->SetSetting("SourceFolder", V("src/").c_str());
    if_pins->SetSetting("DestinationFolder", V("Game/").c_str());
    if_pins->SetSetting("Desktop", V("Desktop/").c_str());
    if_pins->SetSetting("DontCreateUninstaller", "1");
    if_pins->SetSetting("Install.Class", "CInsDlgInstalling");
    if_pins->SetSetting("Install.NextAsInstall", "Done");
    if_pins->SetSetting("Uninstall.Class", "CInsDlgInstalling");
    if_pins->SetSetting("Uninstall.Uninstalling", "1");
    if_pins->SetSetting("Uninstall.Next", "Bye");
  }
  void TearDown(void) override {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
    InstallerFixture::TearDown();
  }

  // Answers the message boxes in turn as they appear, whatever progress
  // idles come between.
  // pfBefore runs before the first answer.
  void AnswerBoxes(std::vector<INDEX> aiButtons, std::function<void()> pfBefore = nullptr) {
    ip_aiAnswers = aiButtons;
    for (INDEX i = 0; i < 400; i++) {
      Step([this, pfBefore] {
        if (ip_iAnswered == 0 && pfBefore != nullptr && ip_iBoxesSeen < if_asbBoxes.size()) pfBefore();
        ip_iBoxesSeen = if_asbBoxes.size();
        if (ip_iAnswered < ip_aiAnswers.size() && AnswerBoxNow(ip_aiAnswers[ip_iAnswered])) ip_iAnswered++;
      });
    }
  }
  size_t ip_iBoxesSeen = 0;
  std::vector<INDEX> ip_aiAnswers;
  size_t ip_iAnswered = 0;

  void MediaList(const std::string &strList) { if_tt.WriteFile("MediaList.lst", strList); }
  // Runs the page named strPage with a new record (installing) or the
  // record of the destination (uninstalling).
  CInsDlgInstalling *RunPage(const char *strPage) {
    if (!if_bWindow) StartWindow();
    if (std::string(strPage) == "Uninstall") {
      if_pins->LoadInstallationData((V("Game/") + "Installation.dat").c_str());
    } else {
      if (if_pins->ins_pidData != nullptr) memDeleteObject(if_pins->ins_pidData);
      if_pins->ins_pidData = new (mdGetType<CInstallationData>()) CInstallationData;
    }
    if_pins->CreateDialog(strPage);
    auto *pdlg = static_cast<CInsDlgInstalling *>(if_pins->GetDialog());
    pdlg->Run();
    return pdlg;
  }
  CInstallationData &Record(void) { return *if_pins->ins_pidData; }
  std::string Value(void) {
    CString str;
    return sysRegReadString(strRegKey, str) ? str.Text() : "<none>";
  }
  INDEX Count(const std::string &strText, const std::string &strFind) {
    INDEX ct = 0;
    for (size_t i = strText.find(strFind); i != std::string::npos; i = strText.find(strFind, i + 1)) ct++;
    return ct;
  }
};
}  // namespace

// An installation over an existing file keeps the original, records every
// action, and uninstalling brings back exactly what was there.
TEST_F(InstallingPage, InstallThenUninstallRestoresTheGame) {
  if_tt.WriteFile("src/Data/big.bin", std::string(70000, 'n'));
  if_tt.WriteFile("src/Bin/new.txt", "new file");
  if_tt.WriteFile("Game/Data/big.bin", "the game's own file");
  MediaList("Data/big.bin\nBin/new.txt\n");
  if_pins->SetSetting("DontCreateUninstaller", "0");
  if_pins->SetSetting("Shortcut00.LinkFile", V("Desktop/Site.url").c_str());
  if_pins->SetSetting("Shortcut00.TargetFile", "https://example.org/");
  if_pins->SetSetting("Shortcut01.LinkFile", V("Desktop/Game.desktop").c_str());
  if_pins->SetSetting("Shortcut01.TargetFile", V("Game/Bin/new.txt").c_str());
  if_pins->SetSetting("RegKey00.Name", strRegKey);
  if_pins->SetSetting("RegKey00.Value", "patched");
  ASSERT_TRUE(sysRegWriteString(strRegKey, "original"));

  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_EQ(std::string(pdlg->dlg_strTarget.Text()), "Done");
  EXPECT_EQ(Record().id_istStatus, IST_INSTALLED);
  EXPECT_EQ(Record().id_ciaPendingActions.Count(), 0);
  EXPECT_EQ(if_tt.ReadFile("Game/Data/big.bin"), std::string(70000, 'n'));
  EXPECT_EQ(if_tt.ReadFile("Game/Data/big.bin.quorvel-backup"), "the game's own file");
  // An internet shortcut is written as the desktop entry a desktop here opens.
  EXPECT_FALSE(if_tt.Exists("Desktop/Site.url"));
  EXPECT_EQ(if_tt.ReadFile("Desktop/Site.desktop"),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Site\nURL=https://example.org/\n");
  EXPECT_NE(if_tt.ReadFile("Desktop/Game.desktop").find("Type=Link\n"), std::string::npos);
  EXPECT_EQ(Value(), "patched");
  struct stat st;
  ASSERT_EQ(stat(if_tt.Path("Game/Bin/Uninstall.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The record: written while running, so in progress, every action in it.
  CInstallationData *pidStored = insReadRecordFile((V("Game/") + "Installation.dat").c_str());
  EXPECT_EQ(pidStored->id_istStatus, IST_INPROGRESS);
  EXPECT_EQ(pidStored->id_ciaInstalledActions.Count(), Record().id_ciaInstalledActions.Count());
  EXPECT_EQ(pidStored->id_ciaPendingActions.Count(), 0);
  memDeleteObject(pidStored);

  // Installed again over itself, the first original stays the one kept.
  pdlg = RunPage("Install");
  EXPECT_EQ(Record().id_istStatus, IST_INSTALLED);

  pdlg = RunPage("Uninstall");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_EQ(std::string(pdlg->dlg_strTarget.Text()), "Bye");
  EXPECT_EQ(Record().id_istStatus, IST_UNINSTALLED);
  EXPECT_EQ(Record().id_ciaInstalledActions.Count(), 0);
  EXPECT_EQ(if_tt.ReadFile("Game/Data/big.bin"), "the game's own file");
  EXPECT_FALSE(if_tt.Exists("Game/Data/big.bin.quorvel-backup"));
  EXPECT_FALSE(if_tt.Exists("Game/Bin")) << ConsoleHistoryText(60);
  EXPECT_FALSE(if_tt.Exists("Game/Installation.dat"));
  EXPECT_FALSE(if_tt.Exists("Game/Installation.log"));
  EXPECT_FALSE(if_tt.Exists("Desktop/Site.desktop"));
  EXPECT_FALSE(if_tt.Exists("Desktop/Game.desktop"));
  EXPECT_EQ(Value(), "original");
}

// The bar follows a copy block by block: the last report of a 70,000-byte
// file is 65536/70000 of its length, behind the log action's, shown as the
// next whole percentage.
TEST_F(InstallingPage, CopyReportsEachBlock) {
  if_tt.WriteFile("src/Data/big.bin", std::string(70000, 'n'));
  MediaList("Data/big.bin\n");
  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_EQ(Record().id_istStatus, IST_INSTALLED);
  const FLOAT fTotal = Record().id_fTotalActionsLength;
  const FLOAT fBefore = Record().id_ciaInstalledActions[0]->ia_fApproximatedLength;
  EXPECT_NEAR(pdlg->dlg_fLastProgress, (65536.0f / 70000.0f + fBefore) / fTotal, 1e-6f);
  EXPECT_EQ(std::string(pdlg->dlg_ppcProgress.Get()->GetCaption().Text()), "94%");
}

// Abort after three actions undoes all four, last first, and leaves them
// pending; the failing source (one the 32-bit streams refuse) left no file.
// Retry asks again; the done length counts nothing twice.
TEST_F(InstallingPage, AbortUndoesEverythingLastFirst) {
  if_tt.WriteFile("src/a.txt", "a");
  if_tt.WriteFile("src/b.txt", "b");
  if_tt.WriteFile("src/huge.bin", "");
  std::filesystem::resize_file(if_tt.Path("src/huge.bin"), 0x80000000ull);
  MediaList("a.txt\nb.txt\nhuge.bin\n");
  AnswerBoxes({0, 2});
  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_ERROR);
  EXPECT_EQ(Record().id_istStatus, IST_ERROR);
  ASSERT_EQ(if_asbBoxes.size(), 2u);
  EXPECT_NE(if_asbBoxes[1].sb_strText.find("An error occurred while installing:"), std::string::npos);
  EXPECT_NE(if_asbBoxes[1].sb_strText.find("huge.bin"), std::string::npos);
  EXPECT_EQ(if_asbBoxes[1].sb_astrButtons, (std::vector<std::string>{"&Retry", "&Ignore", "&Abort"}));
  EXPECT_EQ(Record().id_ciaInstalledActions.Count(), 0);
  ASSERT_EQ(Record().id_ciaPendingActions.Count(), 4);
  // Undone last first: they went back to the pending list in that order.
  auto Dst = [&](INDEX i) {
    auto *pia = dynamic_cast<CInstallActionCopyFile *>(Record().id_ciaPendingActions[i]);
    return pia != nullptr ? strGetFileName(pia->ia_strDstFile) + strGetFileExt(pia->ia_strDstFile) : CString("log");
  };
  EXPECT_STREQ(Dst(0).Text(), "huge.bin");
  EXPECT_STREQ(Dst(1).Text(), "b.txt");
  EXPECT_STREQ(Dst(2).Text(), "a.txt");
  EXPECT_STREQ(Dst(3).Text(), "log");
  EXPECT_FALSE(if_tt.Exists("Game"));
}

// A confirmed cancel while a copy runs stops it; the copy is undone once,
// with the rest, and the file it would have replaced stays as it was.
TEST_F(InstallingPage, CancelDuringACopyUndoesItOnce) {
  if_tt.WriteFile("src/big.bin", std::string(400000, 'n'));
  if_tt.WriteFile("Game/big.bin", "original");
  MediaList("big.bin\n");
  if_pins->SetSetting("Install.DontConfirmCancel", "1");
  // The cancel comes while the copy works, a few idles in.
  Step([] {});
  Step([] {});
  Step([this] { guiExecuteControl(static_cast<CInsDlgWizard *>(if_pins->GetDialog())->dlg_pbtnCancel.Get()); });
  const INDEX ctLinesBefore = INDEX(ConsoleHistoryText(100000).size());
  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_ERROR);
  EXPECT_EQ(Record().id_istStatus, IST_ERROR);
  EXPECT_EQ(if_tt.ReadFile("Game/big.bin"), "original");
  EXPECT_FALSE(if_tt.Exists(PartName("Game/big.bin")));
  EXPECT_FALSE(if_tt.Exists("Game/big.bin.quorvel-backup"));
  const std::string strLog = ConsoleHistoryText(100000).substr(size_t(ctLinesBefore) > 0 ? 0 : 0);
  EXPECT_EQ(Count(strLog.substr(strLog.rfind("Copying file")), "Deleting file"), 1);
  (void)ctLinesBefore;
}

// A disk prompt cancelled and the cancel then declined: the file is missing,
// which is an error the user decides about, not a file counted as installed.
TEST_F(InstallingPage, DeclinedDiskCancelShowsTheErrorBox) {
  MediaList("<1>Bin/Game.exe\nlast.txt\n");
  if_tt.WriteFile("src/last.txt", "l");
  // The disk prompt: Cancel; are you sure: No; the error: Ignore.
  AnswerBoxes({1, 1, 1});
  CInsDlgInstalling *pdlg = RunPage("Install");
  ASSERT_EQ(if_asbBoxes.size(), 3u);
  EXPECT_EQ(if_asbBoxes[0].sb_strText.find("Please insert disk 1"), 0u);
  EXPECT_NE(if_asbBoxes[2].sb_strText.find("The file to install is missing."), std::string::npos);
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_FALSE(if_tt.Exists("Game/Bin/Game.exe"));
  EXPECT_EQ(if_tt.ReadFile("Game/last.txt"), "l");
}

// Pretend mode shows every step and touches nothing; an uninstallation in
// pretend mode moves every action back without touching the disk.
TEST_F(InstallingPage, PretendModeTouchesNothing) {
  if_tt.WriteFile("src/a.txt", "a");
  MediaList("a.txt\n");
  if_pins->SetSetting("PretendMode", "1");
  if_pins->SetSetting("Install.NextAsFinish", "1");
  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_FINISH);
  EXPECT_EQ(Record().id_istStatus, IST_INSTALLED);
  EXPECT_EQ(Record().id_ciaInstalledActions.Count(), 2);
  EXPECT_FALSE(if_tt.Exists("Game"));
  EXPECT_EQ(pdlg->dlg_fLastProgress, -1.0f);
}

// An uninstallation undoes what lies inside the installation, logs what it
// cannot undo (a file gone already, a path outside), and goes on to its next
// page; the path it had to leave alone keeps it from counting as complete.
TEST_F(InstallingPage, UninstallGoesOnPastFailuresAndOutsidePaths) {
  if_tt.WriteFile("Game/inside.txt", "placed");
  if_tt.WriteFile("Outside/victim.txt", "mine");
  CInstallationData *pid = new (mdGetType<CInstallationData>()) CInstallationData;
  for (const char *strPath : {"Game/inside.txt", "Outside/victim.txt", "Game/gone.txt"}) {
    auto *pia = new (mdGetType<CInstallActionCopyFile>()) CInstallActionCopyFile;
    pia->Set(V("src/x").c_str(), V(strPath).c_str(), -1);
    pia->ia_iaCreateDir.ia_strPathFound = pia->ia_iaCreateDir.ia_strPath;
    StampAsPlaced(*pia);
    pid->id_ciaInstalledActions.Add(pia);
  }
  mdSaveObjectToFile((V("Game/") + "Installation.dat").c_str(), CMetaPointer(mdGetType<CInstallationData>(), pid));
  memDeleteObject(pid);
  // Not the folder the installation went to: only the record's folder counts.
  if_pins->SetSetting("DestinationFolder", "");
  CInsDlgInstalling *pdlg = RunPage("Uninstall");
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_EQ(Record().id_istStatus, IST_ERROR);
  EXPECT_EQ(Record().id_ciaPendingActions.Count(), 3);
  EXPECT_FALSE(if_tt.Exists("Game/inside.txt"));
  EXPECT_EQ(if_tt.ReadFile("Outside/victim.txt"), "mine");
  const std::string strLog = ConsoleHistoryText(200);
  EXPECT_NE(strLog.find("Not undoing"), std::string::npos);
  EXPECT_NE(strLog.find("gone.txt"), std::string::npos);
}

// Payload from the installer's archive: a program keeps its execute bits, a
// file that failed and was retried is installed, and a copy whose checksum
// fails leaves no file; Abort leaves the original as it was.
TEST_F(InstallingPage, ArchivePayloadRetryAndBadChecksum) {
  CZipWriter zw;
  zw.AddFile("Data/run.sh", "#!/bin/sh\n");
  zw.AddFile("Data/bad.bin", std::string(70000, 'b'));
  std::string strZip = zw.Finish();
  const std::vector<size_t> &aDir = zw.GetLayout().zwl_aDirHeaders;
  zwPut16(strZip, aDir[0] + 4, 0x031E);
  zwPut32(strZip, aDir[0] + 38, 0100755u << 16);
  zwPut32(strZip, aDir[1] + 16, 0x12345678u);
  if_tt.WriteFile("Bin/Setup", zwNoise(100, 3) + strZip);
  filMountArchivesFor(if_tt.Path("Bin/Setup").c_str(), TRUE, FALSE);
  if_pins->SetSetting("SFXInstaller", "1");

  MediaList("Data/run.sh\nData/late.txt\n");
  AnswerBoxes({0}, [this] { if_tt.WriteFile("Data/late.txt", "late"); });
  RunPage("Install");
  EXPECT_EQ(Record().id_istStatus, IST_INSTALLED);
  ASSERT_EQ(if_asbBoxes.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat(if_tt.Path("Game/Data/run.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0111u);
  EXPECT_EQ(if_tt.ReadFile("Game/Data/late.txt"), "late");

  if_tt.WriteFile("Game/Data/bad.bin", "original");
  MediaList("Data/bad.bin\n");
  if_asbBoxes.clear();
  ip_iAnswered = 0;
  ip_iBoxesSeen = 0;
  AnswerBoxes({2});
  RunPage("Install");
  EXPECT_EQ(Record().id_istStatus, IST_ERROR);
  ASSERT_EQ(if_asbBoxes.size(), 1u);
  EXPECT_NE(if_asbBoxes[0].sb_strText.find("The setup file is damaged: Data/bad.bin cannot be read from it."),
            std::string::npos)
      << if_asbBoxes[0].sb_strText;
  EXPECT_EQ(if_tt.ReadFile("Game/Data/bad.bin"), "original");
  EXPECT_FALSE(if_tt.Exists(PartName("Game/Data/bad.bin")));
  EXPECT_FALSE(if_tt.Exists("Game/Data/bad.bin.quorvel-backup"));
}

// The copy's own writes and its close are checked: a full disk or a failed
// close is the file error box, and Abort leaves the original as it was.
TEST_F(InstallingPage, AFailedWriteOfTheCopyIsAFileError) {
  static INDEX s_iFailing;
  for (INDEX iPoint : {INDEX(OFF_WRITE), INDEX(OFF_CLOSE)}) {
    s_iFailing = iPoint;
    CScopedHook shFault(os_pfFileFault, [](INDEX i) { return i == s_iFailing ? SLONG(28) : SLONG(0); });
    if_tt.WriteFile("src/data.bin", std::string(70000, 'd'));
    if_tt.WriteFile("Game/data.bin", "original");
    MediaList("data.bin\n");
    if_asbBoxes.clear();
    ip_iAnswered = 0;
    ip_iBoxesSeen = 0;
    AnswerBoxes({2});
    RunPage("Install");
    EXPECT_EQ(Record().id_istStatus, IST_ERROR) << iPoint;
    ASSERT_EQ(if_asbBoxes.size(), 1u) << iPoint;
    // The box breaks long lines anywhere, so the checks hold no spaces.
    std::string strText = if_asbBoxes[0].sb_strText;
    std::erase(strText, '\n');
    EXPECT_NE(strText.find("28)"), std::string::npos) << strText;
    // The file the user knows, not the name the copy grows under.
    EXPECT_NE(strText.find("Game/data.bin)"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("quorvel-part"), std::string::npos) << strText;
    EXPECT_EQ(if_tt.ReadFile("Game/data.bin"), "original");
    EXPECT_FALSE(if_tt.Exists(PartName("Game/data.bin")));
    EXPECT_FALSE(if_tt.Exists("Game/data.bin.quorvel-backup"));
  }
}
