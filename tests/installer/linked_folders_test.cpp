// Installation, desktop and launcher folders that are symbolic links: undo
// reaches the files behind them, on a rollback and on an uninstallation,
// while a link inside them that leads elsewhere stays out of reach; and an
// uninstallation that had to leave a path alone does not end as a success.

#include "core/meta/files/object_files.h"
#include "installer/dialogs/installing_page.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/installer/install_actions_fixture.h"
#include "tests/installer/installer_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Makes the folder strTarget of the tree and the link strLink to it.
void LinkFolder(const CTempTree &tt, const std::string &strLink, const std::string &strTarget) {
  tt.MakeFolder(strTarget);
  fs::create_directory_symlink(tt.Path(strTarget), tt.Path(strLink));
}

class InstallLinkedFolders : public InstallActionsFixture {};

// An installing page over a linked destination and desktop.
class InstallLinkedFoldersPage : public InstallerFixture {
protected:
  std::string V(const std::string &strRelative) const { return "$" + if_tt.Path(strRelative); }
  void SetUp(void) override {
    InstallerFixture::SetUp();
    LinkFolder(if_tt, "Game", "Disk/Game");
    LinkFolder(if_tt, "Desktop", "Disk/Desktop");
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
  // Runs the page with a new record (installing) or the destination's record
  // (uninstalling).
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
  // Answers the first message box, whatever progress idles come before it.
  void AnswerFirstBox(INDEX iButton) {
    for (INDEX i = 0; i < 400; i++) {
      Step([this, iButton] {
        if (!ilp_bAnswered) ilp_bAnswered = AnswerBoxNow(iButton);
      });
    }
  }
  BOOL ilp_bAnswered = FALSE;
  CInstallationData &Record(void) { return *if_pins->ins_pidData; }
};

class InstallLinkedFoldersEndToEnd : public InstallerEndToEndFixture {};
}  // namespace

// The destination, the desktop and the launcher folder are links to folders
// elsewhere: every placed file behind them is taken back, with the folders
// the installation made; a link inside the destination that leads out of it
// is still refused, and the refusal is thrown, not passed over.
TEST_F(InstallLinkedFolders, UndoReachesBehindLinkedRoots) {
  LinkFolder(iaf_tree, "Game", "Disk/Game");
  LinkFolder(iaf_tree, "Desktop", "Disk/Desktop");
  LinkFolder(iaf_tree, "Launchers", "Disk/Launchers");
  iaf_pins->SetSetting("StartPrograms", V("Launchers/").c_str());
  fs::create_directory_symlink(iaf_tree.Path("Outside"), iaf_tree.Path("Disk/Game/escape"));
  iaf_tree.WriteFile("Outside/victim.txt", "mine");

  // The installation's file in the destination, and its shortcuts.
  const char *const astrPlaced[] = {"Game/Bin/Game.exe", "Desktop/Game.desktop", "Launchers/Game/Game.desktop"};
  std::vector<CInstallAction *> apia;
  for (const char *strPlaced : astrPlaced) {
    CInstallActionCreateDirectory *piaFolder = nullptr;
    if (apia.empty()) {
      auto *pia = New<CInstallActionCopyFile>();
      pia->Set(V("src/x").c_str(), V(strPlaced).c_str(), -1);
      piaFolder = &pia->ia_iaCreateDir;
      apia.push_back(pia);
    } else {
      auto *pia = NewPlacedShortcut(*iaf_pins, INDEX(apia.size()), V(strPlaced));
      pia->ia_iaCreateDir.ia_strPathFound.Clear();
      piaFolder = &pia->ia_iaCreateDir;
      apia.push_back(pia);
    }
    piaFolder->Do();
    iaf_tree.WriteFile(strPlaced, "placed");
    if (auto *piaCopy = dynamic_cast<CInstallActionCopyFile *>(apia.back())) StampAsPlaced(*piaCopy);
    EXPECT_TRUE(insMayUndoPath(V(strPlaced).c_str())) << strPlaced;
  }
  for (CInstallAction *pia : apia) {
    EXPECT_NO_THROW(pia->Undo()) << pia->GetDescription().Text();
    memDeleteObject(pia);
  }
  EXPECT_EQ(CSampleRunner::FilesUnder(iaf_tree.Path("Disk")), std::vector<std::string>());
  EXPECT_FALSE(iaf_tree.Exists("Disk/Game/Bin"));
  EXPECT_FALSE(iaf_tree.Exists("Disk/Launchers/Game"));
  EXPECT_TRUE(iaf_tree.Exists("Game"));

  EXPECT_FALSE(insMayUndoPath(V("Game/escape/victim.txt").c_str()));
  CInstallActionCopyFile ia;
  ia.Set(V("src/x").c_str(), V("Game/escape/victim.txt").c_str(), -1);
  ia.ia_iPlaced = 1;
  EXPECT_THROW(ia.Undo(), CUndoRefusedException);
  EXPECT_EQ(iaf_tree.ReadFile("Outside/victim.txt"), "mine");
}

