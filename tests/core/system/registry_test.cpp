/*
 * Checks the registry calls that work on full paths: how a path splits into root, key and value
 * name, and how strings and numbers are written, read and deleted in a store on disk. Tests that
 * touch the store share a fixture that points an environment variable at a directory of their own.
 * They also pin down conversions between text and numbers, the longest readable text, and the
 * processor clock, which the system supplies when nothing is stored.
 */
#include "core/system/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// The last backslash separates key and value name, so a trailing one leaves the name empty. A root
// is recognised only when a key follows it: HKEY_LOCAL_MACHINE\Value has nothing between root and
// name, so the root's name becomes an ordinary key under the current user.
TEST(RegistryPath, Parse) {
  struct Case {
    const char *strPath;
    RegRootKey rrk;
    const char *strKey, *strName;
  } const acases[] = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Y", RRK_LOCAL_MACHINE, "SOFTWARE\\X", "Y"},
      {"HKEY_CLASSES_ROOT\\.txt\\", RRK_CLASSES_ROOT, ".txt", ""},
      {"HKEY_CURRENT_CONFIG\\A\\B", RRK_CURRENT_CONFIG, "A", "B"},
      {"HKEY_USERS\\S\\V", RRK_USERS, "S", "V"},
      {"HKEY_CURRENT_USER\\Software\\Game\\Path", RRK_CURRENT_USER, "Software\\Game", "Path"},
      {"hkey_local_machine\\Software\\Game\\Path", RRK_LOCAL_MACHINE, "Software\\Game", "Path"},
      // No known root: the whole key path under the current user.
      {"Software\\Game\\Path", RRK_CURRENT_USER, "Software\\Game", "Path"},
      {"HKEY_NOWHERE\\Game\\Path", RRK_CURRENT_USER, "HKEY_NOWHERE\\Game", "Path"},
      {"HKEY_LOCAL_MACHINE\\Value", RRK_CURRENT_USER, "HKEY_LOCAL_MACHINE", "Value"},
      {"Name", RRK_CURRENT_USER, "", "Name"},
      {"", RRK_CURRENT_USER, "", ""},
  };
  for (const Case &c : acases) {
    RegRootKey rrk = RRK_USERS;
    // No case expects "old", so a result left unwritten would show up, also where an empty string
    // is expected.
    CString strKey = "old", strName = "old";
    sysParseRegistryPath(c.strPath, rrk, strKey, strName);
    EXPECT_EQ(rrk, c.rrk) << c.strPath;
    EXPECT_STREQ(strKey.Text(), c.strKey) << c.strPath;
    EXPECT_STREQ(strName.Text(), c.strName) << c.strPath;
  }
}

