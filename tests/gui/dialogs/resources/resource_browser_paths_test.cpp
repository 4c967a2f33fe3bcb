/*
 * Exercises the path functions behind the resource browser, where one string can name a disk
 * folder, an object inside a container file, a custom tree or the top level "@". The tests build
 * custom trees and temporary files through the shared fixture, pass path strings to the gui
 * functions, and then check the returned text, the tree in memory or the captured console output.
 * Search results own heap objects, so they go through TextsOf, which frees them. Tree paths come
 * from GetPath() and are extended with "Name/" to reach directories inside the tree.
 */
#include "gui/dialogs/resources/resource_browser_paths.h"

#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "tests/gui/dialogs/resources/custom_tree_fixture.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
class BrowserPathNaming : public CustomTreeFixture {};
class BrowserPathCopy : public CustomTreeFixture {};
class BrowserPathSearch : public CustomTreeFixture {};
class BrowserPathDelete : public CustomTreeFixture {};

// Consumes the results: the array is empty afterwards and can be handed to another search. The
// cast is unchecked, so this fits only results whose objects are CString.
std::vector<std::string> TextsOf(CStaticStackArray<CMetaPointer> &amp) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < amp.Count(); i++) {
    // The text is copied into a std::string first, because the object holding it is deleted on the
    // next line.
    astr.push_back(static_cast<CString *>(amp[i].mp_pvObject)->Text());
    mdDeleteObject(amp[i].mp_pdtType, amp[i].mp_pvObject);
  }
  amp.Clear();
  return astr;
}

// Keeps the container's order and letter case, so one comparison with a vector checks count, order
// and spelling together.
std::vector<std::string> DirectoryNames(const CDynamicContainer<CCustomTreeDirectory> &cctd) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < cctd.Count(); i++) astr.push_back(cctd[i]->ctd_strName.Text());
  return astr;
}
}  // namespace

TEST_F(BrowserPathNaming, KindsAndExistence) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  // Gives the "Textures/" and "Textures/Wall.tex|" rows something real to find; without it both
  // would answer FALSE.
  af_tt.WriteFile("Textures/Wall.tex", "x");
  const CString strTree = pct->GetPath();
  const struct {
    CString strPath;
    ResourcePathKind rpk;
    BOOL bExists;
  } acase[] = {
      {"@", RPK_TOP, TRUE},
      {strTree, RPK_CUSTOM_TREE, TRUE},
      {strTree + "Missing/", RPK_CUSTOM_TREE, FALSE},
      {"$/", RPK_DISK, TRUE},
      {"", RPK_DISK, TRUE},
      {"Textures/", RPK_DISK, TRUE},
      {"Textures/Wall.tex", RPK_DISK, FALSE},  // a plain file is no place
      {"Textures/Wall.tex|", RPK_DISK, TRUE},
      {"Missing/", RPK_DISK, FALSE},
  };
  for (const auto &c : acase) {
    // The kind does not depend on existence: "Missing/" below the tree is still RPK_CUSTOM_TREE,
    // although the next check expects it not to exist.
    EXPECT_EQ(guiGetResourcePathKind(c.strPath), c.rpk) << c.strPath.Text();
    EXPECT_EQ(guiResourcePathExists(c.strPath), c.bExists) << c.strPath.Text();
  }
  EXPECT_TRUE(guiIsResourceRootPath("$/"));
  EXPECT_TRUE(guiIsResourceRootPath("@"));
  EXPECT_FALSE(guiIsResourceRootPath(""));
  // One file-system root: no drive letters.
  EXPECT_FALSE(guiIsDriveRootPath("$/"));
  // A relative path has the file system root "$/" as its root, while a path inside a tree stops at
  // the tree's own path and not at "@".
  EXPECT_STREQ(guiGetResourcePathRoot("Textures/Wall.tex"), "$/");
  EXPECT_STREQ(guiGetResourcePathRoot(strTree + "A/"), strTree);
  EXPECT_STREQ(guiGetResourcePathRoot("@"), "@");
}

