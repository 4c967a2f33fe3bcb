// The uninstaller holds the installation record to the rules the journal is
// held to: an edited entry touches nothing outside what the installation
// made and is named on the last page; a record that someone else could have
// written is obeyed only when the user says so.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/meta/files/object_files.h"
#include "core/system/registry.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/installer/installer_test_util.h"

namespace fs = std::filesystem;

using StringList = std::vector<std::string>;

namespace {
class UninstallRecordTrust : public InstallerEndToEndFixture {
public:
  static constexpr const char *PRECIOUS_KEY = "HKEY_CURRENT_USER\\Software\\Other\\Precious";

  void SetUp(void) override {
    InstallerEndToEndFixture::SetUp();
    e2e_tt.WriteFile("home/Desktop/mine.txt", "mine");
    e2e_tt.WriteFile("home/secret.txt", "secret");
    e2e_tt.WriteFile("home/outside/victim.txt", "the user's own");
    e2e_tt.MakeFolder("home/Music");
    ASSERT_TRUE(sysRegWriteString(PRECIOUS_KEY, "precious"));
  }

  std::string DestinationOf(const std::string &strPrograms) const {
    return e2e_tt.Path(strPrograms) + "/QuorvelSample/";
  }
  void Install(const std::string &strPrograms) {
    Started st = Start(Package(), {}, E2EEnglishInstall(), "", {"ProgramFiles=" + e2e_tt.Path(strPrograms)});
    const DrivenRun dr = Finish(st);
    ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
    ASSERT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
  }
  // Changes the record as the installer's own reader and writer see it.
  void EditRecord(const std::string &strDst, const std::function<void(CInstallationData &)> &fnEdit) {
    const std::string strRecord = "$" + strDst + "Installation.dat";
    CInstallationData *pid = insReadRecordFile(strRecord.c_str());
    fnEdit(*pid);
    mdSaveObjectToFile(strRecord.c_str(), CMetaPointer(mdGetType<CInstallationData>(), pid));
    memDeleteObject(pid);
  }
  // The uninstaller run with the script; the restarted copy's report.
  DrivenProcess Uninstall(const std::string &strDst, const std::string &strScript) {
    Started st = Start(strDst + "Bin/Uninstall.exe", {}, strScript);
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    EXPECT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    return dr.dr_aProcesses.size() == 2u ? dr.dr_aProcesses[1] : DrivenProcess();
  }
  void ExpectTheUsersThingsWhole(const std::string &strCase) {
    EXPECT_EQ(e2e_tt.ReadFile("home/Desktop/mine.txt"), "mine") << strCase;
    EXPECT_EQ(e2e_tt.ReadFile("home/secret.txt"), "secret") << strCase;
    EXPECT_EQ(e2e_tt.ReadFile("home/outside/victim.txt"), "the user's own") << strCase;
    EXPECT_TRUE(fs::is_directory(Home("Music"))) << strCase;
    CString strValue;
    EXPECT_TRUE(sysRegReadString(PRECIOUS_KEY, strValue)) << strCase;
    EXPECT_STREQ(strValue.Text(), "precious") << strCase;
  }

  // The recorded action of the class whose target ends with the text.
  template <class T> static T *Find(CInstallationData &id, const std::string &strEnd) {
    for (INDEX i = 0; i < id.id_ciaInstalledActions.Count(); i++) {
      T *pia = dynamic_cast<T *>(id.id_ciaInstalledActions[i]);
      if (pia == nullptr) continue;
      const std::string str = TargetOf(*pia);
      if (str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0) {
        return pia;
      }
    }
    ADD_FAILURE() << "no recorded action for " << strEnd;
    return nullptr;
  }
  static std::string TargetOf(const CInstallActionCopyFile &ia) { return ia.ia_strDstFile.Text(); }
  static std::string TargetOf(const CInstallActionCreateShortcut &ia) { return ia.ia_strLinkFile.Text(); }
  template <class T> static T *Added(CInstallationData &id) {
    T *pia = new (mdGetType<T>()) T;
    id.id_ciaInstalledActions.Add(pia);
    return pia;
  }
};
}  // namespace

