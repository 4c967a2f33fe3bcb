/*
 * Checks the user's custom trees: how they and their directories are named, found, renamed and
 * filled, how they are stored as files and what happens to files that can't be used.
 * guiGetCustomTrees() reads the stored files when the list is unread, and guiReleaseCustomTrees()
 * makes it unread again, so save, release, get is the round trip that the storage tests rely on.
 * The tests work in a temporary root, and warnings are counted with a CConsoleCapture that must
 * exist before the call that gives them.
 */
#include "gui/dialogs/resources/custom_trees.h"

#include "core/errors/exception.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "tests/gui/dialogs/resources/custom_tree_fixture.h"
#include "core/log/console.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
// The three classes add nothing to the fixture and only group the tests by subject.
class CustomTreeList : public CustomTreeFixture {};
class CustomTreeDirectories : public CustomTreeFixture {};
class CustomTreeStorage : public CustomTreeFixture {};

// Every file of the test's tree whose name ends so, relative to its root.
std::vector<std::string> FilesEndingIn(const CTempTree &tt, const std::string &strEnd) {
  std::vector<std::string> astr;
  for (const auto &de : std::filesystem::recursive_directory_iterator(tt.Root())) {
    const std::string str = de.path().string();
    // The length check comes first, as the unsigned difference would wrap for a path shorter than
    // the ending.
    if (str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0) {
      astr.push_back(str.substr(tt.Root().size()));
    }
  }
  return astr;
}

// The tree's directories and files as one text: "name{files;sub{...}}".
std::string Outline(const CCustomTreeDirectory &ctd) {
  // Files come before subdirectories, both in stored order, so a changed order shows as a
  // difference too. A directory A with one file and an empty child gives
  // "A{Wall.tex=Textures/Wall.tex;Deeper{}}".
  std::string str = std::string(ctd.ctd_strName.Text()) + "{";
  for (INDEX i = 0; i < ctd.ctd_cctfCustomTreeFiles.Count(); i++) {
    str += std::string(ctd.ctd_cctfCustomTreeFiles[i]->ctf_strFileName.Text()) + "=" +
           ctd.ctd_cctfCustomTreeFiles[i]->ctf_strFilePath.Text() + ";";
  }
  for (INDEX i = 0; i < ctd.ctd_cctdCustomTreeDirectories.Count(); i++) {
    str += Outline(*ctd.ctd_cctdCustomTreeDirectories[i]);
  }
  return str + "}";
}
}  // namespace

TEST_F(CustomTreeList, NamesDifferingInCaseAreOneName) {
  CConsoleCapture cc;
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  EXPECT_STREQ(pct->ct_strFileName, TreeFile("Props").c_str());
  EXPECT_EQ(guiCreateCustomTree("PROPS"), nullptr);
  EXPECT_EQ(cc.Count("Directory PROPS already exists."), 1u);
  EXPECT_EQ(guiGetCustomTrees().Count(), 1);
  // A tree is found by its file name in angle brackets, not by its shown name, and case doesn't
  // matter here either.
  EXPECT_EQ(guiFindCustomTree(("<" + TreeFile("props") + ">/").c_str()), pct);
  EXPECT_EQ(guiFindCustomTree(("<" + TreeFile("props")).c_str()), nullptr);  // no ">"
}

