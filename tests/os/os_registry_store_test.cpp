/*
 * Checks the registry store, which keeps its values in text files, and the shell folders it
 * answers for when it holds no value. The fixture steers the store through environment variables
 * into a new temporary HOME for each test, so the user's own settings are not touched. Tests
 * write, read and delete through the regStore functions, compare the file's text directly, and
 * fork children to show that values cross processes and that writers running side by side keep
 * each other's values.
 */
#include "core/system/registry_store.h"
#include "core/system/shell_folders.h"
#include "os/os_registry_store.h"
#include "os/os_text_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// A private HOME with the registry store below it.
class RegistryStore : public testing::Test {
protected:
  fs::path rs_pathHome;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array; afterwards
    // it holds the folder's path.
    char achTemplate[] = "/tmp/quorvel-registry-XXXXXX";
    ASSERT_NE(mkdtemp(achTemplate), nullptr);
    rs_pathHome = achTemplate;
    setenv("HOME", achTemplate, 1);
    // Both XDG variables would take precedence over the defaults below HOME that the tests expect.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("QUORVEL_REGISTRY_DIR", (rs_pathHome / "store").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(rs_pathHome); }

  static std::string Read(RegRootKey rrk, const char *strKey, const char *strName) {
    RegStoredValue rsv;
    // A marker instead of an empty string, so a missing value differs from a stored empty one.
    if (!regStoreRead(rrk, strKey, strName, rsv)) return "<none>";
    return rsv.rsv_strText;
  }
};

// Runs the function in a child process; its result is the exit code.
int InChild(int (*pfChild)(void *), void *pv) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and the flushing of output buffers copied from the parent, which
  // would otherwise run a second time in the child.
  if (pid == 0) _exit(pfChild(pv));
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  // A child ended by a signal gives -1, which no real exit code (0 to 255) can equal.
  return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}
}  // namespace

TEST_F(RegistryStore, WriteReadDeleteRoundTrip) {
  EXPECT_EQ(Read(RRK_CURRENT_USER, "Software\\Game", "Path"), "<none>");
  ASSERT_TRUE(regStoreWriteString(RRK_CURRENT_USER, "Software\\Game", "Path", "/opt/game \"x\"\\y"));
  // Key and value names are found ignoring case, while the file text below keeps them as they were
  // written.
  EXPECT_EQ(Read(RRK_CURRENT_USER, "software\\GAME", "PATH"), "/opt/game \"x\"\\y");
  EXPECT_EQ(Read(RRK_LOCAL_MACHINE, "Software\\Game", "Path"), "<none>");

  std::string strText;
  ASSERT_TRUE(osReadTextFile((rs_pathHome / "store" / "HKEY_CURRENT_USER.reg").string(), strText));
  // Quotes and backslashes in a value are each stored with a backslash before them, so "x"\y
  // becomes \"x\"\\y in the file.
  EXPECT_EQ(strText, "[HKEY_CURRENT_USER\\Software\\Game]\n\"Path\"=\"/opt/game \\\"x\\\"\\\\y\"\n");

  EXPECT_TRUE(regStoreDeleteValue(RRK_CURRENT_USER, "Software\\Game", "path"));
  EXPECT_EQ(Read(RRK_CURRENT_USER, "Software\\Game", "Path"), "<none>");
  EXPECT_FALSE(regStoreDeleteValue(RRK_CURRENT_USER, "Software\\Game", "Path"));
  // A value takes one line of the file, and text with a line feed in it is refused.
  EXPECT_FALSE(regStoreWriteString(RRK_CURRENT_USER, "Software\\Game", "Path", "two\nlines"));
  EXPECT_FALSE(regStoreWriteString(RegRootKey(7), "Software\\Game", "Path", "x"));
}

TEST_F(RegistryStore, AnotherProcessSeesTheValue) {
  ASSERT_TRUE(regStoreWriteString(RRK_LOCAL_MACHINE, "SOFTWARE\\Game", "Version", "1.2"));
  // The child answers 7 for success, so neither an ordinary exit with 0 nor a crash can pass for
  // it.
  const int iSeen = InChild(
      [](void *) -> int { return Read(RRK_LOCAL_MACHINE, "SOFTWARE\\Game", "Version") == "1.2" ? 7 : 1; }, nullptr);
  EXPECT_EQ(iSeen, 7);
}

