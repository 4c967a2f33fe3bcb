// The sample installer undoing what it did, as a user meets it: folders it
// made above the destination, destinations as long as the folder box takes,
// links inside the destination that lead elsewhere, an installation killed
// during the copy, a step tried again, and files the user changed after the
// installation.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

using StringList = std::vector<std::string>;

namespace {
const StringList UNDO_INSTALL_PAGES = {"DlgLanguage", "DlgWelcome", "DlgLicense",    "DlgFolder",
                                       "DlgTasks",    "DlgReady",   "DlgInstalling", "DlgFinish"};
const StringList UNDO_UNINSTALL_PAGES = {"DlgUninstall", "DlgUninstalling", "DlgUninstallDone"};
const StringList UNDO_VALUES = {"InstallPath", "Language", "UninstallString", "Version"};
const StringList UNDO_SHORTCUTS = {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                                   ".local/share/applications/Quorvel Sample.desktop"};

std::string PageTitle(const DrivenProcess &dp, const std::string &strPage) {
  for (const auto &page : dp.dp_aPages) {
    if (page.first == strPage) return page.second;
  }
  return "(not shown)";
}

bool Contains(const std::string &str, const std::string &strPart) { return str.find(strPart) != std::string::npos; }


}  // namespace

class InstallerUndoFixture : public InstallerEndToEndFixture {
public:
  // The default destination under the program folder given.
  std::string DestinationIn(const std::string &strProgramFiles) const { return strProgramFiles + "/QuorvelSample/"; }

  void InstallWith(const std::vector<std::string> &astrEnv) {
    Started st = Start(Package(), {}, E2EEnglishInstall(), "", astrEnv);
    const DrivenRun dr = Finish(st);
    ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
    ASSERT_EQ(dr.dr_aProcesses[0].PageNames(), UNDO_INSTALL_PAGES);
  }
  // Runs the installation's uninstaller; the restarted copy's report.
  DrivenProcess Uninstall(const std::string &strDestination, std::string *pstrLog = nullptr) {
    Started st = Start(strDestination + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
    const DrivenRun dr = Finish(st);
    if (pstrLog != nullptr) *pstrLog = RunLog(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    if (dr.dr_aProcesses.size() != 2u) return DrivenProcess();
    EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 0);
    return dr.dr_aProcesses[1];
  }
  void ExpectNothingOutsideLeft(void) {
    for (const std::string &str : UNDO_SHORTCUTS) EXPECT_FALSE(fs::exists(Home(str))) << str;
    for (const std::string &str : UNDO_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
    EXPECT_EQ(FindInTree("quorvel-part"), StringList());
    EXPECT_EQ(FindInTree("quorvel-backup"), StringList());
  }
};

// --- Folders the installation made above the destination ---------------------

class UninstallCreatedParents : public InstallerUndoFixture {};

// The folders made for a destination whose parents did not exist go with
// the uninstallation; one that the user has since put a file into stays,
// and only that one, and the last page says all went well.
TEST_F(UninstallCreatedParents, FoldersTheInstallationMadeGoWhenEmpty) {
  const std::string strA(250, 'A'), strB(250, 'B');
  struct Case {
    const char *strUserFile;  // put in after the installation, relative to the scratch folder
    StringList astrLeft;      // files under "long1" afterwards
  } const acases[] = {
      {nullptr, {}},
      {"mine.txt", {strA + "/mine.txt"}},
  };
  for (const Case &c : acases) {
    const std::string strPrograms = e2e_tt.Path("long1/" + strA + "/" + strB);
    const std::string strDst = DestinationIn(strPrograms);
    InstallWith({"ProgramFiles=" + strPrograms});
    ASSERT_TRUE(fs::exists(strDst + "Bin/Uninstall.exe"));
    if (c.strUserFile != nullptr) e2e_tt.WriteFile("long1/" + strA + "/" + c.strUserFile, "the user's own");
    std::string strLog;
    const DrivenProcess dp = Uninstall(strDst, &strLog);
    EXPECT_EQ(dp.PageNames(), UNDO_UNINSTALL_PAGES);
    EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "The Quorvel Sample is removed") << strLog;
    EXPECT_FALSE(Contains(strLog, "outside the installation folder")) << strLog;
    EXPECT_FALSE(fs::exists(strPrograms));
    EXPECT_EQ(fs::exists(e2e_tt.Path("long1")), !c.astrLeft.empty());
    EXPECT_EQ(FilesUnder(e2e_tt.Path("long1")), c.astrLeft);
    ExpectNothingOutsideLeft();
    fs::remove_all(e2e_tt.Path("long1"));
  }
}

// When something does stay, the message names a log that is there.
TEST_F(UninstallCreatedParents, AMessageNamesALogThatExists) {
  const std::string strPrograms = e2e_tt.Path("long1/" + std::string(250, 'A') + "/" + std::string(250, 'B'));
  const std::string strDst = DestinationIn(strPrograms);
  InstallWith({"ProgramFiles=" + strPrograms});
  // Beside the installation's own files, not in a folder one of them made.
  e2e_tt.WriteFile(fs::relative(strDst + "Mine.txt", e2e_tt.Root()).string(), "the user's own");
  std::string strLog;
  const DrivenProcess dp = Uninstall(strDst, &strLog);
  EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "Not everything could be removed") << strLog;
  EXPECT_TRUE(Contains(strLog, "The log in the folder " + strDst.substr(0, strDst.size() - 1))) << strLog;
  EXPECT_EQ(FilesUnder(strDst), (StringList{"Installation.log", "Mine.txt"}));
  ExpectNothingOutsideLeft();
}

