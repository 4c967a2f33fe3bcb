#include "os/os_held_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {
// A held folder "held/" in a tree of its own, with a file of the user's
// outside it that no change through the hold may reach.
class OsHeldFolder : public ::testing::Test {
protected:
  void SetUp(void) override {
    hf_tt.WriteFile("outside/victim.txt", "the user's own words\n");
    hf_tt.WriteFile("held/Game/Mine.txt", "mine");
    ASSERT_EQ(hf_hf.Hold(hf_tt.Path("held").c_str()), 0);
    os_pfFileDone = &NoteChange;
    Changes().clear();
  }
  void TearDown(void) override { os_pfFileDone = nullptr; }

  static std::vector<std::pair<INDEX, std::string>> &Changes(void) {
    static std::vector<std::pair<INDEX, std::string>> a;
    return a;
  }
  static void NoteChange(INDEX iChange, const char *strPath) { Changes().emplace_back(iChange, strPath); }

  std::string Held(const std::string &strName) const { return hf_tt.Path("held/" + strName); }

  CTempTree hf_tt;
  COsHeldFolder hf_hf;
};

SLONG Closed(SLONG hFile) {
  if (hFile >= 0) close(int(hFile));
  return hFile >= 0 ? 0 : SLONG(-hFile);
}
}  // namespace

// A link anywhere on the way, at the name, or a ".." climbing out: every
// change is refused by the kernel, and what lies outside stays as it was.
TEST_F(OsHeldFolder, NoWayLeadsOut) {
  fs::create_directory_symlink(hf_tt.Path("outside"), Held("escape"));
  fs::create_symlink(hf_tt.Path("outside/victim.txt"), Held("Game/link.txt"));
  const struct {
    const char *strName;
    SLONG slError;
  } acase[] = {
      {"escape/victim.txt", ELOOP},
      {"Game/../escape/victim.txt", ELOOP},
      {"../outside/victim.txt", EXDEV},
      {"Game/../../outside/victim.txt", EXDEV},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    EXPECT_EQ(Closed(hf_hf.CreateFile(c.strName, 0644)), c.slError);
    EXPECT_EQ(Closed(hf_hf.OpenInPlace(c.strName, TRUE, 0644)), c.slError);
    EXPECT_EQ(Closed(hf_hf.OpenForReading(c.strName)), c.slError);
    std::vector<std::string> astrNames;
    EXPECT_EQ(hf_hf.ListFolder(c.strName, astrNames), c.slError);
    EXPECT_EQ(hf_hf.DeleteFile(c.strName, nullptr), c.slError);
    EXPECT_EQ(hf_hf.Rename("Game/Mine.txt", c.strName, TRUE), c.slError);
    EXPECT_EQ(hf_hf.Rename(c.strName, "Game/Taken.txt", TRUE), c.slError);
  }
  // A link at the name itself is never written through, only replaced or
  // deleted as the link it is.
  EXPECT_EQ(Closed(hf_hf.CreateFile("Game/link.txt", 0644)), EEXIST);
  EXPECT_EQ(Closed(hf_hf.OpenInPlace("Game/link.txt", FALSE, 0644)), ELOOP);
  EXPECT_EQ(Closed(hf_hf.OpenForReading("Game/link.txt")), ELOOP);
  OsFileStamp ofs;
  EXPECT_EQ(hf_hf.DeleteFile("Game/link.txt", &ofs), ESTALE);
  EXPECT_EQ(hf_tt.ReadFile("outside/victim.txt"), "the user's own words\n");
  EXPECT_TRUE(fs::is_symlink(Held("Game/link.txt")));
  EXPECT_EQ(hf_tt.ReadFile("held/Game/Mine.txt"), "mine");
  EXPECT_TRUE(Changes().empty());
}

// One folder held by two paths, a link among them, is known as one.
TEST_F(OsHeldFolder, KnowsOneFolderByTwoPaths) {
  fs::create_directory_symlink(hf_tt.Path("held"), hf_tt.Path("linked"));
  COsHeldFolder hfLinked, hfOther;
  ASSERT_EQ(hfLinked.Hold(hf_tt.Path("linked").c_str()), 0);
  ASSERT_EQ(hfOther.Hold(hf_tt.Path("outside").c_str()), 0);
  EXPECT_TRUE(hf_hf.HoldsSameFolderAs(hfLinked));
  EXPECT_FALSE(hf_hf.HoldsSameFolderAs(hfOther));
}

