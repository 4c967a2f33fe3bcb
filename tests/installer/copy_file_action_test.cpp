#include "tests/installer/installer_test_util.h"
#include "tests/installer/install_actions_fixture.h"

#include "core/errors/exception.h"
#include "core/files/virtual_paths.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
class CopyFileAction : public InstallActionsFixture {};
class InstallActionsFolders : public InstallActionsFixture {};
}  // namespace

TEST_F(CopyFileAction, ApproximatedLength) {
  iaf_tree.WriteFile("src/three.bin", std::string(3 * 1048576 + 5, 'x'));
  iaf_tree.WriteFile("src/small.bin", "12345");
  struct Case {
    const char *strSource;
    SQUAD sqAnnounced, sqMaxSize;
    FLOAT fLength;
  } const acases[] = {
      {"src/three.bin", 0, 0x7FFFFFFF, 3.0f},
      {"src/three.bin", 0, 1048576, 1.0f},
      {"src/small.bin", 0, 0x7FFFFFFF, 1.0f},
      {"src/missing.bin", 650 * 1048576LL, 0x7FFFFFFF, 650.0f},
      {"src/missing.gro", 0, 0x7FFFFFFF, 100.0f},
      {"src/missing.bin", 0, 0x7FFFFFFF, 1.0f},
      // Sizes stay 64-bit: an announced 3 GiB file weighs 3072.
      {"src/missing.bin", 3 * 1073741824LL, 0x7FFFFFFFFFFFFFFFLL, 3072.0f},
  };
  for (const Case &c : acases) {
    CInstallActionCopyFile ia;
    ia.Set(V(c.strSource).c_str(), (Dst() + "x").c_str(), -1);
    ia.ia_sqApproxSize = c.sqAnnounced;
    ia.SetMaxSize(c.sqMaxSize);
    EXPECT_EQ(ia.GetApproximatedLength(), c.fLength) << c.strSource << " " << c.sqMaxSize;
  }
}

// Without an installing page nothing may be installed: the copy stops at its
// first report and leaves no file, not even a partial one.
TEST_F(CopyFileAction, NoInstallingPageLeavesNoFile) {
  iaf_tree.WriteFile("src/big.bin", std::string(70000, 'b'));
  CInstallActionCopyFile ia;
  ia.Set(V("src/big.bin").c_str(), (Dst() + "Data/big.bin").c_str(), -1);
  ia.Do();
  EXPECT_FALSE(iaf_tree.Exists("Game/Data/big.bin"));
  EXPECT_FALSE(iaf_tree.Exists(PartName("Game/Data/big.bin")));
  EXPECT_EQ(ia.ia_iPlaced, 0);
  // Its undo removes only the folders it made.
  ia.Undo();
  EXPECT_FALSE(iaf_tree.Exists("Game/"));
}

// A source that cannot be read, and one the 32-bit streams refuse (2 GiB or
// more), are file errors naming the source, the latter said to be too
// large; nothing is left behind.
TEST_F(CopyFileAction, UnreadableSourceIsAFileErrorAndLeavesNothing) {
  iaf_tree.WriteFile("src/huge.bin", "");
  std::filesystem::resize_file(iaf_tree.Path("src/huge.bin"), 0x80000000ull);
  struct Case {
    const char *strName;
    bool bTooLarge;
  } const acases[] = {{"missing.bin", false}, {"huge.bin", true}};
  for (const Case &c : acases) {
    const char *strName = c.strName;
    CInstallActionCopyFile ia;
    ia.Set(V(std::string("src/") + strName).c_str(), (Dst() + strName).c_str(), -1);
    try {
      ia.Do();
      ADD_FAILURE() << strName;
    } catch (QuorvelEngine::CException &ex) {
      const std::string strMessage = ex.GetMessage();
      EXPECT_NE(strMessage.find(strName), std::string::npos) << strMessage;
      EXPECT_EQ(strMessage.find("too large") != std::string::npos, c.bTooLarge) << strMessage;
    }
    EXPECT_FALSE(iaf_tree.Exists(std::string("Game/") + strName));
    EXPECT_FALSE(iaf_tree.Exists(PartName(std::string("Game/") + strName)));
  }
}