// Abort after a failure rolls back the log and the files copied behind the
// linked destination.
TEST_F(InstallLinkedFoldersPage, RollbackReachesBehindLinks) {
  if_tt.WriteFile("src/a.txt", "a");
  if_tt.WriteFile("src/Data/b.txt", "b");
  if_tt.WriteFile("MediaList.lst", "a.txt\nData/b.txt\nmissing.txt\n");
  AnswerFirstBox(2);
  CInsDlgInstalling *pdlg = RunPage("Install");
  EXPECT_TRUE(ilp_bAnswered);
  EXPECT_EQ(pdlg->dlg_iResult, IDR_ERROR);
  EXPECT_EQ(Record().id_istStatus, IST_ERROR);
  EXPECT_EQ(CSampleRunner::FilesUnder(if_tt.Path("Disk")), std::vector<std::string>());
  EXPECT_FALSE(if_tt.Exists("Disk/Game/Data"));
}

// An uninstallation through the linked destination removes what the record
// lists and ends uninstalled; one that had to leave a path outside alone
// still goes on to its next page, but its record says it did not finish.
TEST_F(InstallLinkedFoldersPage, AnUninstallThatRefusesAPathIsNoSuccess) {
  const struct {
    std::vector<std::string> astrRecorded;
    InstallationStatus istStatus;
  } acase[] = {
      {{"Game/inside.txt", "Desktop/Game.desktop"}, IST_UNINSTALLED},
      {{"Game/inside.txt", "Outside/victim.txt"}, IST_ERROR},
  };
  for (const auto &c : acase) {
    CInstallationData *pid = new (mdGetType<CInstallationData>()) CInstallationData;
    for (const std::string &strPath : c.astrRecorded) {
      if_tt.WriteFile(strPath, "placed");
      // What the installation placed on the desktop is its shortcut.
      if (strPath.rfind("Desktop/", 0) == 0) {
        pid->id_ciaInstalledActions.Add(NewPlacedShortcut(*if_pins, 0, V(strPath)));
        continue;
      }
      auto *pia = new (mdGetType<CInstallActionCopyFile>()) CInstallActionCopyFile;
      pia->Set(V("src/x").c_str(), V(strPath).c_str(), -1);
      pia->ia_iaCreateDir.ia_strPathFound = pia->ia_iaCreateDir.ia_strPath;
      StampAsPlaced(*pia);
      pid->id_ciaInstalledActions.Add(pia);
    }
    mdSaveObjectToFile((V("Game/") + "Installation.dat").c_str(), CMetaPointer(mdGetType<CInstallationData>(), pid));
    memDeleteObject(pid);
    CInsDlgInstalling *pdlg = RunPage("Uninstall");
    EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
    EXPECT_EQ(Record().id_istStatus, c.istStatus) << c.astrRecorded.back();
    EXPECT_FALSE(if_tt.Exists("Disk/Game/inside.txt"));
    EXPECT_FALSE(if_tt.Exists("Disk/Desktop/Game.desktop"));
  }
  EXPECT_EQ(if_tt.ReadFile("Outside/victim.txt"), "placed");
}

// The sample installed into a linked program folder, with a linked desktop
// and launcher folder, and uninstalled: nothing of it is left behind the
// links, and the links stay.
TEST_F(InstallLinkedFoldersEndToEnd, InstallAndUninstallThroughLinks) {
  LinkFolder(e2e_tt, "programs/QuorvelSample", "disk/QuorvelSample");
  fs::remove(e2e_tt.Path("home/Desktop"));
  LinkFolder(e2e_tt, "home/Desktop", "disk/Desktop");
  fs::remove(e2e_tt.Path("home/.local/share/applications"));
  LinkFolder(e2e_tt, "home/.local/share/applications", "disk/applications");

  const DrivenRun dr = Drive(Package(), {}, E2EEnglishInstall());
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_TRUE(fs::exists(e2e_tt.Path("disk/QuorvelSample/Bin/Uninstall.exe")));
  ASSERT_TRUE(fs::exists(e2e_tt.Path("disk/Desktop/Quorvel Sample.desktop")));
  ASSERT_TRUE(fs::exists(e2e_tt.Path("disk/applications/Quorvel Sample.desktop")));

  const DrivenRun drUninstall = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0);
  ASSERT_EQ(drUninstall.dr_aProcesses.size(), 2u);
  EXPECT_EQ(drUninstall.dr_aProcesses[1].PageNames(),
            (std::vector<std::string>{"DlgUninstall", "DlgUninstalling", "DlgUninstallDone"}));
  EXPECT_EQ(FilesUnder(e2e_tt.Path("disk")), std::vector<std::string>());
  EXPECT_EQ(RegistryValue("InstallPath"), "(none)");
  EXPECT_TRUE(fs::is_symlink(e2e_tt.Path("programs/QuorvelSample")));
  EXPECT_TRUE(fs::is_symlink(e2e_tt.Path("home/Desktop")));
}