// A new file has exactly the bits asked for, whatever the umask; a name
// taken (a file, a dangling link) is never opened.
TEST_F(OsHeldFolder, CreatesOnlyNewFiles) {
  const mode_t modeOld = umask(077);
  const SLONG hFile = hf_hf.CreateFile("Game/New.desktop", 0755);
  umask(modeOld);
  ASSERT_GE(hFile, 0);
  ASSERT_EQ(osFileWriteAt(hFile, "new", 3, 0), 0);
  ASSERT_EQ(osFileClose(hFile), 0);
  EXPECT_EQ(fs::status(Held("Game/New.desktop")).permissions() & fs::perms::all, fs::perms(0755));
  fs::create_symlink(hf_tt.Path("outside/missing.txt"), Held("Game/dangling"));
  EXPECT_EQ(Closed(hf_hf.CreateFile("Game/Mine.txt", 0644)), EEXIST);
  EXPECT_EQ(Closed(hf_hf.CreateFile("Game/dangling", 0644)), EEXIST);
  EXPECT_FALSE(fs::exists(hf_tt.Path("outside/missing.txt")));
  EXPECT_EQ(hf_tt.ReadFile("held/Game/Mine.txt"), "mine");
  ASSERT_EQ(Changes().size(), 1u);
  EXPECT_EQ(Changes()[0], std::make_pair(INDEX(OFD_MADE), Held("Game/New.desktop")));
}

// A file written in place is the one file of its name: a second name on it
// (a hard link from elsewhere) refuses the write, and nothing is emptied.
TEST_F(OsHeldFolder, WritesInPlaceOnlyAFileOfOneName) {
  fs::create_hard_link(hf_tt.Path("outside/victim.txt"), Held("Game/Shared.log"));
  for (const BOOL bReplace : {FALSE, TRUE}) {
    EXPECT_EQ(Closed(hf_hf.OpenInPlace("Game/Shared.log", bReplace, 0644)), EMLINK);
  }
  EXPECT_EQ(hf_tt.ReadFile("outside/victim.txt"), "the user's own words\n");
  SQUAD slSize = -1;
  SLONG hFile = hf_hf.OpenInPlace("Game/Mine.txt", FALSE, 0644, &slSize);
  ASSERT_GE(hFile, 0);
  EXPECT_EQ(slSize, 4);
  EXPECT_EQ(osFileWriteAt(hFile, "!", 1, slSize), 0);
  EXPECT_EQ(osFileClose(hFile), 0);
  EXPECT_EQ(hf_tt.ReadFile("held/Game/Mine.txt"), "mine!");
  hFile = hf_hf.OpenInPlace("Game/Mine.txt", TRUE, 0644, &slSize);
  ASSERT_GE(hFile, 0);
  EXPECT_EQ(slSize, 0);
  EXPECT_EQ(osFileClose(hFile), 0);
  EXPECT_EQ(hf_tt.ReadFile("held/Game/Mine.txt"), "");
  hFile = hf_hf.OpenInPlace("Game/Fresh.log", FALSE, 0600, &slSize);
  ASSERT_GE(hFile, 0);
  EXPECT_EQ(osFileClose(hFile), 0);
  EXPECT_TRUE(fs::is_regular_file(Held("Game/Fresh.log")));
}

// A delete goes only while the name is still the file stamped; a folder is
// never deleted as a file, and is removed only when empty.
TEST_F(OsHeldFolder, DeletesOnlyTheFileStamped) {
  OsFileInfo ofi;
  ASSERT_EQ(hf_hf.GetInfo("Game/Mine.txt", ofi), 0);
  const OsFileStamp ofs = osStampOf(ofi);
  hf_tt.WriteFile("held/Game/Mine.txt", "the user's");
  EXPECT_EQ(hf_hf.DeleteFile("Game/Mine.txt", &ofs), ESTALE);
  EXPECT_EQ(hf_tt.ReadFile("held/Game/Mine.txt"), "the user's");
  ASSERT_EQ(hf_hf.GetInfo("Game/Mine.txt", ofi), 0);
  const OsFileStamp ofsNow = osStampOf(ofi);
  EXPECT_EQ(hf_hf.DeleteFile("Game", &ofsNow), EISDIR);
  EXPECT_EQ(hf_hf.RemoveFolder("Game"), ENOTEMPTY);
  EXPECT_EQ(hf_hf.DeleteFile("Game/Mine.txt", &ofsNow), 0);
  EXPECT_EQ(hf_hf.RemoveFolder("Game"), 0);
  EXPECT_FALSE(fs::exists(Held("Game")));
  const std::vector<std::pair<INDEX, std::string>> aExpected = {{OFD_GONE, Held("Game/Mine.txt")},
                                                                 {OFD_GONE, Held("Game")}};
  EXPECT_EQ(Changes(), aExpected);
}

