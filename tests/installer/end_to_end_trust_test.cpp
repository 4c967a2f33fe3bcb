// What a run finds in the folders it works in is obeyed only when it is the
// user's own: an installation record another user could have written, the
// user's edits of installed files met by a second installation, and a step
// list of an uninstallation planted where the record lies.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/system/registry.h"
#include "installer/actions/installation_data.h"
#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
using TrustList = std::vector<std::string>;

class TrustRunsFixture : public InstallerEndToEndFixture {
public:
  std::string DestinationOf(const std::string &strPrograms) const {
    return e2e_tt.Path(strPrograms) + "/QuorvelSample/";
  }
  // Setup run with the script, into the program folder given.
  DrivenProcess SetupRun(const std::string &strPrograms, const std::string &strScript) {
    Started st = Start(Package(), {}, strScript, "", {"ProgramFiles=" + e2e_tt.Path(strPrograms)});
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
    return dr.dr_aProcesses.empty() ? DrivenProcess() : dr.dr_aProcesses[0];
  }
  void Install(const std::string &strPrograms) {
    EXPECT_EQ(SetupRun(strPrograms, E2EEnglishInstall()).PageNames(), E2E_INSTALL_PAGES);
  }
  // The uninstaller run with the script; its restarted copy's report.
  DrivenProcess Uninstall(const std::string &strDst, const std::string &strScript = E2E_UNINSTALL) {
    Started st = Start(strDst + "Bin/Uninstall.exe", {}, strScript);
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    return dr.dr_aProcesses.size() == 2u ? dr.dr_aProcesses[1] : DrivenProcess();
  }
  static std::string Joined(const TrustList &astr) {
    std::string str;
    for (const std::string &strText : astr) str += strText + "\n";
    return E2ESqueezed(str);
  }
  static bool Says(const TrustList &astr, const std::string &strText) {
    return Joined(astr).find(E2ESqueezed(strText)) != std::string::npos;
  }
  void ExpectNoRegistryValues(const std::string &strCase) {
    for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << strCase;
  }
};

// How a record comes to be someone else's: given to another user, or
// writable by the group in a folder the group may write.
enum class RecordOwner { OTHER_USER, GROUP_WRITES };

bool MakeForeign(const std::string &strDst, RecordOwner ro) {
  if (ro == RecordOwner::OTHER_USER) return chown((strDst + "Installation.dat").c_str(), 65534, 65534) == 0;
  return chmod((strDst + "Installation.dat").c_str(), 0664) == 0 && chmod(strDst.c_str(), 02775) == 0;
}

class InstallerForeignRecord : public TrustRunsFixture {};
}  // namespace