TEST_F(BrowserPathNaming, ParentsNamesAndDisplay) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  ASSERT_NE(pct->ct_ctdRootDirectory.AddDirectory("A"), nullptr);
  const CString strTree = pct->GetPath();
  // A "$" before an absolute path gives its virtual spelling: a root of /tmp/x would become
  // "$/tmp/x".
  const CString strRootAbsolute = CString("$") + af_tt.Root().c_str();
  EXPECT_STREQ(guiGetResourcePathParent(strTree, FALSE), "@");
  EXPECT_STREQ(guiGetResourcePathParent(strTree + "A/", FALSE), strTree);
  // With TRUE, going up from the root directory leads to "@", whether it is written as the empty
  // path or in full. With FALSE the empty path gets its ordinary parent directory.
  EXPECT_STREQ(guiGetResourcePathParent("", TRUE), "@");
  EXPECT_STREQ(guiGetResourcePathParent(strRootAbsolute, TRUE), "@");
  EXPECT_STREQ(guiGetResourcePathParent("", FALSE), filGetParentDirectory(""));
  // Rules out that the check above passes because both sides are "@".
  EXPECT_STRNE(guiGetResourcePathParent("", FALSE), "@");
  // The container and its bar go in one step: the parent is "Textures/", not "Textures/Wall.tex".
  EXPECT_STREQ(guiGetResourcePathParent("Textures/Wall.tex|", TRUE), "Textures/");
  // The top is its own parent, so code that climbs must stop at "@" rather than wait for an empty
  // result.
  EXPECT_STREQ(guiGetResourcePathParent("@", TRUE), "@");

  const struct {
    CString strPath;
    const char *strName;
    const char *strDisplay;
  } acase[] = {
      {"", "Disk", ""},
      {"@", "@", "Root"},
      {"Models/Box.mdl|Lid", "Lid", "Models/Box.mdl|Lid"},
      {"Textures/Wall.tex", "Wall.tex", "Textures/Wall.tex"},
      {"$/usr/share/", "share", "/usr/share/"},
      {strTree, "Props", "Props/"},
      {strTree + "A/", "A", "Props/A/"},
  };
  // The name is the last part of the path, after a bar if there is one, without the closing slash.
  // The display path drops the "$" of "$/usr/share/" and starts a tree path with the tree's name.
  for (const auto &c : acase) {
    EXPECT_STREQ(guiGetResourcePathName(c.strPath), c.strName) << c.strPath.Text();
    EXPECT_STREQ(guiGetResourcePathDisplayPath(c.strPath), c.strDisplay) << c.strPath.Text();
  }
  EXPECT_STREQ(guiGetResourcePathIcon("@", FALSE).GetText(), "DrivesIcon");
  EXPECT_STREQ(guiGetResourcePathIcon("", TRUE).GetText(), "DirectoryIconChecked");
  EXPECT_STREQ(guiGetResourcePathIcon(strTree, FALSE).GetText(), "VirtualTreeIcon");
}

TEST_F(BrowserPathNaming, Listing) {
  CCustomTree *pctA = guiCreateCustomTree("A");
  CCustomTree *pctB = guiCreateCustomTree("B");
  ASSERT_NE(pctA, nullptr);
  ASSERT_NE(pctB, nullptr);
  ASSERT_NE(pctA->ct_ctdRootDirectory.AddDirectory("Sub"), nullptr);
  EXPECT_TRUE(pctA->ct_ctdRootDirectory.AddFile("Textures/Wall.tex"));
  CStaticStackArray<CString> astr;
  EXPECT_TRUE(guiListResourcePath("@", "*", astr));
  // One row for the disk, as the empty path, and one for each of the two trees.
  ASSERT_EQ(astr.Count(), 3);
  EXPECT_STREQ(astr[0], "");
  EXPECT_STREQ(astr[1], pctA->GetPath());
  EXPECT_STREQ(astr[2], pctB->GetPath());
  // Emptied so that the count of 2 below speaks of the second listing alone.
  astr.Clear();
  EXPECT_TRUE(guiListResourcePath(pctA->GetPath(), "*", astr));
  ASSERT_EQ(astr.Count(), 2);
  // A directory row carries the tree's path, but a file row is the real path of the file with no
  // trace of the tree. Deleting from a tree takes rows in these same two forms.
  EXPECT_STREQ(astr[0], pctA->GetPath() + "Sub/");
  EXPECT_STREQ(astr[1], "Textures/Wall.tex");
}