// --- Destinations as long as the folder box takes -----------------------------

class UninstallLongFolder : public InstallerUndoFixture {};

// A 4,000-character destination installs and its uninstaller removes it,
// through the copy in the temporary folder, never showing the install pages.
TEST_F(UninstallLongFolder, AFourThousandCharacterDestinationUninstalls) {
  std::string strPrograms = e2e_tt.Path("long2");
  const size_t ctTail = std::string("/QuorvelSample/").size();
  while (strPrograms.size() + ctTail < 4000) {
    strPrograms += "/" + std::string(std::min<size_t>(200, 4000 - ctTail - strPrograms.size() - 1), 'd');
  }
  const std::string strDst = DestinationIn(strPrograms);
  ASSERT_EQ(strDst.size(), 4000u);
  fs::create_directories(strPrograms);
  InstallWith({"ProgramFiles=" + strPrograms});
  ASSERT_TRUE(fs::exists(strDst + "Bin/Uninstall.exe"));
  std::string strLog;
  const DrivenProcess dp = Uninstall(strDst, &strLog);
  EXPECT_EQ(dp.PageNames(), UNDO_UNINSTALL_PAGES) << strLog;
  EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "The Quorvel Sample is removed") << strLog;
  EXPECT_FALSE(fs::exists(strDst));
  EXPECT_TRUE(fs::exists(strPrograms));
  EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList());
  ExpectNothingOutsideLeft();
}

// --- A link inside the destination that leads elsewhere ----------------------

class InstallLinkInside : public InstallerUndoFixture {};

