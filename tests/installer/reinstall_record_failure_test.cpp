// An installation over an earlier one whose record cannot be stored: the
// earlier installation keeps its record, its files, its registry values and
// its folders, whether the user retries or abandons the installation.

#include "core/system/registry.h"
#include "installer/actions/record_file.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/installer/install_actions_fixture.h"
#include "tests/support/temp_tree.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr const char *strReinstallRegKey = "HKEY_CURRENT_USER\\Software\\Game\\Path";

class ReinstallRecordFailure : public InstallActionsFixture {
protected:
  // The actions of an installation, as they stand once it has run: each copy
  // placed its file, the value is set, and the record action comes last.
  struct Installation {
    CInstallActionCopyFile *in_piaBoth;  // a file both installations place
    CInstallActionSetRegKey *in_piaKey;
    CInstallActionStoreDatFile *in_piaRecord;
  };
  Installation Recorded(BOOL bFirst) {
    CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
    auto *piaLog = New<CInstallActionStoreLogFile>();
    piaLog->SetDstFile((Dst() + "Installation.log").c_str());
    cia.Add(piaLog);
    Installation in;
    in.in_piaBoth = AddCopy("Data/both.txt", bFirst ? "Game/" : "Game/Data/");
    if (bFirst) AddCopy("first-only.txt", "Game/");
    iaf_pins->SetSetting("RegKey00.Name", strReinstallRegKey);
    in.in_piaKey = New<CInstallActionSetRegKey>();
    in.in_piaKey->Set(strReinstallRegKey, bFirst ? "first" : "second");
    in.in_piaKey->ia_iReplaced = bFirst ? 0 : 1;
    in.in_piaKey->ia_strOldValue = bFirst ? "" : "first";
    cia.Add(in.in_piaKey);
    in.in_piaRecord = New<CInstallActionStoreDatFile>();
    in.in_piaRecord->SetDstFile((Dst() + "Installation.dat").c_str());
    cia.Add(in.in_piaRecord);
    return in;
  }
  CInstallActionCopyFile *AddCopy(const char *strName, const char *strFound) {
    auto *pia = New<CInstallActionCopyFile>();
    pia->Set(V(std::string("src/") + strName).c_str(), (Dst() + strName).c_str(), -1);
    StampAsPlaced(*pia);
    pia->ia_iaCreateDir.ia_strPathFound = V(strFound).c_str();
    Record().id_ciaInstalledActions.Add(pia);
    return pia;
  }
  // The first installation, stored; then a second one over it whose copy of
  // "Data/both.txt" kept the first one's file, and whose record cannot be
  // written.
  Installation InstallTwice(void) {
    iaf_tree.WriteFile("Game/Data/both.txt", "first");
    iaf_tree.WriteFile("Game/first-only.txt", "first");
    EXPECT_TRUE(sysRegWriteString(strReinstallRegKey, "first"));
    Recorded(TRUE).in_piaRecord->Do();

    iaf_pins.reset();
    iaf_pins.emplace();
    iaf_pins->ins_pidData = New<CInstallationData>();
    iaf_pins->SetSetting("DestinationFolder", Dst().c_str());
    iaf_tree.WriteFile("Game/Data/both.txt.quorvel-backup", "first");
    iaf_tree.WriteFile("Game/Data/both.txt", "second");
    EXPECT_TRUE(sysRegWriteString(strReinstallRegKey, "second"));
    const Installation in = Recorded(FALSE);
    in.in_piaBoth->ia_strBackupFile = (Dst() + "Data/both.txt.quorvel-backup").c_str();
    rrf_strFirstRecord = iaf_tree.ReadFile("Game/Installation.dat");
    fs::permissions(iaf_tree.Path("Game/Installation.dat"), fs::perms(0444), fs::perm_options::replace);
    EXPECT_THROW(in.in_piaRecord->Do(), QuorvelEngine::CException);
    return in;
  }
  std::string Value(void) {
    CString str;
    return sysRegReadString(strReinstallRegKey, str) ? str.Text() : "(none)";
  }
  std::string rrf_strFirstRecord;
};

class ReinstallRecordFailureEndToEnd : public InstallerEndToEndFixture {};
}  // namespace