TEST_F(BrowserPathCopy, DiskFoldersBecomeCustomDirectories) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  af_tt.WriteFile("Source/Wall.tex", "x");
  af_tt.WriteFile("Source/Inner/Floor.tex", "x");
  af_tt.MakeFolder("Empty");
  EXPECT_TRUE(guiCopyToCustomTree("Source/", pct->GetPath()));
  CCustomTreeDirectory *pctdSource = pct->ct_ctdRootDirectory.FindSubdirectory("Source");
  ASSERT_NE(pctdSource, nullptr);
  ASSERT_EQ(pctdSource->ctd_cctfCustomTreeFiles.Count(), 1);
  // The entry refers to the file by its full path from the root, not by its place in the tree.
  EXPECT_STREQ(pctdSource->ctd_cctfCustomTreeFiles[0]->ctf_strFilePath, "Source/Wall.tex");
  CCustomTreeDirectory *pctdInner = pctdSource->FindSubdirectory("Inner");
  ASSERT_NE(pctdInner, nullptr);
  ASSERT_EQ(pctdInner->ctd_cctfCustomTreeFiles.Count(), 1);
  EXPECT_STREQ(pctdInner->ctd_cctfCustomTreeFiles[0]->ctf_strFilePath, "Source/Inner/Floor.tex");

  // An empty folder gives its directory, and nothing was copied into it.
  EXPECT_FALSE(guiCopyToCustomTree("Empty/", pct->GetPath()));
  // FALSE therefore does not mean that the tree is unchanged.
  EXPECT_NE(pct->ct_ctdRootDirectory.FindSubdirectory("Empty"), nullptr);
  // A plain file becomes an entry.
  EXPECT_TRUE(guiCopyToCustomTree("Source/Wall.tex", pct->GetPath()));
  // The earlier folder copy put its Wall.tex under "Source", so the root's own file list holds
  // just this one.
  EXPECT_EQ(pct->ct_ctdRootDirectory.ctd_cctfCustomTreeFiles.Count(), 1);
}

TEST_F(BrowserPathCopy, RootsAndTakenNamesAreRefused) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory &ctdRoot = pct->ct_ctdRootDirectory;
  CCustomTreeDirectory *pctdA = ctdRoot.AddDirectory("A");
  ASSERT_NE(pctdA, nullptr);
  EXPECT_TRUE(pctdA->AddFile("Textures/Wall.tex"));
  CCustomTreeDirectory *pctdB = ctdRoot.AddDirectory("B");
  ASSERT_NE(pctdB, nullptr);
  // Lower case on purpose: copying "A" into B must collide with "a", which shows that names are
  // compared without regard to case.
  CCustomTreeDirectory *pctdBA = pctdB->AddDirectory("a");
  ASSERT_NE(pctdBA, nullptr);
  const CString strTree = pct->GetPath();
  CConsoleCapture cc;
  EXPECT_FALSE(guiCopyToCustomTree(strTree, strTree + "B/"));
  EXPECT_EQ(cc.Count("Can not copy/move root directory of custom tree."), 1u);
  // The refused copy must not merge either: the "a" in B stays the same object and does not
  // receive the Wall.tex that A holds.
  EXPECT_FALSE(guiCopyToCustomTree(strTree + "A/", strTree + "B/"));
  EXPECT_EQ(cc.Count("Directory A already exist."), 1u);
  EXPECT_EQ(DirectoryNames(pctdB->ctd_cctdCustomTreeDirectories), std::vector<std::string>{"a"});
  EXPECT_EQ(pctdB->ctd_cctdCustomTreeDirectories[0], pctdBA);
  EXPECT_EQ(pctdBA->ctd_cctfCustomTreeFiles.Count(), 0);
  // Into its own subtree, the copy is a snapshot.
  EXPECT_TRUE(guiCopyToCustomTree(strTree + "B/", strTree + "B/a/"));
  // The result is B/a/B/a and goes no deeper. A copy that read the tree while adding to it would
  // meet its own output.
  EXPECT_EQ(DirectoryNames(pctdBA->ctd_cctdCustomTreeDirectories), std::vector<std::string>{"B"});
  EXPECT_EQ(DirectoryNames(pctdBA->ctd_cctdCustomTreeDirectories[0]->ctd_cctdCustomTreeDirectories),
            std::vector<std::string>{"a"});
}

