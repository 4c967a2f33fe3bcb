#include "os/os_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/temp_tree.h"

// A folder's volume is synced; anything that is no folder is its error.
TEST(OsDir, SyncVolumeOfAFolder) {
  CTempTree tt;
  tt.WriteFile("file.txt", "x");
  const struct {
    std::string strPath;
    SLONG slError;
  } acase[] = {{tt.Root(), 0}, {tt.Path("missing/"), ENOENT}, {tt.Path("file.txt"), ENOTDIR}};
  for (const auto &c : acase) EXPECT_EQ(osSyncVolume(c.strPath.c_str()), c.slError) << c.strPath;
}