// Typed names are single valid file names: a tree or directory named
// otherwise would be stored, and deleted, outside the trees' folder.
TEST_F(CustomTreeList, BadNamesAreRefused) {
  CCustomTree *pct = guiCreateCustomTree("Good");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory *pctdChild = pct->ct_ctdRootDirectory.AddDirectory("Child");
  ASSERT_NE(pctdChild, nullptr);
  for (const char *strBad : {"../x", "a/b", "", "..", "."}) {
    // A new capture for each name, so that the count of 6 below is one warning from each of the
    // six calls.
    CConsoleCapture cc;
    CString strNewPath;
    EXPECT_EQ(guiCreateCustomTree(strBad), nullptr) << strBad;
    EXPECT_FALSE(guiCreateResourceDirectory("@", strBad, strNewPath)) << strBad;
    EXPECT_EQ(pct->ct_ctdRootDirectory.AddDirectory(strBad), nullptr) << strBad;
    EXPECT_FALSE(guiCreateResourceDirectory(pct->GetPath(), strBad, strNewPath)) << strBad;
    EXPECT_FALSE(guiCreateResourceDirectory("", strBad, strNewPath)) << strBad;
    EXPECT_FALSE(pctdChild->Rename(strBad, &pct->ct_ctdRootDirectory)) << strBad;
    EXPECT_EQ(cc.Count((std::string("'") + strBad + "' is not a valid name.").c_str()), 6u) << strBad;
  }
  EXPECT_STREQ(pctdChild->ctd_strName, "Child");
  EXPECT_EQ(guiGetCustomTrees().Count(), 1);
  EXPECT_EQ(pct->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories.Count(), 1);
  // The save would write out a tree that had slipped into the list under a bad name; the search
  // covers the whole root, not only the trees' folder.
  guiSaveCustomTrees();
  EXPECT_EQ(FilesEndingIn(af_tt, ".ctr"), std::vector<std::string>{TreeFile("Good")});
  EXPECT_FALSE(af_tt.Exists("x"));
}

TEST_F(CustomTreeDirectories, FindingByPath) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory *pctdA = pct->ct_ctdRootDirectory.AddDirectory("A");
  ASSERT_NE(pctdA, nullptr);
  CCustomTreeDirectory *pctdB = pctdA->AddDirectory("B");
  ASSERT_NE(pctdB, nullptr);
  const std::string strTree = pct->GetPath().Text();
  EXPECT_EQ(strTree, "<" + TreeFile("Props") + ">/");
  // Each step of a path ends in "/" and is matched without regard to case: "A/b/" goes from the
  // root to A and then to B. One step that isn't found makes the whole result null instead of the
  // last directory reached.
  const struct {
    std::string strPath;
    CCustomTreeDirectory *pctd;
  } acase[] = {
      {strTree, &pct->ct_ctdRootDirectory},
      {"<" + TreeFile("Props") + ">", &pct->ct_ctdRootDirectory},
      {strTree + "a/", pctdA},
      {strTree + "A/b/", pctdB},
      {strTree + "A/Missing/", nullptr},  // a missing second segment
      {strTree + "Missing/B/", nullptr},
      {strTree + "A/B", pctdA},  // a last part without "/" is not walked
  };
  for (const auto &c : acase) EXPECT_EQ(pct->FindDirectory(c.strPath.c_str()), c.pctd) << c.strPath;
  // This path is relative to the tree, so it lacks the bracketed file name and is empty for the
  // root directory.
  EXPECT_STREQ(guiGetCustomDirectoryPath(pctdB), "A/B/");
  EXPECT_STREQ(guiGetCustomDirectoryPath(&pct->ct_ctdRootDirectory), "");
}