// Renames never replace a name unless asked, and report both names.
TEST_F(OsHeldFolder, RenamesBetweenFolders) {
  ASSERT_EQ(hf_hf.MakeFolder("Kept"), 0);
  EXPECT_EQ(hf_hf.MakeFolder("Kept"), EEXIST);
  hf_tt.WriteFile("held/Kept/Mine.txt", "taken");
  EXPECT_EQ(hf_hf.Rename("Game/Mine.txt", "Kept/Mine.txt", FALSE), EEXIST);
  EXPECT_EQ(hf_tt.ReadFile("held/Kept/Mine.txt"), "taken");
  EXPECT_EQ(hf_hf.Rename("Game/Mine.txt", "Kept/Mine.txt", TRUE), 0);
  EXPECT_EQ(hf_tt.ReadFile("held/Kept/Mine.txt"), "mine");
  const std::vector<std::pair<INDEX, std::string>> aExpected = {
      {OFD_MADE, Held("Kept")}, {OFD_GONE, Held("Game/Mine.txt")}, {OFD_MADE, Held("Kept/Mine.txt")}};
  EXPECT_EQ(Changes(), aExpected);
}

// A name is found as it is on disk, each part the exact name first and else
// the entry that matches ignoring case; parts not there stay as given. A
// name the caller makes itself keeps its last part as given, its folders
// found as any name's.
TEST_F(OsHeldFolder, FindsNamesIgnoringCase) {
  hf_tt.WriteFile("held/Game/Other.TXT", "other");
  const struct {
    const char *strName;
    const char *strOnDisk;
    const char *strLeafAsGiven;
  } acase[] = {
      {"Game/Mine.txt", "Game/Mine.txt", "Game/Mine.txt"},
      {"game/other.txt", "Game/Other.TXT", "Game/other.txt"},
      {"GAME/mine.TXT", "Game/Mine.txt", "Game/mine.TXT"},
      {"Game/MINE.txt", "Game/Mine.txt", "Game/MINE.txt"},
      {"Game/New.txt", "Game/New.txt", "Game/New.txt"},
      {"game/New/Thing.txt", "Game/New/Thing.txt", "Game/New/Thing.txt"},
  };
  for (const auto &c : acase) {
    std::string strOnDisk;
    EXPECT_EQ(hf_hf.FindName(c.strName, strOnDisk), 0) << c.strName;
    EXPECT_EQ(strOnDisk, c.strOnDisk) << c.strName;
    EXPECT_EQ(hf_hf.FindName(c.strName, strOnDisk, FALSE), 0) << c.strName;
    EXPECT_EQ(strOnDisk, c.strLeafAsGiven) << c.strName;
    // What the search saw of the name on its way is what a look at it tells.
    for (const BOOL bResolveLeaf : {TRUE, FALSE}) {
      SLONG slInfo = 0;
      OsFileInfo ofiFound, ofi;
      EXPECT_EQ(hf_hf.FindName(c.strName, strOnDisk, bResolveLeaf, &slInfo, &ofiFound), 0) << c.strName;
      if (slInfo < 0) continue;
      EXPECT_EQ(slInfo, hf_hf.GetInfo(strOnDisk, ofi)) << c.strName;
      EXPECT_EQ(ofiFound.ofi_uqInode, ofi.ofi_uqInode) << c.strName;
    }
  }
  std::vector<std::string> astrNames;
  EXPECT_EQ(hf_hf.ListFolder("Game", astrNames), 0);
  std::sort(astrNames.begin(), astrNames.end());
  EXPECT_EQ(astrNames, (std::vector<std::string>{"Mine.txt", "Other.TXT"}));
  fs::create_directory_symlink(hf_tt.Path("outside"), Held("escape"));
  std::string strOnDisk;
  EXPECT_EQ(hf_hf.FindName("escape/VICTIM.txt", strOnDisk), ELOOP);
}