// A folder of the destination that is a link to a folder outside it is
// refused with a clear error before anything is written through it; the
// user's file there stays as it was.
TEST_F(InstallLinkInside, ALinkLeadingOutsideIsRefusedBeforeWriting) {
  e2e_tt.WriteFile("victim/Config.txt", "the user's own");
  e2e_tt.MakeFolder("programs/QuorvelSample");
  ASSERT_EQ(symlink(e2e_tt.Path("victim").c_str(), (Destination() + "Content").c_str()), 0);
  Started st = Start(Package(), {},
                     E2EInstallUntilTheLastPage("box An error occurred\n"
                                             "key Alt+A\n"
                                             "page DlgFailed\n"
                                             "key Enter\n"));
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << RunLog(st);
  const std::string strBox = E2ESqueezed(dp.dp_astrBoxes[0]);
  EXPECT_TRUE(Contains(strBox, E2ESqueezed("leads out of the installation folder through a link"))) << strBox;
  EXPECT_TRUE(Contains(strBox, E2ESqueezed(e2e_tt.Path("programs/QuorvelSample/Content/")))) << strBox;
  EXPECT_EQ(FilesUnder(e2e_tt.Path("victim")), StringList{"Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("victim/Config.txt"), "the user's own");
  EXPECT_TRUE(fs::is_symlink(Destination() + "Content"));
  EXPECT_EQ(FilesUnder(Destination()), StringList());
  ExpectNothingOutsideLeft();
}

// --- An installation killed during the copy ------------------------------------

class InstallKilled : public InstallerUndoFixture {};

// Killed during the copy, after it had replaced the user's own file: the
// next run takes back what the killed one did before it installs, so it
// keeps the user's original and nothing of the first run, and its
// uninstallation restores the original and leaves nothing else.
TEST_F(InstallKilled, TheNextRunTakesBackWhatTheKilledOneDid) {
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own");
  // A folder where a payload file goes stops the first run at an error box,
  // after the files before it were copied.
  e2e_tt.MakeFolder("programs/QuorvelSample/Content/Levels.gro/in the way");
  const int pidKilled = StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error occurred\n"));
  ASSERT_GT(pidKilled, 0);
  ASSERT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt.quorvel-backup"), "the user's own");
  ASSERT_TRUE(fs::exists(Destination() + "Bin/Uninstall.exe"));
  ASSERT_FALSE(fs::exists(Destination() + "Installation.dat"));
  // Killed while it copied the file, the run leaves its part behind.
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Levels.gro.quorvel-part-" + std::to_string(pidKilled), "half");
  fs::remove_all(Destination() + "Content/Levels.gro");

  InstallWith({});
  EXPECT_EQ(ttReadWholeFile(Destination() + "Content/Config.txt"),
            ttReadWholeFile(std::string(QUORVEL_SAMPLE_PAYLOAD) + "Content/Config.txt"));
  EXPECT_EQ(FindInTree("quorvel-backup"), StringList{Destination() + "Content/Config.txt.quorvel-backup"});
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt.quorvel-backup"), "the user's own");
  EXPECT_EQ(FindInTree("quorvel-part"), StringList());

  const DrivenProcess dp = Uninstall(Destination());
  EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "The Quorvel Sample is removed");
  EXPECT_EQ(FilesUnder(Destination()), StringList{"Content/Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "the user's own");
  ExpectNothingOutsideLeft();
}

// --- Files the user changed after the installation ----------------------------

class UninstallEditedFile : public InstallerUndoFixture {};

// A file changed since the installation wrote it is the user's work: it
// stays (beside the original it replaced, which comes back), and the last
// page and the log name it.
TEST_F(UninstallEditedFile, AChangedFileIsKeptAndNamed) {
  struct Case {
    const char *strFile;      // edited after the installation
    const char *strOriginal;  // the user's file it replaced, or null
    const char *strKeptAs;    // where the edited file is afterwards
  } const acases[] = {
      {"Docs/Extra.txt", nullptr, "Docs/Extra.txt"},
      {"Content/Config.txt", "the user's own", "Content/Config.txt.quorvel-changed"},
  };
  for (const Case &c : acases) {
    const std::string strRelative = std::string("programs/QuorvelSample/") + c.strFile;
    if (c.strOriginal != nullptr) e2e_tt.WriteFile(strRelative, c.strOriginal);
    InstallWith({});
    const std::string strEdited = e2e_tt.ReadFile(strRelative) + "A line of the user's.\n";
    {
      std::ofstream ofs(e2e_tt.Path(strRelative), std::ios::app);
      ofs << "A line of the user's.\n";
    }
    std::string strRunLog;
    const DrivenProcess dp = Uninstall(Destination(), &strRunLog);
    EXPECT_EQ(dp.PageNames(), UNDO_UNINSTALL_PAGES);
    EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "Your changed files were kept") << c.strFile;
    StringList astrLeft = {"Installation.log", c.strKeptAs};
    if (c.strOriginal != nullptr) astrLeft.push_back(c.strFile);
    std::sort(astrLeft.begin(), astrLeft.end());
    EXPECT_EQ(FilesUnder(Destination()), astrLeft) << c.strFile;
    EXPECT_EQ(ttReadWholeFile(Destination() + c.strKeptAs), strEdited) << c.strFile;
    if (c.strOriginal != nullptr) {
      EXPECT_EQ(ttReadWholeFile(Destination() + c.strFile), c.strOriginal);
    }
    const std::string strLog = ttReadWholeFile(Destination() + "Installation.log");
    EXPECT_TRUE(Contains(strLog, "changed since the installation")) << strLog;
    EXPECT_TRUE(Contains(strLog, Destination() + c.strKeptAs)) << strLog;
    for (const std::string &str : UNDO_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
    fs::remove_all(Destination());
  }
}

// When no copy can be made in the temporary folder, the uninstaller removes
// the installation from where it lies instead of calling its record damaged.
TEST_F(UninstallLongFolder, WithoutATemporaryCopyItUninstallsInPlace) {
  InstallWith({});
  Started st = Start(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL, "", {"TEMP=" + e2e_tt.Path("no-such")});
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), UNDO_UNINSTALL_PAGES);
  EXPECT_EQ(PageTitle(dr.dr_aProcesses[0], "DlgUninstallDone"), "The Quorvel Sample is removed");
  EXPECT_FALSE(fs::exists(Destination()));
  ExpectNothingOutsideLeft();
}

// --- A step tried again ----------------------------------------------------------

class InstallRetry : public InstallerUndoFixture {};

// A copy that fails after it made its folder, is tried again and then left
// out: the folder is still the installation's, and the uninstallation takes
// it away with the rest.
TEST_F(InstallRetry, AFolderMadeBeforeARetryGoesWithTheUninstallation) {
  ASSERT_TRUE(DamagePayloadEntry("Content/Data_001.bin"));
  Started st = Start(Package(), {},
                     E2EInstallUntilTheLastPage("box An error occurred\nkey Alt+R\n"
                                                "box An error occurred\nkey Alt+I\n"
                                                "page DlgFinish\nkey Enter\n"));
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  ASSERT_EQ(dr.dr_aProcesses[0].dp_astrBoxes.size(), 2u) << RunLog(st);
  ASSERT_TRUE(fs::exists(Destination() + "Content/Config.txt"));
  ASSERT_FALSE(fs::exists(Destination() + "Content/Data_001.bin"));

  std::string strLog;
  const DrivenProcess dp = Uninstall(Destination(), &strLog);
  EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "The Quorvel Sample is removed") << strLog;
  EXPECT_FALSE(fs::exists(Destination())) << strLog;
  ExpectNothingOutsideLeft();
}