TEST_F(CustomTreeDirectories, FileEntries) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory &ctdRoot = pct->ct_ctdRootDirectory;
  CCustomTreeDirectory *pctdA = ctdRoot.AddDirectory("A");
  ASSERT_NE(pctdA, nullptr);
  CConsoleCapture cc;
  // Duplicates are judged by the physical path within one directory, ignoring case, which is why A
  // can take the same file below.
  EXPECT_TRUE(ctdRoot.AddFile("Textures/Wall.tex"));
  EXPECT_FALSE(ctdRoot.AddFile("TEXTURES/wall.tex"));
  EXPECT_EQ(cc.Count("File with physical path TEXTURES/wall.tex already exists."), 1u);
  EXPECT_TRUE(pctdA->AddFile("Textures/Wall.tex"));
  ASSERT_EQ(ctdRoot.ctd_cctfCustomTreeFiles.Count(), 1);
  EXPECT_STREQ(ctdRoot.ctd_cctfCustomTreeFiles[0]->ctf_strFileName, "Wall.tex");
  EXPECT_EQ(pctdA->ctd_cctfCustomTreeFiles.Count(), 1);

  // Removal by shown name takes the first entry of that name only.
  EXPECT_TRUE(ctdRoot.AddFile("Old/Wall.tex"));
  EXPECT_TRUE(ctdRoot.AddFile("Models/Box.mdl"));
  // The shown names are now Wall.tex, Wall.tex and Box.mdl; the first entry goes and the other two
  // keep their order.
  EXPECT_TRUE(ctdRoot.RemoveFile("wall.TEX"));
  ASSERT_EQ(ctdRoot.ctd_cctfCustomTreeFiles.Count(), 2);
  EXPECT_STREQ(ctdRoot.ctd_cctfCustomTreeFiles[0]->ctf_strFilePath, "Old/Wall.tex");
  EXPECT_STREQ(ctdRoot.ctd_cctfCustomTreeFiles[1]->ctf_strFilePath, "Models/Box.mdl");
  EXPECT_FALSE(ctdRoot.RemoveFile("Missing.tex"));
}

// Two siblings of one name would make the later one unreachable, and
// deleting it would delete the first: a rename checks the siblings.
TEST_F(CustomTreeDirectories, RenameChecksSiblingsNotChildren) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory *pctdA = pct->ct_ctdRootDirectory.AddDirectory("A");
  ASSERT_NE(pctdA, nullptr);
  ASSERT_NE(pct->ct_ctdRootDirectory.AddDirectory("B"), nullptr);
  ASSERT_NE(pctdA->AddDirectory("Inner"), nullptr);
  const CString strTree = pct->GetPath();
  CConsoleCapture cc;
  CString strNewPath;
  EXPECT_FALSE(guiRenameCustomDirectory(strTree + "A/", "b", strNewPath));
  EXPECT_EQ(cc.Count("Directory with name b already exist."), 1u);
  EXPECT_STREQ(pctdA->ctd_strName, "A");
  // A has a child of this name, but it isn't a sibling: only B stands beside A, so the rename goes
  // through.
  EXPECT_TRUE(guiRenameCustomDirectory(strTree + "A/", "Inner", strNewPath));
  EXPECT_STREQ(strNewPath, strTree + "Inner/");
  EXPECT_STREQ(pctdA->ctd_strName, "Inner");
  // "Inner" and "INNER" are one name, so the directory must not be compared with itself among the
  // siblings.
  EXPECT_TRUE(guiRenameCustomDirectory(strTree + "Inner/", "INNER", strNewPath));  // its own name
  EXPECT_FALSE(guiRenameCustomDirectory(strTree, "Top", strNewPath));
  EXPECT_EQ(cc.Count("because it is in root."), 1u);
  EXPECT_FALSE(guiRenameCustomDirectory("Textures/", "Other", strNewPath));
  EXPECT_EQ(cc.Count("Can't rename directory on disk."), 1u);
}

TEST_F(CustomTreeStorage, ReadOnlyFilesStayMissingOnesAreWritten) {
  ASSERT_NE(guiCreateCustomTree("Locked"), nullptr);
  ASSERT_NE(guiCreateCustomTree("Fresh"), nullptr);
  ASSERT_NE(guiCreateCustomTree("SearchResults"), nullptr);
  // Written only after the trees are made, because creating a tree fails when its file is already
  // there.
  af_tt.WriteFile(TreeFile("Locked"), "kept as it is");
  std::filesystem::permissions(af_tt.Path(TreeFile("Locked")), std::filesystem::perms::owner_read);
  guiSaveCustomTrees();
  EXPECT_EQ(af_tt.ReadFile(TreeFile("Locked")), "kept as it is");
  EXPECT_TRUE(af_tt.Exists(TreeFile("Fresh")));
  EXPECT_FALSE(af_tt.Exists(TreeFile("SearchResults")));
}

