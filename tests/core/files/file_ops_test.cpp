/*
 * Checks renaming, deleting and querying files against a real folder tree, which each test builds
 * for itself with CRootedTree. Paths given to the functions are relative to that tree and often
 * differ in case from the names on disk, while results are checked through the tree or the native
 * path. One test also sets a fake archive to see how archive folders are answered.
 */
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "tests/core/files/fake_archive.h"
#include "tests/core/files/files_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
using std::string;
}  // namespace

TEST(FileOpsRename, NeverReplacesAndCreatesFolders) {
  CRootedTree tt;
  tt.WriteFile("a.txt", "A");
  tt.WriteFile("b.txt", "B");
  // The target exists, so the call must throw and leave both files alone. The text after the two
  // native paths is not compared.
  const string strError = ThrownMessage([] { filRenameFile("a.txt", "b.txt"); });
  EXPECT_EQ(strError.rfind("Cannot rename file " + tt.Path("a.txt") + " to " + tt.Path("b.txt") + ". ", 0), 0u)
      << strError;
  EXPECT_EQ(tt.ReadFile("b.txt"), "B");
  // The source is found although its case differs, and the two missing folders are made on the
  // way.
  filRenameFile("A.TXT", "New/Deeper/c.txt");
  EXPECT_EQ(tt.ReadFile("New/Deeper/c.txt"), "A");
  EXPECT_FALSE(tt.Exists("a.txt"));
}

TEST(FileOpsDelete, TreeKeepsWhatLinksPointTo) {
  CRootedTree tt;
  tt.WriteFile("Outside/keep.txt", "k");
  tt.WriteFile("Tree/a.txt", "");
  tt.WriteFile("Tree/Sub/b.txt", "");
  // Two links lie inside the tree, one to a folder and one to a file, so following either while
  // deleting would lose keep.txt.
  std::filesystem::create_directory_symlink(tt.Path("Outside"), tt.Path("Tree/Sub/LinkDir"));
  std::filesystem::create_symlink(tt.Path("Outside/keep.txt"), tt.Path("Tree/link.txt"));
  std::filesystem::create_directory_symlink(tt.Path("Outside"), tt.Path("TopLink"));
  filDeleteDirectoryTree("tree/");
  EXPECT_FALSE(tt.Exists("Tree"));
  // Here the named tree is itself a link. It is removed, and the folder it leads to stays, even
  // though the path ends in a slash.
  filDeleteDirectoryTree("TopLink/");
  EXPECT_FALSE(tt.Exists("TopLink"));
  EXPECT_EQ(tt.ReadFile("Outside/keep.txt"), "k");
}

TEST(FileOpsDelete, FilesAndFoldersReportFailures) {
  CRootedTree tt;
  tt.WriteFile("Full/x.txt", "");
  filDeleteFile("full/X.txt");
  EXPECT_FALSE(tt.Exists("Full/x.txt"));
  const string strFileError = ThrownMessage([] { filDeleteFile("gone.txt"); });
  EXPECT_EQ(strFileError.rfind("Cannot delete file " + tt.Path("gone.txt") + ". ", 0), 0u) << strFileError;
  tt.WriteFile("Full/y.txt", "");
  // The folder still holds y.txt, so it is refused. Once that file is gone, the same call
  // succeeds.
  EXPECT_EQ(ThrownMessage([] { filDeleteDirectory("Full/"); }), "Cannot delete directory Full/.");
  filDeleteFile("Full/y.txt");
  filDeleteDirectory("Full/");
  EXPECT_FALSE(tt.Exists("Full"));
}

TEST(FileOpsQueries, ExistenceAttributesAndSpace) {
  CRootedTree tt;
  tt.WriteFile("Dir/file.txt", "abc");
  tt.WriteFile("ro.txt", "");
  // With no write permission left for anyone, the file counts as read-only.
  std::filesystem::permissions(tt.Path("ro.txt"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // None of these files was created: a name ending in ".module", in upper or lower case, counts as
  // existing.
  for (const char *strModule : {"Bin/Engine.module", "x/y.MODULE", "z.Module"}) {
    EXPECT_TRUE(filFileExistsOnDisk(strModule)) << strModule;
  }
  EXPECT_TRUE(filFileExistsOnDisk("Dir/"));
  EXPECT_FALSE(filFileExistsOnDisk("Dir/none.txt"));
  EXPECT_TRUE(filIsFileReadOnly("ro.txt"));
  EXPECT_FALSE(filIsFileReadOnly("Dir/file.txt"));
  EXPECT_FALSE(filIsFileReadOnly("none.txt"));

  CFakeArchive fa({"", "Packed/", "Packed/p.txt"});
  filSetArchiveTable(&fa);
  struct Case {
    string strNative;
    BOOL bExists;
  };
  // A folder on disk is found with or without the final slash, a file never. An archive folder
  // needs the slash, since its entry name ends in one.
  const Case acase[] = {{tt.Path("Dir"), TRUE},     {tt.Path("Dir/"), TRUE},    {tt.Path("Dir/file.txt"), FALSE},
                        {tt.Path("Packed/"), TRUE}, {tt.Path("Packed"), FALSE}, {tt.Path("Nothing/"), FALSE}};
  for (const Case &c : acase) EXPECT_EQ(filNativeDirectoryExists(c.strNative.c_str()), c.bExists) << c.strNative;
  // The table is a local object behind a global setting, so it must be taken out before the test
  // ends.
  filSetArchiveTable(nullptr);

  Time tm;
  EXPECT_TRUE(filGetNativeFileTime("Dir/file.txt", tm));
  EXPECT_GT(timGetWholeSeconds(tm), 1000000000);
  EXPECT_FALSE(filGetNativeFileTime("none.txt", tm));
  // Neither the file nor its folders exist, yet the free space is still found.
  EXPECT_GT(filGetDiskFreeSpace("Not/Yet/There.txt"), 0);
  EXPECT_EQ(filGetDiskFreeSpace("$/"), 0);
  const CStaticStackArray<CString> astrRoots = filGetDriveRoots();
  ASSERT_EQ(astrRoots.Count(), 1);
  EXPECT_STREQ(astrRoots[0].Text(), "$/");
  EXPECT_STREQ(filGetNativeSeparator(), "/");
  EXPECT_FALSE(filGetModuleFileName().IsEmpty());
}