namespace {
class RegistryValues : public testing::Test {
protected:
  std::filesystem::path rv_pathStore;
  void SetUp() override {
    // Process id and test name make the directory unique, so test programs running side by side do
    // not share a store.
    rv_pathStore = std::filesystem::path(testing::TempDir()) /
                   ("quorvel-registry-" + std::to_string(getpid()) + "-" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run with the same name may have left. The directory is not
    // created here, so the first write has to cope with its absence.
    std::filesystem::remove_all(rv_pathStore);
    setenv("QUORVEL_REGISTRY_DIR", rv_pathStore.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(rv_pathStore); }
};
}  // namespace

TEST_F(RegistryValues, WriteReadDelete) {
  const char *const strPath = "HKEY_CURRENT_USER\\Software\\Game\\InstallPath";
  CString strValue = "untouched";
  // A failed read must leave the caller's string as it was, so a default can be put there
  // beforehand.
  EXPECT_FALSE(sysRegReadString(strPath, strValue));
  EXPECT_STREQ(strValue.Text(), "untouched");
  ASSERT_TRUE(sysRegWriteString(strPath, "/opt/g\u00e4me"));
  // The path without a root falls to the current user, and case is ignored, so this names the
  // value written above.
  ASSERT_TRUE(sysRegReadString("Software\\Game\\installpath", strValue));
  EXPECT_STREQ(strValue.Text(), "/opt/g\u00e4me");
  EXPECT_TRUE(sysRegDeleteValue(strPath));
  EXPECT_FALSE(sysRegReadString(strPath, strValue));
  EXPECT_FALSE(sysRegDeleteValue(strPath));
}

TEST_F(RegistryValues, KindsAreNotChecked) {
  std::filesystem::create_directories(rv_pathStore);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // first read.
  std::ofstream(rv_pathStore / "HKEY_LOCAL_MACHINE.reg")
      << "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\n"
         "\"~MHz\"=dword:00000bb8\n"
         "\"Letters\"=dword:00420041\n"
         "\"Empty\"=\"\"\n"
         "\"One\"=\"A\"\n"
         "\"Two\"=\"AB\"\n";
  const CString strKey = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";
  // Values convert through their bytes as UTF-16. 0x00420041 is stored as 41 00 42 00 and reads as
  // "AB"; 0x0BB8 is one character followed by a zero. The other way, a text and its terminator
  // must fit into four bytes: "A" takes exactly four and gives 0x41, while "AB" needs six and
  // fails.
  struct Case {
    const char *strName;
    BOOL bDWORD;
    ULONG ulDWORD;
    BOOL bText;
    const char *strText;
  } const acases[] = {
      {"~MHz", TRUE, 3000, TRUE, "\u0bb8"}, {"Letters", TRUE, 0x00420041, TRUE, "AB"},
      {"Empty", TRUE, 0, TRUE, ""},         {"One", TRUE, 0x41, TRUE, "A"},
      {"Two", FALSE, 0, TRUE, "AB"},        {"Missing", FALSE, 0, FALSE, ""},
  };
  for (const Case &c : acases) {
    ULONG ul = 0;
    CString str;
    EXPECT_EQ(sysRegReadDWORD(strKey + c.strName, ul), c.bDWORD) << c.strName;
    // A failed read promises nothing about the number, so it is compared only on success.
    if (c.bDWORD) {
      EXPECT_EQ(ul, c.ulDWORD) << c.strName;
    }
    EXPECT_EQ(sysRegReadString(strKey + c.strName, str), c.bText) << c.strName;
    if (c.bText) {
      EXPECT_STREQ(str.Text(), c.strText) << c.strName;
    }
  }
}

TEST_F(RegistryValues, LongTextsCannotBeRead) {
  const std::string strFits(1023, 'x');
  // The limit of 1023 characters applies to reading: one more can still be written, but then the
  // read fails.
  const std::string strTooLong(1024, 'x');
  ASSERT_TRUE(sysRegWriteString("Software\\Game\\Fits", strFits.c_str()));
  ASSERT_TRUE(sysRegWriteString("Software\\Game\\TooLong", strTooLong.c_str()));
  CString str;
  EXPECT_TRUE(sysRegReadString("Software\\Game\\Fits", str));
  EXPECT_EQ(str.Length(), 1023);
  EXPECT_FALSE(sysRegReadString("Software\\Game\\TooLong", str));
}

TEST_F(RegistryValues, ProcessorClockComesFromTheSystem) {
  const char *const strPath = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz";
  ULONG ulMHz = 0;
  std::ifstream ifCpu("/proc/cpuinfo");
  // Some kernels list no clock in /proc/cpuinfo, and then the read has to fail. The fixture's
  // store is empty, so a number can come only from the system.
  const bool bKernelSays = std::string(std::istreambuf_iterator<char>(ifCpu), {}).find("cpu MHz") != std::string::npos;
  EXPECT_EQ(sysRegReadDWORD(strPath, ulMHz), bKernelSays ? TRUE : FALSE);
  if (bKernelSays) {
    EXPECT_GT(ulMHz, 0u);
  }
  // Other processors and other names are not described.
  EXPECT_FALSE(sysRegReadDWORD("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1\\~MHz", ulMHz));
  EXPECT_FALSE(sysRegReadDWORD("HKEY_CURRENT_USER\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", ulMHz));
  // A stored value wins: see KindsAreNotChecked.
}