TEST_F(CustomTreeStorage, SavedTreesReadBackEqual) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CCustomTreeDirectory *pctdA = pct->ct_ctdRootDirectory.AddDirectory("A");
  ASSERT_NE(pctdA, nullptr);
  ASSERT_NE(pctdA->AddDirectory("Deeper"), nullptr);
  ASSERT_NE(pct->ct_ctdRootDirectory.AddDirectory("B"), nullptr);
  EXPECT_TRUE(pctdA->AddFile("Textures/Wall.tex"));
  EXPECT_TRUE(pct->ct_ctdRootDirectory.AddFile("Models/Box.mdl|Lid"));
  ASSERT_NE(guiCreateCustomTree("Empty"), nullptr);
  std::vector<std::string> astrBefore;
  for (INDEX i = 0; i < guiGetCustomTrees().Count(); i++) {
    const CCustomTree &ct = *guiGetCustomTrees()[i];
    astrBefore.push_back(std::string(ct.ct_strName.Text()) + "@" + ct.ct_strFileName.Text() + ":" +
                         Outline(ct.ct_ctdRootDirectory));
  }
  guiSaveCustomTrees();
  // Without this the next loop would read the trees still in memory and prove nothing about the
  // files.
  guiReleaseCustomTrees();
  std::vector<std::string> astrAfter;
  for (INDEX i = 0; i < guiGetCustomTrees().Count(); i++) {
    const CCustomTree &ct = *guiGetCustomTrees()[i];
    astrAfter.push_back(std::string(ct.ct_strName.Text()) + "@" + ct.ct_strFileName.Text() + ":" +
                        Outline(ct.ct_ctdRootDirectory));
  }
  // The files may be read in another order than the trees were made in.
  std::sort(astrBefore.begin(), astrBefore.end());
  std::sort(astrAfter.begin(), astrAfter.end());
  EXPECT_EQ(astrAfter, astrBefore);
}

// A stored tree is outside input: one that does not read, is no tree, has
// names that are not names or nests too deep is skipped, the others load.
TEST_F(CustomTreeStorage, DamagedFilesAreSkipped) {
  CCustomTree *pct = guiCreateCustomTree("Good");
  ASSERT_NE(pct, nullptr);
  ASSERT_NE(pct->ct_ctdRootDirectory.AddDirectory("A"), nullptr);
  // Saved before the tree is altered below, so that this file stays the valid one that must still
  // load.
  guiSaveCustomTrees();
  const std::string strGood = af_tt.ReadFile(TreeFile("Good"));
  // Makes sure that half of the file is still at least 8 bytes and not an empty file.
  ASSERT_GT(strGood.size(), 16u);
  af_tt.WriteFile(TreeFile("Truncated"), strGood.substr(0, strGood.size() / 2));
  // Another record as the root object.
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  ASSERT_NE(prbp, nullptr);
  // This file holds a complete object, but one of another type than CCustomTree.
  mdSaveObjectToFile(TreeFile("Foreign").c_str(), CMetaPointer(prbp->mdGetDataType(), prbp));
  // A name with a "/" in it, and a nesting of 10,000 levels.
  pct->ct_strName = "Slashed";
  // Set directly, since AddDirectory() refuses such a name, and saved directly to a file of the
  // chosen name.
  pct->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories[0]->ctd_strName = "a/b";
  mdSaveObjectToFile(TreeFile("Slashed").c_str(), CMetaPointer(mdGetType<CCustomTree>(), pct));
  pct->ct_strName = "Deep";
  CCustomTreeDirectory *pctd = pct->ct_ctdRootDirectory.ctd_cctdCustomTreeDirectories[0];
  // The name is made valid again, so that this file can fail only by its depth.
  pctd->ctd_strName = "A";
  for (INDEX i = 0; i < 10000; i++) pctd = pctd->AddDirectory("L");
  mdSaveObjectToFile(TreeFile("Deep").c_str(), CMetaPointer(mdGetType<CCustomTree>(), pct));
  guiReleaseCustomTrees();

  CConsoleCapture cc;
  // The first access after the release reads the files, so the warnings fall into the capture made
  // above.
  ASSERT_EQ(guiGetCustomTrees().Count(), 1);
  EXPECT_STREQ(guiGetCustomTrees()[0]->ct_strName, "Good");
  for (const char *strSkipped : {"Truncated", "Foreign", "Slashed", "Deep"}) {
    EXPECT_EQ(cc.Count(CMT_WARNING, (TreeFile(strSkipped) + " can't be read").c_str()), 1u) << strSkipped;
  }
  EXPECT_EQ(cc.Count("'a/b' is not a valid name."), 1u);
  EXPECT_EQ(cc.Count("deeper than 256 levels"), 1u);
}

