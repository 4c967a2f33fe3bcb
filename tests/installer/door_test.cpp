// The installer's way to the disk, tried as a second user in a shared folder
// and a damaged disk would try it, with the packaged Setup and its
// uninstaller: names planted where the installer writes (links, second names
// of another file, a user's file at a name the installer derives), a ".."
// after a link, and a file whose name differs only in case. What lies
// outside what the installation made stays byte for byte as it was.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "installer/actions/copy_file_action.h"
#include "installer/actions/directory_action.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "installer/actions/unfinished_installs.h"
#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
const char *const DOOR_VICTIM = "the first user's own words\n";

bool DoorHolds(const std::string &str, const std::string &strPart) { return str.find(strPart) != std::string::npos; }

// Every name under the folder that is not a folder (links as themselves),
// relative to it, sorted.
std::vector<std::string> DoorNamesUnder(const std::string &strFolder) {
  std::vector<std::string> astr;
  std::error_code ec;
  for (const fs::directory_entry &de : fs::recursive_directory_iterator(strFolder, ec)) {
    if (!de.is_directory(ec) || de.is_symlink(ec)) astr.push_back(de.path().lexically_relative(strFolder).string());
  }
  std::sort(astr.begin(), astr.end());
  return astr;
}

class InstallerDoor : public InstallerEndToEndFixture {
protected:
  void SetUp(void) override {
    InstallerEndToEndFixture::SetUp();
    // The list of unfinished installations that a journal written here is
    // named in: the tree's, which the runs read too.
    const char *strOld = std::getenv("XDG_STATE_HOME");
    id_bHadState = strOld != nullptr;
    if (strOld != nullptr) id_strOldState = strOld;
    setenv("XDG_STATE_HOME", e2e_tt.Path("test-state").c_str(), 1);
  }
  void TearDown(void) override {
    if (id_bHadState) {
      setenv("XDG_STATE_HOME", id_strOldState.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    InstallerEndToEndFixture::TearDown();
  }
  // The English installation with every default, which waits on its ready
  // page until the planting (given the installing process's id) is done.
  DrivenRun InstallPlanting(const std::function<void(int)> &fnPlant, std::string &strLog) {
    fs::create_directories(Destination());
    const std::string strScript =
        E2EEnglishInstallUpTo("DlgReady") + "file @ROOT@planted\nkey Enter\npage DlgFinish\nkey Enter\n";
    Started st = Start(Package(), {}, strScript);
    fnPlant(st.st_pid);
    e2e_tt.WriteFile("planted", "");
    const DrivenRun dr = Finish(st);
    strLog = RunLog(st);
    return dr;
  }
  DrivenRun Uninstall(std::string &strLog) {
    Started st = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
    const DrivenRun dr = Finish(st);
    strLog = RunLog(st);
    return dr;
  }
  // The run showed the pages of a whole installation, or uninstallation.
  static void ExpectWhole(const DrivenRun &dr, const std::vector<std::string> &astrPages, const std::string &strLog) {
    EXPECT_EQ(dr.dr_iExitCode, 0) << strLog;
    ASSERT_FALSE(dr.dr_aProcesses.empty()) << strLog;
    EXPECT_EQ(dr.dr_aProcesses.back().PageNames(), astrPages) << strLog;
  }
  // The first user's file outside the destination.
  std::string Victim(const std::string &strName) {
    e2e_tt.WriteFile("home/" + strName, DOOR_VICTIM);
    return Home(strName);
  }
  bool id_bHadState = false;
  std::string id_strOldState;
};
}  // namespace

// The shortcut's part file, planted as a symbolic link or as a second name of
// the first user's file: the installation writes its part under a free name
// of its own, the user's file keeps its bytes and its mode, and the planted
// name stays as it was, through the installation and the uninstallation.
TEST_F(InstallerDoor, APlantedPartFileIsNeverWrittenInto) {
  for (const bool bHard : {false, true}) {
    SCOPED_TRACE(bHard ? "hard link" : "symbolic link");
    const std::string strVictim = Victim(bHard ? "hard-rc" : "soft-rc");
    fs::permissions(strVictim, fs::perms(0600), fs::perm_options::replace);
    std::string strPlanted, strLog;
    const DrivenRun dr = InstallPlanting(
        [&](int pid) {
          strPlanted = Destination() + "Read me.desktop.quorvel-part-" + std::to_string(pid);
          if (bHard) {
            fs::create_hard_link(strVictim, strPlanted);
          } else {
            fs::create_symlink(strVictim, strPlanted);
          }
        },
        strLog);
    ExpectWhole(dr, E2E_INSTALL_PAGES, strLog);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Destination() + "Read me.desktop")));
    EXPECT_EQ(fs::hard_link_count(Destination() + "Read me.desktop"), 1u);
    EXPECT_EQ(ttReadWholeFile(strVictim), DOOR_VICTIM);
    EXPECT_EQ(fs::status(strVictim).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::is_symlink(strPlanted), !bHard);

    const DrivenRun drUninstall = Uninstall(strLog);
    ExpectWhole(drUninstall, E2E_UNINSTALL_PAGES, strLog);
    EXPECT_EQ(ttReadWholeFile(strVictim), DOOR_VICTIM);
    EXPECT_EQ(DoorNamesUnder(Destination()), std::vector<std::string>{fs::path(strPlanted).filename().string()});
    fs::remove_all(Destination());
  }
}