TEST_F(RegistryStore, ConcurrentWritersLoseNothing) {
  constexpr int ctValues = 40;
  auto pfWriter = [](void *pv) -> int {
    const char *strPrefix = static_cast<const char *>(pv);
    for (int i = 0; i < ctValues; i++) {
      const std::string strName = std::string(strPrefix) + std::to_string(i);
      if (!regStoreWriteString(RRK_CURRENT_USER, "Software\\Race", strName, strName)) return 1;
    }
    return 0;
  };
  const pid_t pidA = fork();
  if (pidA == 0) _exit(pfWriter(const_cast<char *>("a")));
  // Started before the first child is waited for, so both write to the same file at the same time.
  // If a write began from text read before the other's latest change, it would drop that value and
  // one of the 80 reads below would fail.
  const pid_t pidB = fork();
  if (pidB == 0) _exit(pfWriter(const_cast<char *>("b")));
  for (pid_t pid : {pidA, pidB}) {
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
  }
  for (const char *strPrefix : {"a", "b"}) {
    for (int i = 0; i < ctValues; i++) {
      const std::string strName = strPrefix + std::to_string(i);
      EXPECT_EQ(Read(RRK_CURRENT_USER, "Software\\Race", strName.c_str()), strName);
    }
  }
}

TEST_F(RegistryStore, FolderFromEnvironment) {
  // The order of choice is QUORVEL_REGISTRY_DIR, then an absolute XDG_CONFIG_HOME, then .config
  // below HOME.
  EXPECT_EQ(osGetRegistryFolder(), (rs_pathHome / "store").string());
  unsetenv("QUORVEL_REGISTRY_DIR");
  EXPECT_EQ(osGetRegistryFolder(), (rs_pathHome / ".config/quorvel/registry").string());
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(osGetRegistryFolder(), "/somewhere/config/quorvel/registry");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(osGetRegistryFolder(), (rs_pathHome / ".config/quorvel/registry").string());
}

TEST_F(RegistryStore, UnwritableFolderFails) {
  // No folder can be made in /proc, not even by root, so the write fails whoever runs the test.
  setenv("QUORVEL_REGISTRY_DIR", "/proc/quorvel-cannot-be-here", 1);
  EXPECT_FALSE(regStoreWriteString(RRK_CURRENT_USER, "Software\\Game", "Path", "x"));
  EXPECT_EQ(Read(RRK_CURRENT_USER, "Software\\Game", "Path"), "<none>");
}

TEST_F(RegistryStore, ShellFoldersFromUserFolders) {
  const char *const strKey = "Software\\Vendor\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string strHome = rs_pathHome.string();
  // Without a user-dirs file the usual folders under HOME.
  EXPECT_EQ(Read(RRK_CURRENT_USER, strKey, "Desktop"), strHome + "/Desktop");
  EXPECT_EQ(Read(RRK_CURRENT_USER, strKey, "programs"), strHome + "/.local/share/applications");
  EXPECT_EQ(Read(RRK_LOCAL_MACHINE, strKey, "Common Programs"), "/usr/share/applications");
  // The "Common" names are answered under the local machine root only.
  EXPECT_EQ(Read(RRK_CURRENT_USER, strKey, "Common Programs"), "<none>");
  EXPECT_EQ(Read(RRK_CURRENT_USER, "Software\\Other", "Desktop"), "<none>");

  fs::create_directories(rs_pathHome / ".config");
  // Written after the first lookups and expected to count at once, so the folders cannot be
  // remembered from an earlier read. $HOME in an entry is expanded, and a folder without an entry,
  // such as VIDEOS, falls back to the default name below HOME.
  std::ofstream(rs_pathHome / ".config" / "user-dirs.dirs")
      << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"/srv/music\"\n";
  EXPECT_EQ(Read(RRK_LOCAL_MACHINE, "SOFTWARE\\V\\User Shell Folders", "Common Desktop"), strHome + "/Schreibtisch");
  EXPECT_EQ(sysGetUserFolder("MUSIC", "Music"), "/srv/music");
  EXPECT_EQ(sysGetUserFolder("VIDEOS", "Videos"), strHome + "/Videos");

  // A value in the store wins.
  ASSERT_TRUE(regStoreWriteString(RRK_CURRENT_USER, strKey, "Desktop", "/elsewhere"));
  EXPECT_EQ(Read(RRK_CURRENT_USER, strKey, "Desktop"), "/elsewhere");
}