// The failed store leaves the second installation's actions as they were:
// abandoning it undoes only what it did, and the first installation stands
// as its record lists it.
TEST_F(ReinstallRecordFailure, AbortLeavesTheFirstInstallationWhole) {
  const Installation in = InstallTwice();
  CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
  EXPECT_EQ(cia.Count(), 4);
  EXPECT_STREQ(in.in_piaBoth->ia_strBackupFile.Text(), (Dst() + "Data/both.txt.quorvel-backup").c_str());
  EXPECT_STREQ(in.in_piaBoth->ia_iaCreateDir.ia_strPathFound.Text(), V("Game/Data/").c_str());
  EXPECT_EQ(in.in_piaKey->ia_iReplaced, 1);

  // The rollback, as the installing page runs it: last first, failures only
  // logged.
  for (INDEX i = cia.Count() - 1; i >= 0; i--) {
    try {
      cia[i]->Undo();
    } catch (QuorvelEngine::CException &) {}
  }
  EXPECT_EQ(iaf_tree.ReadFile("Game/Data/both.txt"), "first");
  EXPECT_EQ(iaf_tree.ReadFile("Game/first-only.txt"), "first");
  EXPECT_FALSE(iaf_tree.Exists("Game/Data/both.txt.quorvel-backup"));
  EXPECT_EQ(iaf_tree.ReadFile("Game/Installation.dat"), rrf_strFirstRecord);
  EXPECT_EQ(Value(), "first");
}

// A retry that stores the record takes the first installation over only
// then: the kept copy of a file new to the first installation goes, and
// the record undoes to the state before the first installation.
TEST_F(ReinstallRecordFailure, RetryTakesTheFirstInstallationOverOnlyOnceStored) {
  const Installation in = InstallTwice();
  EXPECT_TRUE(iaf_tree.Exists("Game/Data/both.txt.quorvel-backup"));
  fs::permissions(iaf_tree.Path("Game/Installation.dat"), fs::perms(0644), fs::perm_options::replace);
  in.in_piaRecord->Do();
  EXPECT_FALSE(iaf_tree.Exists("Game/Data/both.txt.quorvel-backup"));

  CInstallationData *pid = insReadRecordFile((Dst() + "Installation.dat").c_str());
  CDynamicContainer<CInstallAction> &ciaRead = pid->id_ciaInstalledActions;
  ASSERT_EQ(ciaRead.Count(), 5);
  const auto *piaFirstOnly = dynamic_cast<CInstallActionCopyFile *>(ciaRead[1]);
  ASSERT_NE(piaFirstOnly, nullptr);
  EXPECT_STREQ(piaFirstOnly->ia_strDstFile.Text(), (Dst() + "first-only.txt").c_str());
  const auto *piaBoth = static_cast<CInstallActionCopyFile *>(ciaRead[2]);
  EXPECT_STREQ(piaBoth->ia_strBackupFile.Text(), "");
  EXPECT_STREQ(piaBoth->ia_iaCreateDir.ia_strPathFound.Text(), Dst().c_str());
  EXPECT_EQ(static_cast<CInstallActionSetRegKey *>(ciaRead[3])->ia_iReplaced, 0);
  memDeleteObject(pid);
}

// The sample installed, then installed again while its record is
// read-only: the store fails, the user aborts, and the first installation
// is there as it was, down to its record, and still uninstalls whole.
TEST_F(ReinstallRecordFailureEndToEnd, AbortKeepsTheFirstInstallation) {
  ASSERT_EQ(Drive(Package(), {}, E2EEnglishInstall()).dr_iExitCode, 0);
  const std::vector<std::string> astrFirst = FilesUnder(Destination());
  const std::string strRecord = ttReadWholeFile(Destination() + "Installation.dat");
  ASSERT_FALSE(strRecord.empty());
  fs::permissions(Destination() + "Installation.dat", fs::perms(0444), fs::perm_options::replace);

  const DrivenRun dr = Drive(Package(), {},
                             E2EInstallUntilTheLastPage("box An error occurred\n"
                                                        "key Alt+A\n"
                                                        "page DlgFailed\n"
                                                        "key Enter\n"));
  EXPECT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames().back(), "DlgFailed");
  EXPECT_EQ(FilesUnder(Destination()), astrFirst);
  EXPECT_EQ(ttReadWholeFile(Destination() + "Installation.dat"), strRecord);
  EXPECT_EQ(ttReadWholeFile(Destination() + "Content/Config.txt"), "patched\n");
  EXPECT_EQ(RegistryValue("Version"), "1.1");

  fs::permissions(Destination() + "Installation.dat", fs::perms(0644), fs::perm_options::replace);
  const DrivenRun drUninstall = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0);
  EXPECT_FALSE(fs::exists(Destination()));
  EXPECT_EQ(RegistryValue("InstallPath"), "(none)");
}