// A notes file of the user's at the name the installer keeps a replaced
// file under is the user's, not a kept original: the installation keeps the
// user's config under the next free name, and the uninstallation brings that
// config back and leaves the notes as they were.
TEST_F(InstallerDoor, AUsersFileAtTheBackupNameStaysTheirs) {
  const std::string strConfig = "programs/QuorvelSample/Content/Config.txt";
  e2e_tt.WriteFile(strConfig, "the user's config");
  e2e_tt.WriteFile(strConfig + ".quorvel-backup", "the user's notes");
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  EXPECT_EQ(e2e_tt.ReadFile(strConfig + ".quorvel-backup"), "the user's notes");
  EXPECT_EQ(e2e_tt.ReadFile(strConfig + ".quorvel-backup-2"), "the user's config");

  std::string strLog;
  const DrivenRun dr = Uninstall(strLog);
  ExpectWhole(dr, E2E_UNINSTALL_PAGES, strLog);
  EXPECT_EQ(e2e_tt.ReadFile(strConfig), "the user's config");
  EXPECT_EQ(e2e_tt.ReadFile(strConfig + ".quorvel-backup"), "the user's notes");
  EXPECT_EQ(FilesUnder(Destination()),
            (std::vector<std::string>{"Content/Config.txt", "Content/Config.txt.quorvel-backup"}));
}

// The user replaced an installed file by one whose name differs only in
// case: the uninstallation checks and changes that one name, finds it is
// not the file it placed, and keeps it.
TEST_F(InstallerDoor, ACaseVariantFileIsTheNameChecked) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  ASSERT_TRUE(fs::exists(Destination() + "Docs/Extra.txt"));
  fs::remove(Destination() + "Docs/Extra.txt");
  e2e_tt.WriteFile("programs/QuorvelSample/Docs/EXTRA.TXT", "the user's own extra");
  std::string strLog;
  Uninstall(strLog);
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Docs/EXTRA.TXT"), "the user's own extra") << strLog;
}

// The installer's journal, its log and the uninstallation's journal, each a
// second name of the first user's file: nothing is written into it, and the
// run says why.
TEST_F(InstallerDoor, HardLinksAtTheFixedNamesAreNeverWrittenInto) {
  for (const char *strName : {"Installation.unfinished.dat", "Installation.log"}) {
    SCOPED_TRACE(strName);
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    const std::string strVictim = Victim(std::string("victim-") + strName);
    fs::create_hard_link(strVictim, Destination() + strName);
    // A journal there that no setup of the user's left is named once the
    // run is abandoned.
    const std::string strForeign =
        std::string(strName) == INS_UNFINISHED_RECORD ? "box no setup of yours\nkey Enter\n" : "";
    Started st = Start(Package(), {},
                       E2EInstallUntilTheLastPage("box hard link\nkey Alt+A\n" + strForeign +
                                                  "page DlgFailed\nkey Enter\n"));
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
    EXPECT_EQ(dr.dr_aProcesses[0].PageNames().back(), "DlgFailed") << RunLog(st);
    EXPECT_EQ(ttReadWholeFile(strVictim), DOOR_VICTIM);
    EXPECT_EQ(fs::hard_link_count(strVictim), 2u);
  }

  fs::remove_all(Destination());
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  const std::string strVictim = Victim("victim-uninstalling");
  fs::create_hard_link(strVictim, Destination() + INS_UNINSTALL_JOURNAL);
  std::string strLog;
  const DrivenRun dr = Uninstall(strLog);
  ExpectWhole(dr, E2E_UNINSTALL_PAGES, strLog);
  EXPECT_EQ(ttReadWholeFile(strVictim), DOOR_VICTIM);
  // Not the user's own step list: it is neither obeyed nor written, and named.
  EXPECT_TRUE(DoorHolds(strLog, "was not left by an uninstallation of this user")) << strLog;
}