// The file name a tree was read from is the one it is deleted by.
TEST_F(CustomTreeStorage, ReadTreesKeepTheirOwnFile) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  af_tt.WriteFile("Precious.txt", "mine");
  // The stored record now names another file as its own. On reading, the name must come from the
  // file itself, or the delete below would remove Precious.txt.
  pct->ct_strFileName = "Precious.txt";
  mdSaveObjectToFile(TreeFile("Props").c_str(), CMetaPointer(mdGetType<CCustomTree>(), pct));
  guiReleaseCustomTrees();
  ASSERT_EQ(guiGetCustomTrees().Count(), 1);
  const CString strPath = guiGetCustomTrees()[0]->GetPath();
  EXPECT_STREQ(strPath, ("<" + TreeFile("Props") + ">/").c_str());
  EXPECT_TRUE(guiDeleteFromCustomTree("@", strPath));
  EXPECT_FALSE(af_tt.Exists(TreeFile("Props")));
  EXPECT_EQ(af_tt.ReadFile("Precious.txt"), "mine");
}

namespace {
class CustomTreeFiles : public CustomTreeFixture {
protected:
  // The tree that was read from the file, or null.
  static CCustomTree *TreeOfFile(const std::string &strFile) {
    // Asks by file because a copied file holds a tree with the same name as the first.
    return guiFindCustomTree(("<" + strFile + ">/").c_str());
  }
  // The name of the tree stored in the file; the bytes when it holds none.
  static std::string Stored(const CTempTree &tt, const std::string &strFile) {
    // A copied tree and damaged bytes are told apart by the result: "tree A" or the raw content. A
    // failed load ends in the empty handler and so also in the raw content.
    try {
      const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
      if (mp.mp_pdtType == mdGetType<CCustomTree>()) {
        // Copied into a std::string before the tree that owns it is deleted; the loaded object
        // belongs to this function.
        const std::string strName = static_cast<CCustomTree *>(mp.mp_pvObject)->ct_strName.Text();
        guiDeleteCustomTree(static_cast<CCustomTree *>(mp.mp_pvObject));
        return "tree " + strName;
      }
      if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    } catch (const QuorvelEngine::CException &) {
    }
    return tt.ReadFile(strFile);
  }
};
}  // namespace