// Undo of a file the action placed over an original brings the original
// back; a placed new file is deleted; a record from before backups deletes.
TEST_F(CopyFileAction, UndoPutsTheOriginalBack) {
  struct Case {
    const char *strName;
    INDEX iPlaced;
    BOOL bBackup;
    const char *strAfter;  // the file's content after undo; null: gone
  } const acases[] = {
      {"replaced.txt", 1, TRUE, "original"},
      {"new.txt", 1, FALSE, nullptr},
      {"never.txt", 0, FALSE, "untouched"},
      // A record from before stamps were kept: nothing tells that the file
      // there is the one placed, so it stays, and the undo says so.
      {"old-record.txt", -1, FALSE, "installed"},
  };
  for (const Case &c : acases) {
    iaf_tree.WriteFile(std::string("Game/") + c.strName, c.bBackup || c.iPlaced != 0 ? "installed" : "untouched");
    CInstallActionCopyFile ia;
    ia.Set(V("src/x").c_str(), (Dst() + c.strName).c_str(), -1);
    ia.ia_iaCreateDir.ia_strPathFound = ia.ia_iaCreateDir.ia_strPath;
    ia.ia_iPlaced = c.iPlaced;
    if (c.iPlaced == 1) StampAsPlaced(ia);
    if (c.bBackup) {
      iaf_tree.WriteFile(std::string("Game/") + c.strName + ".quorvel-backup", "original");
      ia.ia_strBackupFile = insBackupFileName(ia.ia_strDstFile);
    }
    if (c.iPlaced == -1) {
      EXPECT_THROW(ia.Undo(), CUndoRefusedException) << c.strName;
    } else {
      ia.Undo();
    }
    if (c.strAfter == nullptr) {
      EXPECT_FALSE(iaf_tree.Exists(std::string("Game/") + c.strName)) << c.strName;
    } else {
      EXPECT_EQ(iaf_tree.ReadFile(std::string("Game/") + c.strName), c.strAfter) << c.strName;
    }
    EXPECT_FALSE(iaf_tree.Exists(std::string("Game/") + c.strName + ".quorvel-backup")) << c.strName;
  }
}

// Folders are made top-down from the deepest one that was there, and removed
// bottom-up again; a folder that is not empty stops the undo there.
TEST_F(InstallActionsFolders, CreatedFoldersAndOnlyThoseGo) {
  iaf_tree.MakeFolder("Game");
  CInstallActionCreateDirectory ia;
  ia.SetPath((Dst() + "a/b/c/").c_str());
  ia.Do();
  EXPECT_TRUE(iaf_tree.Exists("Game/a/b/c"));
  EXPECT_EQ(filVirtualToNativePath(ia.ia_strPathFound), filVirtualToNativePath(Dst().c_str()));
  ia.Undo();
  EXPECT_FALSE(iaf_tree.Exists("Game/a"));
  EXPECT_TRUE(iaf_tree.Exists("Game"));

  ia.Do();
  iaf_tree.WriteFile("Game/a/keep.txt", "k");
  EXPECT_THROW(ia.Undo(), QuorvelEngine::CException);
  EXPECT_FALSE(iaf_tree.Exists("Game/a/b"));
  EXPECT_TRUE(iaf_tree.Exists("Game/a/keep.txt"));
}

// An undo never reaches outside the installation and the shortcut folders,
// whatever the record says, also through a linked folder.
TEST_F(InstallActionsFolders, UndoStaysInsideTheInstallation) {
  iaf_tree.WriteFile("Outside/victim.txt", "mine");
  iaf_tree.WriteFile("Game/inside.txt", "placed");
  iaf_tree.WriteFile("Desktop/link.desktop", "placed");
  iaf_tree.MakeFolder("Game");
  std::filesystem::create_directory_symlink(iaf_tree.Path("Outside"), iaf_tree.Path("Game/escape"));
  struct Case {
    const char *strPath;
    BOOL bAllowed;
  } const acases[] = {
      {"Game/inside.txt", TRUE},         {"Desktop/link.desktop", TRUE},
      {"Outside/victim.txt", FALSE},     {"Game/../Outside/victim.txt", FALSE},
      {"Game/escape/victim.txt", FALSE}, {"GameOther/x.txt", FALSE},
  };
  for (const Case &c : acases) EXPECT_EQ(insMayUndoPath(V(c.strPath).c_str()), c.bAllowed) << c.strPath;
  CInstallActionCopyFile ia;
  ia.Set(V("Game/escape/victim.txt").c_str(), V("Game/escape/victim.txt").c_str(), -1);
  ia.ia_iPlaced = 1;
  EXPECT_THROW(ia.Undo(), CUndoRefusedException);
  EXPECT_EQ(iaf_tree.ReadFile("Outside/victim.txt"), "mine");
  EXPECT_NE(RecentLog(10).find("Not undoing"), std::string::npos);
}
