#include "os/os_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

// Every opening that must not follow a link at the file's name, at a link to
// a file of the user's: refused with its error, the file unchanged.
TEST(OsFileLinks, OpeningsThatNeverFollowALink) {
  CTempTree tt;
  tt.WriteFile("mine.txt", "mine");
  fs::create_symlink(tt.Path("mine.txt"), tt.Path("link"));
  const std::string strLink = tt.Path("link");
  const struct {
    const char *strName;
    std::function<SLONG(void)> pfOpen;  // the descriptor or -errno
    SLONG slError;
  } acase[] = {
      {"create", [&] { return osFileOpen(strLink.c_str(), OFM_CREATE | OFM_NOFOLLOW); }, ELOOP},
      {"append", [&] { return osFileOpen(strLink.c_str(), OFM_OPENALWAYS | OFM_NOFOLLOW); }, ELOOP},
      {"read", [&] { return osFileOpen(strLink.c_str(), OFM_READ | OFM_NOFOLLOW); }, ELOOP},
      {"new", [&] { return osFileOpen(strLink.c_str(), OFM_CREATENEW); }, EEXIST},
      {"lock", [&] { return osFileLockExclusive(strLink.c_str(), 0644); }, ELOOP},
      {"log stream", [&] {
         SLONG slError = 0;
         FILE *pfile = osFileOpenStreamNoFollow(strLink.c_str(), "a+", slError);
         if (pfile != nullptr) std::fclose(pfile);
         return -slError;
       }, ELOOP},
  };
  for (const auto &c : acase) {
    const SLONG h = c.pfOpen();
    if (h >= 0) osFileClose(h);
    EXPECT_EQ(h, -c.slError) << c.strName;
    EXPECT_EQ(tt.ReadFile("mine.txt"), "mine") << c.strName;
    EXPECT_TRUE(fs::is_symlink(strLink)) << c.strName;
  }
  // Without the flag, as before, the link is followed.
  const SLONG h = osFileOpen(strLink.c_str(), OFM_READ);
  EXPECT_GE(h, 0);
  if (h >= 0) osFileClose(h);
}

// A lock file another user can open to test it; a second holder is turned
// away; deleted by its holder, the name is free for the next run at once.
TEST(OsFileLinks, LockFileForEveryone) {
  CTempTree tt;
  const std::string strLock = tt.Path("Installation.lock");
  const mode_t modeOld = umask(077);
  const SLONG hFirst = osFileLockExclusive(strLock.c_str(), 0644);
  umask(modeOld);
  ASSERT_GE(hFirst, 0);
  struct stat st;
  ASSERT_EQ(stat(strLock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(osFileLockExclusive(strLock.c_str(), 0644), -EWOULDBLOCK);
  EXPECT_EQ(osFileDeleteLocked(hFirst, strLock.c_str()), 0);
  EXPECT_FALSE(fs::exists(strLock));
  const SLONG hNext = osFileLockExclusive(strLock.c_str(), 0644);
  EXPECT_GE(hNext, 0);
  // The first holder's file is gone: it cannot delete the next one's.
  EXPECT_EQ(osFileDeleteLocked(hFirst, strLock.c_str()), ENOENT);
  EXPECT_TRUE(fs::exists(strLock));
  osFileClose(hFirst);
  if (hNext >= 0) osFileClose(hNext);
}