// A tree's file is saved over and deleted with it: a new tree never takes a
// file that another tree was read from (a copy of a tree's file) or that
// could not be read (someone's damaged work).
TEST_F(CustomTreeFiles, ANewTreeNeverTakesAFileThatIsThere) {
  const struct {
    const char *strName;
    BOOL bCopyOfA;  // else damaged bytes
  } acase[] = {{"Backup", TRUE}, {"Broken", FALSE}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    // The second case must not see the files of the first, so both the list and the folder are
    // emptied.
    guiReleaseCustomTrees();
    std::filesystem::remove_all(af_tt.Path(GUI_CUSTOM_TREES_FOLDER));
    CCustomTree *pctA = guiCreateCustomTree("A");
    ASSERT_NE(pctA, nullptr);
    ASSERT_TRUE(pctA->ct_ctdRootDirectory.AddFile("Data/Wall.tex"));
    guiSaveCustomTrees();
    af_tt.WriteFile(TreeFile(c.strName), c.bCopyOfA ? af_tt.ReadFile(TreeFile("A")) : std::string("damaged"));
    const std::string strStored = c.bCopyOfA ? "tree A" : "damaged";
    guiReleaseCustomTrees();
    // The copy loads as a second tree, the damaged file is skipped: 2 or 1.
    ASSERT_EQ(guiGetCustomTrees().Count(), c.bCopyOfA ? 2 : 1);

    CConsoleCapture cc;
    // For the damaged file the list holds nothing to compare with, so the refusal must come from
    // the file on disk.
    EXPECT_EQ(guiCreateCustomTree(c.strName), nullptr);
    EXPECT_EQ(cc.Count(CMT_WARNING, ("Custom tree file " + TreeFile(c.strName) + " already exists.").c_str()), 1u)
        << cc.Text();
    guiSaveCustomTrees();
    // Compared by the tree's name rather than by bytes, as the save may write the copy again.
    EXPECT_EQ(Stored(af_tt, TreeFile(c.strName)), strStored);
    // Deleting the tree of A leaves the other file.
    EXPECT_TRUE(guiDeleteFromCustomTree("@", TreeOfFile(TreeFile("A"))->GetPath()));
    EXPECT_FALSE(af_tt.Exists(TreeFile("A")));
    EXPECT_EQ(Stored(af_tt, TreeFile(c.strName)), strStored);
  }
}

// The search results' tree is Find's and is never saved: the user cannot
// make one of that name, a stored file of that name is not taken for it,
// and deleting the results leaves that file.
TEST_F(CustomTreeFiles, SearchResultsAreNoTreeOfTheUser) {
  for (const char *strName : {"SearchResults", "searchresults"}) {
    CConsoleCapture cc;
    CString strNewPath;
    // The name is refused where the user's names come in, in either spelling;
    // guiCreateCustomTree() itself still accepts it further down.
    EXPECT_FALSE(guiCreateResourceDirectory("@", strName, strNewPath)) << strName;
    EXPECT_EQ(cc.Count(CMT_WARNING, "is the name of the search results."), 1u) << cc.Text();
  }
  EXPECT_EQ(guiGetCustomTrees().Count(), 0);

  CCustomTree *pctMine = guiCreateCustomTree("Mine");
  ASSERT_NE(pctMine, nullptr);
  ASSERT_TRUE(pctMine->ct_ctdRootDirectory.AddFile("Data/Wall.tex"));
  // Mine is never saved under its own name, so after the release this is the only stored tree and
  // a count of 0 means it was skipped.
  mdSaveObjectToFile(TreeFile("SearchResults").c_str(), CMetaPointer(mdGetType<CCustomTree>(), pctMine));
  const std::string strStored = af_tt.ReadFile(TreeFile("SearchResults"));
  guiReleaseCustomTrees();
  CConsoleCapture cc;
  EXPECT_EQ(guiGetCustomTrees().Count(), 0);
  EXPECT_EQ(cc.Count(CMT_WARNING, "its name is kept for search results."), 1u) << cc.Text();
  EXPECT_EQ(guiFindCustomTree(GUI_SEARCH_RESULTS_TREE_PATH), nullptr);

  // The file on disk doesn't stop this one, unlike a user's tree, and the tree starts empty
  // instead of with Wall.tex.
  CCustomTree *pctResults = guiCreateCustomTree(GUI_SEARCH_RESULTS_TREE_NAME);
  ASSERT_NE(pctResults, nullptr);
  EXPECT_TRUE(pctResults->ct_ctdRootDirectory.ctd_cctfCustomTreeFiles.Count() == 0);
  EXPECT_TRUE(guiDeleteFromCustomTree("@", GUI_SEARCH_RESULTS_TREE_PATH));
  EXPECT_EQ(af_tt.ReadFile(TreeFile("SearchResults")), strStored);
}