// A record an uninstallation left, put back by someone else beside a file of
// the user's own: Setup asks before it reads the record, and No leaves every
// file as it was and says so on the last page.
TEST_F(InstallerForeignRecord, SetupAsksFirstAndNoChangesNothing) {
  struct Case {
    const char *strName;
    RecordOwner ro;
  } const acases[] = {
      {"another user's record", RecordOwner::OTHER_USER},
      {"a record the group may write", RecordOwner::GROUP_WRITES},
  };
  int i = 0;
  for (const Case &c : acases) {
    if (c.ro == RecordOwner::OTHER_USER && geteuid() != 0) continue;  // only the superuser gives a file away
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    Install(strPrograms);
    const std::string strKept = e2e_tt.Path("kept-" + std::to_string(i) + ".dat");
    fs::copy_file(strDst + "Installation.dat", strKept);
    EXPECT_EQ(Uninstall(strDst).TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << c.strName;
    e2e_tt.WriteFile(strPrograms + "/QuorvelSample/Content/Config.txt", "the user's own");
    fs::copy_file(strKept, strDst + "Installation.dat");
    ASSERT_TRUE(MakeForeign(strDst, c.ro)) << c.strName;
    const TrustList astrBefore = FilesUnder(strDst);

    const DrivenProcess dp =
        SetupRun(strPrograms, E2EInstallUntilTheLastPage("box anyway\nkey Alt+N\npage DlgFailed\nkey Enter\n"));
    ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << c.strName;
    EXPECT_TRUE(Says(dp.dp_astrBoxes, "was not written by you, or others can change it")) << dp.dp_astrBoxes[0];
    EXPECT_EQ(dp.TitleOf("DlgFailed"), "Nothing was installed") << c.strName;
    EXPECT_TRUE(Says(dp.TextsOf("DlgFailed"), "Nothing was installed or changed")) << Joined(dp.TextsOf("DlgFailed"));
    EXPECT_EQ(FilesUnder(strDst), astrBefore) << c.strName;
    EXPECT_EQ(e2e_tt.ReadFile(strPrograms + "/QuorvelSample/Content/Config.txt"), "the user's own") << c.strName;
    EXPECT_TRUE(FindInTree("quorvel-backup").empty()) << c.strName;
    ExpectNoRegistryValues(c.strName);
  }
}

// An uninstaller whose record the group may write asks before it reads it;
// No removes nothing and its last page says so.
TEST_F(InstallerForeignRecord, UninstallNoRemovesNothingAndSaysSo) {
  const std::string strDst = DestinationOf("programs");
  Install("programs");
  ASSERT_TRUE(MakeForeign(strDst, RecordOwner::GROUP_WRITES));
  const TrustList astrBefore = FilesUnder(strDst);
  const DrivenProcess dp = Uninstall(strDst, "box anyway?\nkey Alt+N\npage DlgUninstallDone\nkey Enter\n");
  ASSERT_EQ(dp.dp_astrBoxes.size(), 1u);
  EXPECT_EQ(dp.PageNames(), TrustList{"DlgUninstallDone"});
  EXPECT_EQ(dp.TitleOf("DlgUninstallDone"), "Nothing was removed");
  EXPECT_TRUE(Says(dp.TextsOf("DlgUninstallDone"), "Nothing was removed: the installation record " + strDst +
                                                       "Installation.dat and everything it names were left"))
      << Joined(dp.TextsOf("DlgUninstallDone"));
  EXPECT_EQ(FilesUnder(strDst), astrBefore);
  for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_NE(RegistryValue(str), "(none)") << str;
}

namespace {
class ReinstallKeepsEdits : public TrustRunsFixture {};
}  // namespace

// An edit of a file the first installation placed survives the second
// installation over it, under a name of its own that the last page names,
// and that installation's uninstallation.
TEST_F(ReinstallKeepsEdits, TheEditIsKeptAndNamed) {
  const std::string strDst = DestinationOf("programs");
  Install("programs");
  const std::string strEdited = e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt") + "the user's line\n";
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", strEdited);

  const DrivenProcess dp = SetupRun("programs", E2EEnglishInstall());
  EXPECT_EQ(dp.PageNames(), E2E_INSTALL_PAGES);
  const std::string strKept = "programs/QuorvelSample/Content/Config.txt.quorvel-changed";
  EXPECT_TRUE(Says(dp.TextsOf("DlgFinish"), "your versions were kept as: " + e2e_tt.Path(strKept)))
      << Joined(dp.TextsOf("DlgFinish"));
  ASSERT_TRUE(e2e_tt.Exists(strKept));
  EXPECT_EQ(e2e_tt.ReadFile(strKept), strEdited);
  EXPECT_TRUE(FindInTree("quorvel-backup").empty());

  Uninstall(strDst);
  EXPECT_FALSE(fs::exists(strDst + "Bin/Uninstall.exe"));
  EXPECT_FALSE(fs::exists(strDst + "Installation.dat"));
  EXPECT_EQ(e2e_tt.ReadFile(strKept), strEdited);
  ExpectNoRegistryValues("after the uninstallation");
}

namespace {
class UninstallPlantedSteps : public TrustRunsFixture {
public:
  void ExpectNothingOfTheProductLeft(const std::string &strDst, const std::string &strCase) {
    EXPECT_FALSE(fs::exists(strDst + "Bin/Uninstall.exe")) << strCase;
    EXPECT_FALSE(fs::exists(strDst + "Installation.dat")) << strCase;
    EXPECT_FALSE(fs::exists(strDst + "Content")) << strCase;
    for (const char *str : {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                            ".local/share/applications/Quorvel Sample.desktop"}) {
      EXPECT_FALSE(fs::exists(Home(str))) << strCase << ": " << str;
    }
    ExpectNoRegistryValues(strCase);
  }
};

std::string UndoneLines(int ct) {
  std::string str;
  for (int i = 0; i < ct; i++) str += "undone\n";
  return str;
}
std::string JournalOfSteps(int ct) { return "quorvel-journal 1\n" + UndoneLines(ct); }
}  // namespace

// A step list someone else put beside the record, in a folder two users
// share, skips nothing: everything of the installation goes, the planted
// file stays as it is, and the last page does not say that all was removed.
TEST_F(UninstallPlantedSteps, APlantedListSkipsNothing) {
  struct Case {
    const char *strName;
    bool bOtherUser;  // else the user's own file, which no uninstallation of the user's left
    int ctSteps;
  } const acases[] = {
      {"another user's, more steps than the record", true, 99},
      {"another user's, a few steps", true, 3},
      {"the user's own, never left by an uninstallation", false, 3},
  };
  int i = 0;
  for (const Case &c : acases) {
    if (c.bOtherUser && geteuid() != 0) continue;  // only the superuser gives a file away
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    Install(strPrograms);
    ASSERT_EQ(chmod(strDst.c_str(), 01777), 0);
    const std::string strJournal = strPrograms + "/QuorvelSample/" + INS_UNINSTALL_JOURNAL;
    e2e_tt.WriteFile(strJournal, JournalOfSteps(c.ctSteps));
    if (c.bOtherUser) {
      ASSERT_EQ(chown(e2e_tt.Path(strJournal).c_str(), 65534, 65534), 0);
    }

    const DrivenProcess dp = Uninstall(strDst);
    EXPECT_EQ(dp.PageNames(), E2E_UNINSTALL_PAGES) << c.strName;
    EXPECT_NE(dp.TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed") << c.strName;
    ExpectNothingOfTheProductLeft(strDst, c.strName);
    EXPECT_EQ(e2e_tt.ReadFile(strJournal), JournalOfSteps(c.ctSteps)) << c.strName;
  }
}

// The user's own step list, left by a killed uninstallation and then
// lengthened past what the record holds, skips nothing either: run again,
// the uninstallation removes everything and says so.
TEST_F(UninstallPlantedSteps, AnOverlongListOfTheUsersSkipsNothing) {
  const std::string strDst = DestinationOf("programs");
  Install("programs");
  Started st = Start(strDst + "Bin/Uninstall.exe", {},
                     "page DlgUninstall\nkilled-when-gone @ROOT@home/Desktop/Quorvel Sample.desktop\nkey Enter\n"
                     "file @ROOT@never\n");
  ASSERT_EQ(Finish(st).dr_aProcesses.size(), 1u) << RunLog(st);
  const std::string strJournal = "programs/QuorvelSample/" + std::string(INS_UNINSTALL_JOURNAL);
  ASSERT_TRUE(e2e_tt.Exists(strJournal));
  e2e_tt.WriteFile(strJournal, e2e_tt.ReadFile(strJournal) + UndoneLines(99));

  const DrivenProcess dp = Uninstall(strDst);
  EXPECT_EQ(dp.TitleOf("DlgUninstallDone"), "The Quorvel Sample is removed");
  EXPECT_FALSE(fs::exists(strDst)) << Joined(FilesUnder(strDst));
  ExpectNothingOfTheProductLeft(strDst, "run again");
}

namespace {
class InstallerLockHeld : public TrustRunsFixture {};
}  // namespace

// Something at the lock's name that no lock can be taken on refuses the run
// in words: nothing is installed, and what was there stays.
TEST_F(InstallerLockHeld, WhatCannotBeLockedRefusesTheRun) {
  struct Case {
    const char *strName;
    bool bFolder;  // else a named pipe
  } const acases[] = {
      {"a folder", true},
      {"a named pipe", false},
  };
  int i = 0;
  for (const Case &c : acases) {
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    fs::create_directories(strDst);
    const std::string strLock = strDst + "Installation.lock";
    if (c.bFolder) {
      fs::create_directory(strLock);
    } else {
      ASSERT_EQ(mkfifo(strLock.c_str(), 0644), 0);
    }

    const DrivenProcess dp = SetupRun(
        strPrograms, E2EInstallUntilTheLastPage("box cannot be locked\nkey Enter\npage DlgFailed\nkey Enter\n"));
    ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << c.strName;
    EXPECT_TRUE(Says(dp.dp_astrBoxes, "cannot be locked against other setups through " + strLock))
        << dp.dp_astrBoxes[0];
    EXPECT_NE(dp.TitleOf("DlgFailed"), "(not shown)") << c.strName;
    EXPECT_EQ(FilesUnder(strDst), TrustList()) << c.strName;
    EXPECT_EQ(fs::is_directory(strLock), c.bFolder) << c.strName;
    EXPECT_EQ(fs::is_fifo(strLock), !c.bFolder) << c.strName;
    ExpectNoRegistryValues(c.strName);
  }
}

// A killed run's journal that is not the user's any more stays, and so
// does the lock file beside it: the next setup elsewhere deletes neither.
TEST_F(InstallerLockHeld, ALockFileGoesOnlyWithTheUsersKilledRun) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser gives a file away";
  const std::string strFirst = DestinationOf("programs-first");
  // A folder where a payload file goes stops the run at an error box.
  fs::create_directories(strFirst + "Content/Levels.gro/in the way");
  ASSERT_GT(StartAndKillAtScriptEnd(Package(), E2EInstallUntilTheLastPage("box An error occurred\n"),
                                    {"ProgramFiles=" + e2e_tt.Path("programs-first")}),
            0);
  ASSERT_TRUE(fs::exists(strFirst + INS_UNFINISHED_RECORD));
  fs::remove_all(strFirst + "Content/Levels.gro");
  ASSERT_EQ(chown((strFirst + INS_UNFINISHED_RECORD).c_str(), 65534, 65534), 0);
  e2e_tt.WriteFile("programs-first/QuorvelSample/Installation.lock", "someone's lock");

  const DrivenProcess dp = SetupRun("programs-second", E2EEnglishInstall());
  EXPECT_TRUE(Says(dp.TextsOf("DlgFinish"), "that no setup of yours left there")) << Joined(dp.TextsOf("DlgFinish"));
  EXPECT_EQ(e2e_tt.ReadFile("programs-first/QuorvelSample/Installation.lock"), "someone's lock");
  EXPECT_TRUE(fs::exists(strFirst + INS_UNFINISHED_RECORD));
}
