/*
 * Checks where an installer instance gets its settings before any page is shown. SetPresets takes
 * them from environment variables and from shell folders in the registry store; InitializeSettings
 * also reads the ini files and lets registry values replace their defaults. The fixture points the
 * store into a temporary tree and fixes the home variables, and the expected strings are built
 * from those same values.
 */
#include "installer/installer_instance.h"

#include "core/log/fatal.h"
#include "core/system/registry.h"
#include "tests/installer/installer_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Both keys end in a backslash so that a value name can be appended directly.
const char *const strUserFolders =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char *const strMachineFolders =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

class InstallerSettingsInit : public ::testing::Test {
protected:
  CRootedTree isi_tree;

  // The variables are process-wide and are not put back afterwards. The store's folder has to be
  // set before a test reads or writes the registry.
  void SetUp() override {
    setenv("QUORVEL_REGISTRY_DIR", isi_tree.Path("registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", isi_tree.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    setenv("HOME", "/home/tester", 1);
    setenv("USER", "tester", 1);
  }
  // Unsetting matters as much as setting: it removes values inherited from the caller's
  // environment, so that the fallbacks are reached.
  static void SetVariables(bool bSet) {
    const char *const astrNames[] = {"ProgramFiles", "SystemDrive", "SystemRoot", "USERNAME"};
    const char *const astrValues[] = {"/opt/Programs", "/mnt/c", "/mnt/c/windows", "Player"};
    for (int i = 0; i < 4; i++) {
      if (bSet)
        setenv(astrNames[i], astrValues[i], 1);
      else
        unsetenv(astrNames[i]);
    }
  }
  // What the registry store answers, in virtual form.
  static std::string StoredFolder(const std::string &strPath) {
    // A missing value is reported as a failure here, with its path, rather than only as a mismatch
    // in the long listing.
    CString strValue;
    EXPECT_TRUE(sysRegReadString(strPath.c_str(), strValue)) << strPath;
    return "$" + std::string(strValue.Text());
  }
};

// Answers at once, showing the text on standard error for the death test.
}  // namespace

TEST_F(InstallerSettingsInit, Presets) {
  // The set pass runs first, so the second one also proves that a new instance reads the
  // environment afresh.
  for (bool bSet : {true, false}) {
    SetVariables(bSet);
    CInstallerInstance ins;
    ins.SetPresets();
    // One string for the whole listing, so an extra, missing or reordered setting fails too.
    // Without the variables, ProgramFiles falls back to XDG_DATA_HOME, the system folders to the
    // root and User to USER.
    const std::string strExpected =
        std::string(bSet ? "ProgramFiles=$/opt/Programs;SystemDrive=$/mnt/c;SystemRoot=$/mnt/c/windows;User=Player;"
                         : "ProgramFiles=$/srv/data;SystemDrive=$/;SystemRoot=$/;User=tester;") +
        "StartPrograms=$/srv/data/applications;Desktop=$/home/tester/Desktop;CommonStartPrograms=" +
        StoredFolder(std::string(strMachineFolders) + "Common Programs") +
        ";CommonDesktop=$/home/tester/Desktop;DXVersionName=0.0;DXVersionNum=0;";
    EXPECT_EQ(SettingsListing(ins.ins_stsSettings), strExpected) << bSet;
  }
}

// A stored folder wins over the default below HOME, and gains the leading $ on the way into the
// setting.
TEST_F(InstallerSettingsInit, PresetsReadStoredShellFolders) {
  ASSERT_TRUE(sysRegWriteString((std::string(strUserFolders) + "Desktop").c_str(), "/srv/desk"));
  CInstallerInstance ins;
  ins.SetPresets();
  EXPECT_STREQ(ins.GetSetting("Desktop").Text(), "$/srv/desk");
}

TEST_F(InstallerSettingsInit, RegistryValuesOverIniDefaults) {
  ASSERT_TRUE(sysRegWriteString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Game\\Path", "/games/q"));
  ASSERT_TRUE(sysRegWriteString("HKEY_CURRENT_USER\\Software\\Quorvel\\Install.Dir", "/home/tester/q"));
  // The section numbers may have gaps and need not be in order. RegRead99 names an absent value
  // and RegRead50 has no Name; both must leave Kept at its ini default.
  isi_tree.WriteFile("00_Base.ini",
                     "[[Base]]\n"
                     "GamePath=default\n"
                     "Dir=default\n"
                     "Kept=default\n"
                     "[RegRead00]\n"
                     "Name=HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Game\\Path\n"
                     "Var=GamePath\n"
                     "[RegRead42]\n"
                     "Name=HKEY_CURRENT_USER\\Software\\Quorvel\\Install.Dir\n"
                     "Var=Dir\n"
                     "[RegRead99]\n"
                     "Name=HKEY_CURRENT_USER\\Software\\Quorvel\\Absent\n"
                     "Var=Kept\n"
                     "[RegRead50]\n"
                     "Var=Kept\n");
  CInstallerInstance ins;
  ins.InitializeSettings();
  // Values read through RegRead arrive as stored, without the $ that the shell folders get.
  EXPECT_STREQ(ins.GetSetting("GamePath").Text(), "/games/q");
  EXPECT_STREQ(ins.GetSetting("Dir").Text(), "/home/tester/q");
  EXPECT_STREQ(ins.GetSetting("Kept").Text(), "default");
  // Shows that InitializeSettings sets the presets as well, since the ini file never mentions this
  // name.
  EXPECT_STREQ(ins.GetSetting("DXVersionNum").Text(), "0");
}

TEST_F(InstallerSettingsInit, IniErrorIsFatal) {
  isi_tree.WriteFile("00_Base.ini", "[[Base]]\n[[Again]]\n");
  CInstallerInstance ins;
  // The call ends the process, so it runs in a child. The pattern is a regular expression, hence
  // the escaped parentheses; the 2 is the line of the second header.
  EXPECT_EXIT(ins.InitializeSettings(), ::testing::ExitedWithCode(1), "00_Base.ini\\(2\\): duplicate tag file header");
}