// --- An uninstallation killed and run again -----------------------------------

class UninstallKilled : public InstallerUndoFixture {
public:
  // Runs the uninstaller and kills its working copy the moment the file
  // (under the tree) goes.
  void UninstallKilledWhenGone(const std::string &strFile) {
    Started st = Start(Destination() + "Bin/Uninstall.exe", {},
                       "page DlgUninstall\nkilled-when-gone @ROOT@" + strFile + "\nkey Enter\nfile @ROOT@never\n");
    const DrivenRun dr = Finish(st);
    // The copy that was killed wrote no report.
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
  }
  // Uninstalls: only the user's file that the installation replaced is
  // left, as it was, and nothing outside.
  void UninstallLeavesOnlyTheOriginal(void) {
    std::string strLog;
    const DrivenProcess dp = Uninstall(Destination(), &strLog);
    EXPECT_EQ(PageTitle(dp, "DlgUninstallDone"), "The Quorvel Sample is removed") << strLog;
    EXPECT_EQ(FilesUnder(Destination()), StringList{"Content/Config.txt"}) << strLog;
    EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "the user's own");
    ExpectNothingOutsideLeft();
  }
};

// Killed at several points of the removal, with a file of the user's that
// the installation replaced: the uninstaller is still there, and run again
// it removes the rest and brings the original back; nothing else stays.
TEST_F(UninstallKilled, RunAgainItFinishesTheRemoval) {
  const char *const astrKillWhenGone[] = {
      "home/Desktop/Quorvel Sample.desktop",                      // with the shortcuts
      "programs/QuorvelSample/Docs/ReadMe_ENU.txt",               // in the copied files
      "programs/QuorvelSample/Content/Config.txt.quorvel-backup",  // the original just put back
      "programs/QuorvelSample/Content/Data_001.bin",              // after it
      "programs/QuorvelSample/Bin/sample-tool.sh",                // the last file before the uninstaller
  };
  for (const char *strPoint : astrKillWhenGone) {
    SCOPED_TRACE(strPoint);
    e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own");
    InstallWith({});
    UninstallKilledWhenGone(strPoint);
    ASSERT_TRUE(fs::exists(Destination() + "Bin/Uninstall.exe"));

    UninstallLeavesOnlyTheOriginal();
    fs::remove_all(Destination());
  }
}

// Killed once the uninstaller itself has gone, the record and the
// uninstallation's journal stay: the setup run again installs anew, and its
// uninstallation takes back every step of the new record (none is skipped
// as counted by the killed one) and brings the original back.
TEST_F(UninstallKilled, AfterTheUninstallerWentSetupAgainFinishes) {
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own");
  InstallWith({});
  UninstallKilledWhenGone("programs/QuorvelSample/Bin/Uninstall.exe");
  ASSERT_TRUE(fs::exists(Destination() + "Installation.dat"));
  ASSERT_TRUE(fs::exists(Destination() + "Installation.uninstalling.dat"));

  InstallWith({});
  UninstallLeavesOnlyTheOriginal();
}