// A folder holding a link to a folder above it is walked once: the link
// is never entered.
TEST_F(BrowserPathSearch, LinksToFoldersAreNotEntered) {
  af_tt.WriteFile("Loop/Wall.tex", "x");
  af_tt.WriteFile("Loop/Inner/Floor.tex", "x");
  // Back points at Loop, so a walk that followed it would find Loop/Inner/Back/Wall.tex and then
  // the same files again at every further level.
  std::filesystem::create_directory_symlink(af_tt.Path("Loop"), af_tt.Path("Loop/Inner/Back"));
  CStaticStackArray<CMetaPointer> amp;
  EXPECT_TRUE(guiFindResourceFiles("Loop/", "*.tex", amp));
  std::vector<std::string> astr = TextsOf(amp);
  // The order in which a directory walk meets files is not fixed, so the paths are sorted before
  // comparing.
  std::sort(astr.begin(), astr.end());
  EXPECT_EQ(astr, (std::vector<std::string>{"Loop/Inner/Floor.tex", "Loop/Wall.tex"}));

  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  EXPECT_TRUE(guiCopyToCustomTree("Loop/", pct->GetPath()));
  CCustomTreeDirectory *pctdInner = pct->FindDirectory(pct->GetPath() + "Loop/Inner/");
  ASSERT_NE(pctdInner, nullptr);
  // Had the copy followed the link, Inner would hold a directory named "Back".
  EXPECT_EQ(pctdInner->ctd_cctdCustomTreeDirectories.Count(), 0);

  // In a tree, entries match by their shown names.
  EXPECT_TRUE(guiFindResourceFiles(pct->GetPath(), "floor.*", amp));
  // "floor.*" finds "Floor.tex", so case is ignored here too, and the result is the entry's real
  // path rather than its place in the tree.
  EXPECT_EQ(TextsOf(amp), std::vector<std::string>{"Loop/Inner/Floor.tex"});
}

TEST_F(BrowserPathDelete, TreesTakeTheirFileAndFavourite) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  ASSERT_NE(guiCreateCustomTree("Other"), nullptr);
  // Writes the tree files to disk; the later check that the file of "Props" is gone means
  // something only if it was there before.
  guiSaveCustomTrees();
  ASSERT_TRUE(af_tt.Exists(TreeFile("Props")));
  const CString strTree = pct->GetPath();
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  ASSERT_NE(prbp, nullptr);
  // The tree is entered twice to show how duplicates are treated: three favourites less one
  // removed leave two. The counts rely on the list being empty at the start.
  for (const char *str : {"Textures/", strTree.Text(), strTree.Text()}) {
    CUserVirtualDir &uvd = prbp->rbp_auvdFavorites.Push();
    uvd.uvd_strUserName = str;
    uvd.uvd_strVirtualDir = str;
  }
  CConsoleCapture cc;
  // Below "@" the empty path is the disk's row, which can't be deleted.
  EXPECT_FALSE(guiDeleteFromCustomTree("@", ""));
  EXPECT_EQ(cc.Count("You can't delete disk directory!"), 1u);
  // The tree leaves the list here, so pct is not used after this call; strTree still carries its
  // path.
  EXPECT_TRUE(guiDeleteFromCustomTree("@", strTree));
  EXPECT_FALSE(af_tt.Exists(TreeFile("Props")));
  EXPECT_TRUE(af_tt.Exists(TreeFile("Other")));
  ASSERT_EQ(guiGetCustomTrees().Count(), 1);
  EXPECT_STREQ(guiGetCustomTrees()[0]->ct_strName, "Other");
  ASSERT_EQ(prbp->rbp_auvdFavorites.Count(), 2);  // the first of the tree's only
  EXPECT_STREQ(prbp->rbp_auvdFavorites[0].uvd_strVirtualDir, "Textures/");
  EXPECT_STREQ(prbp->rbp_auvdFavorites[1].uvd_strVirtualDir, strTree);
  // The first argument must name "@" or a place in a custom tree; for a disk folder the call
  // refuses.
  EXPECT_FALSE(guiDeleteFromCustomTree("Textures/", "Textures/Wall.tex"));

  // Entries inside a tree; a missing one still answers TRUE.
  CCustomTree *pctOther = guiGetCustomTrees()[0];
  ASSERT_NE(pctOther->ct_ctdRootDirectory.AddDirectory("A"), nullptr);
  EXPECT_TRUE(pctOther->ct_ctdRootDirectory.AddFile("Textures/Wall.tex"));
  EXPECT_TRUE(guiDeleteFromCustomTree(pctOther->GetPath(), pctOther->GetPath() + "A/"));
  EXPECT_TRUE(guiDeleteFromCustomTree(pctOther->GetPath(), "Textures/Wall.tex"));
  // TRUE is thus no proof that something was removed; a caller who needs to know must look at the
  // tree.
  EXPECT_TRUE(guiDeleteFromCustomTree(pctOther->GetPath(), "Textures/Missing.tex"));
  EXPECT_EQ(pctOther->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories.Count(), 0);
  EXPECT_EQ(pctOther->ct_ctdRootDirectory.ctd_cctfCustomTreeFiles.Count(), 0);
}