// A killed installation's journal whose part entry names a file through a
// link and a "..": as text it lies inside the destination, on disk the link
// leads out of it. The part there stays, and the last page names it.
TEST_F(InstallerDoor, ADotDotAfterALinkLeadsNowhere) {
  // An installation of the user's killed at an error box, after the files
  // before the failing one were copied.
  fs::create_directories(Destination() + "Content/Levels.gro/in the way");
  ASSERT_GT(StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error\n")), 0);
  ASSERT_TRUE(fs::exists(Destination() + INS_UNFINISHED_RECORD));
  fs::remove_all(Destination() + "Content/Levels.gro");
  e2e_tt.WriteFile("home/stuff/outside/victim.txt.quorvel-part-1", DOOR_VICTIM);
  e2e_tt.MakeFolder("home/stuff/inner");
  fs::create_directory_symlink(Home("stuff/inner"), Destination() + "escape");
  {
    // Its journal, edited.
    CInstallJournal ij;
    ij.SetPath(("$" + Destination() + INS_UNFINISHED_RECORD).c_str(), TRUE);
    CInstallActionCopyFile ia;
    ia.Set("$/nowhere", ("$" + Destination() + "escape/../outside/victim.txt").c_str(), -1);
    ij.NoteNext(&ia);
  }
  Started st = Start(Package(), {}, E2EEnglishInstall());
  const DrivenRun dr = Finish(st);
  ExpectWhole(dr, E2E_INSTALL_PAGES, RunLog(st));
  EXPECT_EQ(e2e_tt.ReadFile("home/stuff/outside/victim.txt.quorvel-part-1"), DOOR_VICTIM);
  EXPECT_TRUE(fs::is_symlink(Destination() + "escape"));
  EXPECT_TRUE(DoorHolds(RunLog(st), "escape/../outside/victim.txt")) << RunLog(st);
}

// A killed installation's journal names the part its copy was to grow
// under, a part never made, beside which the user keeps a file whose name
// differs from it only in case: that file is the user's, not the part, and
// stays as it was.
TEST_F(InstallerDoor, APartNeverMadeLeavesAFileOfALikeNameAlone) {
  fs::create_directories(Destination() + "Content/Levels.gro/in the way");
  ASSERT_GT(StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error\n")), 0);
  ASSERT_TRUE(fs::exists(Destination() + INS_UNFINISHED_RECORD));
  fs::remove_all(Destination() + "Content/Levels.gro");
  e2e_tt.WriteFile("programs/QuorvelSample/Docs/Notes.txt.QUORVEL-PART-7", DOOR_VICTIM);
  {
    // The journal's last step, as a copy notes it before it starts.
    const std::string strFile = "$" + Destination() + "Docs/Notes.txt";
    const std::string strPart = strFile + ".quorvel-part-7";
    std::ofstream ofs(Destination() + INS_UNFINISHED_RECORD, std::ios::binary | std::ios::app);
    ofs << "next " << strFile.size() << "\n" << strFile << "\npart " << strPart.size() << "\n" << strPart << "\n";
  }
  Started st = Start(Package(), {}, E2EEnglishInstall());
  const DrivenRun dr = Finish(st);
  ExpectWhole(dr, E2E_INSTALL_PAGES, RunLog(st));
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Docs/Notes.txt.QUORVEL-PART-7"), DOOR_VICTIM) << RunLog(st);
}

// A folder entry, in a killed installation's journal or in the record,
// naming the user's own empty folder in the destination as made: the folder
// was there before and is no folder the installation made, so it stays.
TEST_F(InstallerDoor, AFolderThatWasThereBeforeStays) {
  const auto fnEntry = [&](CInstallActionCreateDirectory &ia) {
    ia.SetPath(("$" + Destination() + "Mine/").c_str());
    ia.ia_strPathFound = ("$" + Destination()).c_str();
  };
  {
    SCOPED_TRACE("journal");
    fs::create_directories(Destination() + "Content/Levels.gro/in the way");
    ASSERT_GT(StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error\n")), 0);
    ASSERT_TRUE(fs::exists(Destination() + INS_UNFINISHED_RECORD));
    fs::remove_all(Destination() + "Content/Levels.gro");
    {
      CInstallJournal ij;
      ij.SetPath(("$" + Destination() + INS_UNFINISHED_RECORD).c_str(), TRUE);
      CInstallActionCreateDirectory ia;
      fnEntry(ia);
      ij.NoteDone(&ia);
    }
    // Made after the note: this process made and deleted folders in the
    // tests before, and a folder given one of their numbers would be taken
    // for one it made and stamped into the note.
    fs::create_directory(Destination() + "Mine");
    Started st = Start(Package(), {}, E2EEnglishInstall());
    const DrivenRun dr = Finish(st);
    ExpectWhole(dr, E2E_INSTALL_PAGES, RunLog(st));
    EXPECT_TRUE(fs::is_directory(Destination() + "Mine")) << RunLog(st);
  }
  {
    SCOPED_TRACE("record");
    const std::string strRecord = "$" + Destination() + "Installation.dat";
    CInstallationData *pid = insReadRecordFile(strRecord.c_str());
    auto *pia = new (mdGetType<CInstallActionCreateDirectory>()) CInstallActionCreateDirectory;
    fnEntry(*pia);
    pid->id_ciaInstalledActions.Add(pia);
    mdSaveObjectToFile(strRecord.c_str(), CMetaPointer(mdGetType<CInstallationData>(), pid));
    memDeleteObject(pid);
    std::string strLog;
    const DrivenRun dr = Uninstall(strLog);
    ExpectWhole(dr, E2E_UNINSTALL_PAGES, strLog);
    EXPECT_TRUE(fs::is_directory(Destination() + "Mine")) << strLog;
    EXPECT_EQ(DoorNamesUnder(Destination()), std::vector<std::string>{}) << strLog;
  }
}