// Each edit of the record: what it names outside the installation stays as
// it is and is named on the last page; the installation itself goes.
TEST_F(UninstallRecordTrust, AnEditedEntryIsLeftAndNamed) {
  const std::string strHome = Home("");
  struct Case {
    const char *strName;
    std::function<void(CInstallationData &, const std::string &strDst)> fnEdit;
    std::string strNamed;
  } const acases[] = {
      {"a copy's backup elsewhere",
       [&](CInstallationData &id, const std::string &) {
         if (auto *pia = Find<CInstallActionCopyFile>(id, "Docs/Extra.txt")) {
           pia->ia_strBackupFile = ("$" + strHome + "outside/victim.txt").c_str();
         }
       },
       Home("outside/victim.txt")},
      {"a shortcut's backup elsewhere",
       [&](CInstallationData &id, const std::string &) {
         if (auto *pia = Find<CInstallActionCreateShortcut>(id, "Desktop/Quorvel Sample.desktop")) {
           pia->ia_strBackupFile = ("$" + strHome + "secret.txt").c_str();
         }
       },
       Home("secret.txt")},
      {"a copy at the user's file outside",
       [&](CInstallationData &id, const std::string &) {
         auto *pia = Added<CInstallActionCopyFile>(id);
         pia->Set("$/nowhere", ("$" + strHome + "Desktop/mine.txt").c_str(), -1);
         StampAsPlaced(*pia);
       },
       Home("Desktop/mine.txt")},
      {"a shortcut at a name the ini files do not declare",
       [&](CInstallationData &id, const std::string &) {
         auto *pia = Added<CInstallActionCreateShortcut>(id);
         pia->SetLinkFile(("$" + strHome + "Desktop/mine.txt").c_str());
         pia->ia_iaCreateDir.ia_strPathFound = pia->ia_iaCreateDir.ia_strPath;
         pia->ia_iPlaced = 1;
       },
       Home("Desktop/mine.txt")},
      {"a folder outside",
       [&](CInstallationData &id, const std::string &) {
         auto *pia = Added<CInstallActionCreateDirectory>(id);
         pia->SetPath(("$" + strHome + "Music/").c_str());
         pia->ia_strPathFound = ("$" + strHome).c_str();
       },
       Home("Music")},
      {"another product's registry value",
       [&](CInstallationData &id, const std::string &) {
         auto *pia = Added<CInstallActionSetRegKey>(id);
         pia->Set(PRECIOUS_KEY, "x");
         pia->ia_iReplaced = 0;
       },
       PRECIOUS_KEY},
      {"a copy without stamps at the user's file inside",
       [&](CInstallationData &id, const std::string &strDst) {
         auto *pia = Added<CInstallActionCopyFile>(id);
         pia->Set("$/nowhere", ("$" + strDst + "Mine.txt").c_str(), -1);
         pia->ia_iaCreateDir.ia_strPathFound = pia->ia_iaCreateDir.ia_strPath;
       },
       "Mine.txt"},
  };
  int i = 0;
  for (const Case &c : acases) {
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    Install(strPrograms);
    e2e_tt.WriteFile(fs::relative(strDst + "Mine.txt", e2e_tt.Root()).string(), "the user's own inside");
    EditRecord(strDst, [&](CInstallationData &id) { c.fnEdit(id, strDst); });
    const DrivenProcess dp = Uninstall(strDst, E2E_UNINSTALL);
    ExpectTheUsersThingsWhole(c.strName);
    EXPECT_EQ(e2e_tt.ReadFile(fs::relative(strDst + "Mine.txt", e2e_tt.Root()).string()), "the user's own inside")
        << c.strName;
    EXPECT_EQ(dp.TitleOf("DlgUninstallDone"), "Not everything could be removed") << c.strName;
    std::string strPage;
    for (const std::string &str : dp.TextsOf("DlgUninstallDone")) strPage += E2ESqueezed(str);
    EXPECT_NE(strPage.find(E2ESqueezed(c.strNamed)), std::string::npos) << c.strName << "\n" << strPage;
    // The installation itself is gone: its files (the log, which names
    // what stayed, aside), its values.
    EXPECT_FALSE(fs::exists(strDst + "Bin/Uninstall.exe")) << c.strName;
    EXPECT_FALSE(fs::exists(strDst + "Installation.dat")) << c.strName;
    for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << c.strName;
  }
}

// A record in a folder anyone may write, or a record of another user's, is
// not obeyed without a question: "No" changes nothing and the last page
// says so, "Yes" uninstalls.
TEST_F(UninstallRecordTrust, ARecordOthersCouldWriteNeedsTheUsersYes) {
  struct Case {
    const char *strName;
    bool bOtherUser;  // the record belongs to another user (else: the folder is anyone's)
    bool bYes;
  } const acases[] = {
      {"a folder anyone may write, no", false, false},
      {"a folder anyone may write, yes", false, true},
      {"another user's record, no", true, false},
  };
  int i = 0;
  for (const Case &c : acases) {
    if (c.bOtherUser && geteuid() != 0) continue;  // only the superuser gives a file away
    const std::string strPrograms = "programs-" + std::to_string(++i);
    const std::string strDst = DestinationOf(strPrograms);
    Install(strPrograms);
    if (c.bOtherUser) {
      ASSERT_EQ(chown((strDst + "Installation.dat").c_str(), 65534, 65534), 0);
    } else {
      ASSERT_EQ(chmod(strDst.c_str(), 0777), 0);
    }
    const StringList astrBefore = FilesUnder(strDst);
    Started st = Start(strDst + "Bin/Uninstall.exe", {},
                       std::string("box anyway?\n") + (c.bYes ? "key Alt+Y\n" + std::string(E2E_UNINSTALL)
                                                              : "key Alt+N\npage DlgUninstallDone\nkey Enter\n"));
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 2u) << RunLog(st);
    const DrivenProcess &dp = dr.dr_aProcesses[1];
    ASSERT_EQ(dp.dp_astrBoxes.size(), 1u) << c.strName;
    EXPECT_NE(E2ESqueezed(dp.dp_astrBoxes[0]).find(E2ESqueezed("was not written by you, or others can change it")),
              std::string::npos)
        << dp.dp_astrBoxes[0];
    if (c.bYes) {
      EXPECT_EQ(dp.PageNames(), E2E_UNINSTALL_PAGES) << c.strName;
      EXPECT_FALSE(fs::exists(strDst)) << c.strName;
      for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << c.strName;
    } else {
      // Only the last page, which says that nothing was removed.
      EXPECT_EQ(dp.PageNames(), StringList{"DlgUninstallDone"}) << c.strName;
      EXPECT_EQ(dp.TitleOf("DlgUninstallDone"), "Nothing was removed") << c.strName;
      EXPECT_EQ(FilesUnder(strDst), astrBefore) << c.strName;
      for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_NE(RegistryValue(str), "(none)") << c.strName;
      // Left for the next case, which installs elsewhere.
      for (const std::string &str : E2E_REGISTRY_VALUES) {
        sysRegDeleteValue(("HKEY_CURRENT_USER\\Software\\Quorvel\\Sample\\" + str).c_str());
      }
    }
  }
}