namespace {
class BrowserSmallFaultsPaths : public CustomTreeFixture {};
}  // namespace

// A file row is named by the entry's real path: an entry of the same shown
// name from another folder stays.
TEST_F(BrowserSmallFaultsPaths, DeletingAFileEntryMatchesItsWholePath) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  ASSERT_TRUE(guiAddFileToCustomDirectory(pct->GetPath(), "a/x.tex"));
  ASSERT_TRUE(guiAddFileToCustomDirectory(pct->GetPath(), "b/x.tex"));
  // Removes the entry added second. A match by the shown name "x.tex" could take "a/x.tex"
  // instead, which the last check would notice.
  EXPECT_TRUE(guiDeleteFromCustomTree(pct->GetPath(), "b/x.tex"));
  const CDynamicContainer<CCustomTreeFile> &cctf = pct->ct_ctdRootDirectory.ctd_cctfCustomTreeFiles;
  ASSERT_EQ(cctf.Count(), 1);
  EXPECT_STREQ(cctf[0]->ctf_strFilePath, "a/x.tex");
}

// The kernel's pseudo file systems are listed where the user stands, never
// walked into, by a search or by a copy into a tree.
TEST_F(BrowserSmallFaultsPaths, PseudoFileSystemsAreNotWalked) {
  const struct {
    const char *strStart;
    const char *strMask;
  } acase[] = {{"$/dev/", "*"}, {"$/proc/", "status"}};
  // Process folders under /proc each hold a "status" file, so a walk would return paths such as
  // "$/proc/1/status".
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strStart);
    CStaticStackArray<CMetaPointer> amp;
    EXPECT_TRUE(guiFindResourceFiles(c.strStart, c.strMask, amp));
    for (const std::string &str : TextsOf(amp)) {
      // Looks for a slash after the start folder. "$/dev/" is 6 characters long: "$/dev/null" has
      // none from there on, while "$/dev/pts/0" would have one at index 9.
      EXPECT_EQ(str.find('/', strlen(c.strStart)), std::string::npos) << str;
    }
  }
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CConsoleCapture cc;
  EXPECT_FALSE(guiCopyToCustomTree("$/dev/", pct->GetPath()));
  EXPECT_EQ(cc.Count(CMT_WARNING, "Can't copy $/dev/: it is no folder of files."), 1u) << cc.Text();
  // Unlike an empty folder, a refused one leaves no directory behind.
  EXPECT_EQ(pct->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories.Count(), 0);
}
