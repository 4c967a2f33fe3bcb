#include "gui/dialogs/devenv/document_backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/settings/resource_saving.h"
#include "platform/gfx/font.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

namespace {
const char *const DOC = "Docs/Doc.fnt";

std::string BackupName(ULONG ulNumber, const char *strSuffix = ".bak") {
  char ach[16];
  snprintf(ach, sizeof(ach), "%010u", unsigned(ulNumber));
  return std::string("Temp/Backup/DocumentBackup_") + ach + strSuffix;
}

// The started GUI with the root folder in the test's own tree, which holds
// the document "Docs/Doc.fnt".
class DocumentBackup : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    db_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    resCreateMetaFileType();
    af_tt.WriteFile(DOC, "old");
    CGuiPreferences *pgp = guiGetGuiPreferences();
    ASSERT_NE(pgp, nullptr);
    db_ctOldMax = pgp->gp_ctMaxBackupFiles;
  }
  void TearDown(void) override {
    if (CGuiPreferences *pgp = guiGetGuiPreferences()) pgp->gp_ctMaxBackupFiles = db_ctOldMax;
    filSetRootDirectory(db_strOldRoot.c_str());
    AugmentFixture::TearDown();
  }
  // Backups with these numbers, each with its info file.
  void MakeBackups(const std::vector<ULONG> &aulNumbers) const {
    for (ULONG ul : aulNumbers) {
      af_tt.WriteFile(BackupName(ul), "bak");
      af_tt.WriteFile(BackupName(ul, ".nfo"), "Docs/Older.fnt\r\n");
    }
  }
  std::vector<ULONG> BackupsPresent(void) const {
    CStaticStackArray<CDocumentBackup> adb;
    guiListDocumentBackups(adb);
    std::vector<ULONG> aul;
    for (INDEX i = 0; i < adb.Count(); i++) aul.push_back(adb[i].db_ulNumber);
    return aul;
  }
  // A file of the stock holding one font, for the document.
  static CResourceFile *NewDocumentFile(void) {
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(DOC);
    prf->AddResource(fntCreateDefaultFont(), -1);
    return prf;
  }
  void WriteList(const std::string &strText) const { af_tt.WriteFile(GUI_AUTO_RECOVERY_LIST, strText); }
  // What the backups present hold, sorted.
  std::vector<std::string> KeptTexts(void) const {
    CStaticStackArray<CDocumentBackup> adb;
    guiListDocumentBackups(adb);
    std::vector<std::string> astrKept;
    for (INDEX i = 0; i < adb.Count(); i++) astrKept.push_back(af_tt.ReadFile(adb[i].db_strBackupFile.Text()));
    std::sort(astrKept.begin(), astrKept.end());
    return astrKept;
  }

  std::string db_strOldRoot;
  INDEX db_ctOldMax = 10;
};

// A list naming backup 4 of the broken document, in a windowed GUI where the
// user's answer is queued before the question.
class DocumentBackupAsking : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    WindowedRoot();
    dba_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    af_tt.WriteFile(DOC, "broken");
    af_tt.WriteFile(BackupName(4), "bak");
    af_tt.WriteFile(GUI_AUTO_RECOVERY_LIST, BackupName(4) + "\r\n" + DOC + "\r\n");
  }
  void TearDown(void) override {
    filSetRootDirectory(dba_strOldRoot.c_str());
    DialogFixture::TearDown();
  }
  std::string dba_strOldRoot;
};
}  // namespace

TEST_F(DocumentBackupAsking, OnlyYesRecovers) {
  const struct {
    SLONG slKey;
    const char *strDocument;
  } acase[] = {
      {SC_ESCAPE, "broken"},  // No
      {SC_ENTER, "bak"},      // Yes, preselected
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strDocument);
    QueueKey(c.slKey);
    EXPECT_TRUE(guiRecoverDocuments(TRUE));
    EXPECT_EQ(af_tt.ReadFile(DOC), c.strDocument);
    EXPECT_TRUE(af_tt.Exists(GUI_AUTO_RECOVERY_LIST));
  }
}

TEST_F(DocumentBackup, NumbersFollowTheHighestPresent) {
  const struct {
    std::vector<std::string> astrPresent;
    const char *strNext;
  } acase[] = {
      {{}, "Temp/Backup/DocumentBackup_0000000001.bak"},
      {{BackupName(3), BackupName(7), BackupName(12)}, "Temp/Backup/DocumentBackup_0000000013.bak"},
      // The name is compared without regard to case.
      {{"Temp/Backup/documentbackup_0000000005.BAK"}, "Temp/Backup/DocumentBackup_0000000006.bak"},
      // Neither a backup's name nor its number.
      {{"Temp/Backup/DocumentBackup_0000000009.txt", "Temp/Backup/Other_0000000020.bak"},
       "Temp/Backup/DocumentBackup_0000000001.bak"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strNext);
    std::filesystem::remove_all(af_tt.Path(GUI_BACKUP_FOLDER));
    for (const std::string &str : c.astrPresent) af_tt.WriteFile(str, "bak");
    af_tt.WriteFile(DOC, "old");
    CString strBackup;
    ASSERT_TRUE(guiBackupDocument(DOC, strBackup));
    EXPECT_STREQ(strBackup.Text(), c.strNext);
    EXPECT_FALSE(af_tt.Exists(DOC));
    EXPECT_EQ(af_tt.ReadFile(c.strNext), "old");
    const std::string strInfo = std::string(c.strNext).replace(std::string(c.strNext).size() - 4, 4, ".nfo");
    EXPECT_EQ(af_tt.ReadFile(strInfo), std::string(DOC) + "\r\n");
  }
}

TEST_F(DocumentBackup, OldestBackupsGoWithTheirInfoBeyondTheLimit) {
  const struct {
    INDEX ctMax;
    ULONG ulPresent;  // backups 1 .. this
    std::vector<ULONG> aulAfter;
  } acase[] = {
      {10, 12, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {10, 5, {1, 2, 3, 4, 5, 6}},
      {3, 5, {4, 5, 6}},
      // Below one every older backup goes, and numbering starts again.
      {0, 2, {1}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.ctMax);
    std::filesystem::remove_all(af_tt.Path(GUI_BACKUP_FOLDER));
    std::vector<ULONG> aul;
    for (ULONG ul = 1; ul <= c.ulPresent; ul++) aul.push_back(ul);
    MakeBackups(aul);
    guiGetGuiPreferences()->gp_ctMaxBackupFiles = c.ctMax;
    af_tt.WriteFile(DOC, "old");
    CString strBackup;
    ASSERT_TRUE(guiBackupDocument(DOC, strBackup));
    std::vector<ULONG> aulAfter = BackupsPresent();
    std::sort(aulAfter.begin(), aulAfter.end());
    EXPECT_EQ(aulAfter, c.aulAfter);
    for (ULONG ul = 1; ul <= c.ulPresent; ul++) {
      const BOOL bKept = std::find(c.aulAfter.begin(), c.aulAfter.end(), ul) != c.aulAfter.end();
      EXPECT_EQ(af_tt.Exists(BackupName(ul, ".nfo")), bool(bKept)) << ul;
    }
  }
}

TEST_F(DocumentBackup, AReadOnlyDocumentIsNotBackedUpAndTheSaveGoesOn) {
  ASSERT_EQ(chmod(af_tt.Path(DOC).c_str(), 0444), 0);
  CConsoleCapture cc;
  CString strBackup;
  EXPECT_FALSE(guiBackupDocument(DOC, strBackup));
  EXPECT_EQ(cc.Count(CMT_ERROR, "Can't create backup file because file Docs/Doc.fnt is read-only."), 1u);
  EXPECT_EQ(af_tt.ReadFile(DOC), "old");

  // The save is tried without a list, and fails on the file itself.
  cc.Clear();
  CResourceFile *prf = NewDocumentFile();
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  memDeleteObject(prf);
  EXPECT_EQ(cc.Count(CMT_ERROR, "is read-only"), 1u) << cc.Text();
  EXPECT_EQ(cc.Count(CMT_ERROR, "Some file was not successfully saved"), 0u) << cc.Text();
  EXPECT_FALSE(af_tt.Exists(GUI_AUTO_RECOVERY_LIST));
  EXPECT_TRUE(BackupsPresent().empty());
  EXPECT_EQ(af_tt.ReadFile(DOC), "old");
  chmod(af_tt.Path(DOC).c_str(), 0644);
}

TEST_F(DocumentBackup, ASavedDocumentLeavesItsBackupAndNoList) {
  CResourceFile *prf = NewDocumentFile();
  EXPECT_TRUE(guiSaveResourceWithPrompt(prf));
  memDeleteObject(prf);
  EXPECT_EQ(af_tt.ReadFile(BackupName(1)), "old");
  EXPECT_NE(af_tt.ReadFile(DOC), "old");
  EXPECT_FALSE(af_tt.Exists(GUI_AUTO_RECOVERY_LIST));
}

TEST_F(DocumentBackup, AListNamesTheBackupThenTheDocument) {
  ASSERT_TRUE(guiWriteAutoRecoveryList(BackupName(4).c_str(), DOC));
  EXPECT_EQ(af_tt.ReadFile(GUI_AUTO_RECOVERY_LIST), BackupName(4) + "\r\n" + DOC + "\r\n");
  guiDeleteAutoRecoveryList();
  EXPECT_FALSE(af_tt.Exists(GUI_AUTO_RECOVERY_LIST));
}

TEST_F(DocumentBackup, RecoveryPutsTheBackupBackAndKeepsTheList) {
  MakeBackups({4});
  af_tt.WriteFile(DOC, "broken");
  WriteList(BackupName(4) + "\r\n" + DOC + "\r\n");
  EXPECT_TRUE(guiRecoverDocuments(FALSE));
  EXPECT_EQ(af_tt.ReadFile(DOC), "bak");
  EXPECT_FALSE(af_tt.Exists(BackupName(4)));
  EXPECT_TRUE(af_tt.Exists(GUI_AUTO_RECOVERY_LIST));
}

TEST_F(DocumentBackup, RecoveryWithoutItsBackupLeavesTheDocument) {
  af_tt.WriteFile(DOC, "current");
  WriteList(BackupName(4) + "\r\n" + DOC + "\r\n");
  EXPECT_FALSE(guiRecoverDocuments(FALSE));
  // The message ends no line of its own.
  const std::string strMessage =
      "Auto recovery of Docs/Doc.fnt is not possible because backup file " + BackupName(4) + " is missing.";
  EXPECT_NE(ConsoleHistoryText(4).find(strMessage), std::string::npos) << ConsoleHistoryText(4);
  EXPECT_EQ(af_tt.ReadFile(DOC), "current");
}

// The document is already in its backup when its info cannot be written:
// the save must still be protected by the list and undone when it fails.
TEST_F(DocumentBackup, AnUnwritableInfoStillProtectsTheSave) {
  af_tt.MakeFolder(BackupName(1, ".nfo"));
  CConsoleCapture cc;
  CString strBackup;
  EXPECT_TRUE(guiBackupDocument(DOC, strBackup));
  EXPECT_EQ(cc.Count(CMT_WARNING, "Backup info file is not properly created."), 1u) << cc.Text();
  EXPECT_EQ(af_tt.ReadFile(BackupName(1)), "old");
  filRenameFile(BackupName(1).c_str(), DOC);

  // A failing save brings the document back from its backup.
  cc.Clear();
  CResourceFile *prf = NewDocumentFile();
  prf->rf_ulFlags |= RFF_REPLACEMENT;
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  memDeleteObject(prf);
  EXPECT_EQ(cc.Count(CMT_ERROR, "Can't save"), 1u) << cc.Text();
  EXPECT_EQ(af_tt.ReadFile(DOC), "old");
  EXPECT_FALSE(af_tt.Exists(BackupName(1)));
}

// The list comes from disk: what it names is checked before anything moves.
TEST_F(DocumentBackup, ADamagedListRefusesRecovery) {
  MakeBackups({4});
  af_tt.WriteFile("Docs/Other.fnt", "other");
  af_tt.WriteFile(DOC, "current");
  const struct {
    const char *strName;
    std::string strList;  // empty: no list at all
  } acase[] = {
      {"missing", ""},
      {"one line", BackupName(4) + "\r\n"},
      {"not a backup", std::string("Docs/Other.fnt\r\n") + DOC + "\r\n"},
      {"out of the folder", "Temp/Backup/DocumentBackup_/../../Docs/Other.fnt\r\n" + std::string(DOC) + "\r\n"},
      {"not a backup's suffix", "Temp/Backup/DocumentBackup_0000000004.nfo\r\n" + std::string(DOC) + "\r\n"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    std::filesystem::remove(af_tt.Path(GUI_AUTO_RECOVERY_LIST));
    if (!c.strList.empty()) WriteList(c.strList);
    CConsoleCapture cc;
    EXPECT_FALSE(guiRecoverDocuments(FALSE));
    EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot recover automatically because some information is missing in auto "
                                  "recovery file!"),
              1u)
        << cc.Text();
    EXPECT_EQ(af_tt.ReadFile(DOC), "current");
    EXPECT_EQ(af_tt.ReadFile("Docs/Other.fnt"), "other");
    EXPECT_EQ(af_tt.ReadFile(BackupName(4)), "bak");
  }
}

namespace {
class DocumentBackupFailures : public DocumentBackup {};
}  // namespace

// The document is in its backup while the save runs: when the list cannot be
// written and the save then fails, the document goes back all the same.
TEST_F(DocumentBackupFailures, AFailedSaveWithoutAListLeavesTheDocumentWhole) {
  af_tt.MakeFolder(GUI_AUTO_RECOVERY_LIST);
  CConsoleCapture cc;
  CResourceFile *prf = NewDocumentFile();
  prf->rf_ulFlags |= RFF_REPLACEMENT;
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  memDeleteObject(prf);
  EXPECT_EQ(cc.Count(CMT_ERROR, "Can't create auto recovery file!"), 1u) << cc.Text();
  EXPECT_EQ(af_tt.ReadFile(DOC), "old");
  EXPECT_FALSE(af_tt.Exists(BackupName(1)));
}

// What the list names is deleted and replaced: the document line must be a
// file a save writes, and never the backup itself.
TEST_F(DocumentBackupFailures, RecoveryRefusesADocumentLineOutsideTheSavedPlaces) {
  const std::string strBackupUpper = "TEMP/BACKUP/DOCUMENTBACKUP_0000000004.BAK";
  const struct {
    const char *strName;
    std::string strDocument;
  } acase[] = {
      {"the backup", BackupName(4)},
      {"the backup by its absolute path", "$" + af_tt.Path(strBackupUpper)},
      {"the backup in another case", strBackupUpper},
      {"the backup through a parent", "Docs/../" + BackupName(4)},
      {"empty", ""},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    MakeBackups({4});
    af_tt.WriteFile("Docs/Other.fnt", "other");
    WriteList(BackupName(4) + "\r\n" + c.strDocument + "\r\n");
    CConsoleCapture cc;
    EXPECT_FALSE(guiRecoverDocuments(FALSE));
    EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot recover automatically"), 1u) << cc.Text();
    EXPECT_EQ(af_tt.ReadFile(BackupName(4)), "bak");
    EXPECT_EQ(af_tt.ReadFile("Docs/Other.fnt"), "other");
  }
}

// A stray name with the highest number, or with more than a ULONG holds,
// never stops the next backups.
TEST_F(DocumentBackupFailures, NumbersAtTheTopDoNotWrapAround) {
  const struct {
    const char *strPresent;
    ULONG ulRead;  // the number the listing gives it
  } acase[] = {
      {"Temp/Backup/DocumentBackup_4294967295.bak", 4294967295u},
      {"Temp/Backup/DocumentBackup_5000000000.bak", 0},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strPresent);
    std::filesystem::remove_all(af_tt.Path(GUI_BACKUP_FOLDER));
    af_tt.WriteFile(c.strPresent, "stray");
    EXPECT_EQ(BackupsPresent(), std::vector<ULONG>({c.ulRead}));
    for (ULONG ulNext : {1u, 2u}) {
      af_tt.WriteFile(DOC, "old" + std::to_string(ulNext));
      CString strBackup;
      ASSERT_TRUE(guiBackupDocument(DOC, strBackup));
      EXPECT_STREQ(strBackup.Text(), BackupName(ulNext).c_str());
      EXPECT_EQ(af_tt.ReadFile(BackupName(ulNext)), "old" + std::to_string(ulNext));
    }
    EXPECT_EQ(af_tt.ReadFile(c.strPresent), "stray");
  }
}

namespace {
class DocumentRecoveryOutsideRoot : public DocumentBackup {};
class DocumentBackupPruning : public DocumentBackup {};
}  // namespace

// A save writes wherever its dialog browses, outside the root folder too:
// a crash in that save leaves a list naming the document in the "$" form,
// and recovery puts the backup back there.
TEST_F(DocumentRecoveryOutsideRoot, TheBackupGoesBackWhereTheSaveWrote) {
  CTempTree ttOutside;
  ttOutside.WriteFile("Away/Doc.fnt", "old");
  const std::string strDocument = "$" + ttOutside.Path("Away/Doc.fnt");
  CString strBackup;
  ASSERT_TRUE(guiBackupDocument(strDocument.c_str(), strBackup));
  ASSERT_TRUE(guiWriteAutoRecoveryList(strBackup.Text(), strDocument.c_str()));
  ttOutside.WriteFile("Away/Doc.fnt", "half written");
  CConsoleCapture cc;
  EXPECT_TRUE(guiRecoverDocuments(FALSE));
  EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot recover automatically"), 0u) << cc.Text();
  EXPECT_EQ(ttOutside.ReadFile("Away/Doc.fnt"), "old");
  EXPECT_FALSE(af_tt.Exists(strBackup.Text()));
}

// Whatever form the line takes, it never names the backup folder or what is
// in it, nor a path no save forms.
TEST_F(DocumentRecoveryOutsideRoot, TheBackupFolderIsNoDocumentInAnyForm) {
  const struct {
    const char *strName;
    std::string strDocument;
  } acase[] = {
      {"the folder", "$" + af_tt.Path("Temp/Backup")},
      {"another backup in another case", "$" + af_tt.Path("temp/BACKUP/DocumentBackup_0000000009.bak")},
      {"out through a parent", "$" + af_tt.Path("Docs/../Docs/Other.fnt")},
      {"no path after the mark", "$/"},
      {"a mark without a slash", "$" + af_tt.Path("Docs/Other.fnt").substr(1)},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    MakeBackups({4, 9});
    af_tt.WriteFile("Docs/Other.fnt", "other");
    WriteList(BackupName(4) + "\r\n" + c.strDocument + "\r\n");
    CConsoleCapture cc;
    EXPECT_FALSE(guiRecoverDocuments(FALSE));
    EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot recover automatically"), 1u) << cc.Text();
    EXPECT_EQ(af_tt.ReadFile(BackupName(4)), "bak");
    EXPECT_EQ(af_tt.ReadFile(BackupName(9)), "bak");
    EXPECT_EQ(af_tt.ReadFile("Docs/Other.fnt"), "other");
  }
}

// A document line that reaches the backup folder or a backup by another
// way than its name (a link to a folder above it, a link to the folder, a
// hard link to a backup) is refused and named: recovery would delete the
// backup it then needs.
TEST_F(DocumentRecoveryOutsideRoot, ALineReachingABackupAnotherWayIsRefused) {
  MakeBackups({4, 9});
  std::filesystem::create_directory_symlink(af_tt.Path("Temp"), af_tt.Path("Docs/ToTemp"));
  std::filesystem::create_directory_symlink(af_tt.Path("Temp/Backup"), af_tt.Path("Docs/ToBackups"));
  std::filesystem::create_hard_link(af_tt.Path(BackupName(9)), af_tt.Path("Docs/Hard.fnt"));
  const struct {
    const char *strName;
    std::string strDocument;
  } acase[] = {
      {"another backup through a link above the folder", "Docs/ToTemp/Backup/DocumentBackup_0000000009.bak"},
      {"the listed backup itself through that link", "Docs/ToTemp/Backup/DocumentBackup_0000000004.bak"},
      {"a backup through a link to the folder", "Docs/ToBackups/DocumentBackup_0000000009.bak"},
      {"a new name in the folder through a link", "Docs/ToBackups/Doc.fnt"},
      {"a link in the $ form", "$" + af_tt.Path("Docs/ToTemp/Backup/DocumentBackup_0000000009.bak")},
      {"a hard link to a backup", "Docs/Hard.fnt"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    WriteList(BackupName(4) + "\r\n" + c.strDocument + "\r\n");
    CConsoleCapture cc;
    EXPECT_FALSE(guiRecoverDocuments(FALSE));
    EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot recover automatically"), 1u) << cc.Text();
    EXPECT_NE(cc.Text().find(c.strDocument), std::string::npos) << cc.Text();
    EXPECT_EQ(af_tt.ReadFile(BackupName(4)), "bak");
    EXPECT_EQ(af_tt.ReadFile(BackupName(9)), "bak");
  }
}

// Stray backups whose numbers mislead a guess from the numbers' gaps are
// older than the versions made after them, and go first.
TEST_F(DocumentBackupPruning, StrayNumbersAreOlderThanTheVersionsAfterThem) {
  for (const char *str : {"Temp/Backup/DocumentBackup_4294967295.bak", "Temp/Backup/DocumentBackup_2147483648.bak"}) {
    af_tt.WriteFile(str, "stray");
  }
  // The file system's clock goes in ticks: the versions come after the
  // strays' tick, as they would after any real earlier backup.
  const SQUAD sqStrays = filGetDiskChangeTime("Temp/Backup/DocumentBackup_2147483648.bak");
  ASSERT_GT(sqStrays, 0);
  do {
    af_tt.WriteFile("Temp/Clock.txt", "tick");
  } while (filGetDiskChangeTime("Temp/Clock.txt") <= sqStrays);
  guiGetGuiPreferences()->gp_ctMaxBackupFiles = 3;
  for (INDEX i = 1; i <= 3; i++) {
    af_tt.WriteFile(DOC, "v" + std::to_string(i));
    CString strBackup;
    ASSERT_TRUE(guiBackupDocument(DOC, strBackup)) << i;
  }
  EXPECT_EQ(KeptTexts(), std::vector<std::string>({"v1", "v2", "v3"}));
}

// The backups kept are the newest ones, also after numbering ran past the
// top and went on from the bottom.
TEST_F(DocumentBackupPruning, TheNewestAreKeptWhenNumbersRunRound) {
  const struct {
    const char *strName;
    std::vector<std::string> astrStray;  // present before the versions
    INDEX ctMax;
    INDEX ctVersions;
    std::vector<std::string> astrKept;  // the versions' texts, or "stray"
  } acase[] = {
      {"a stray at the top", {"Temp/Backup/DocumentBackup_4294967295.bak"}, 3, 5, {"v3", "v4", "v5"}},
      {"a stray at the top, room for it", {"Temp/Backup/DocumentBackup_4294967295.bak"}, 4, 2, {"stray", "v1", "v2"}},
      {"the top and below it",
       {"Temp/Backup/DocumentBackup_4294967294.bak", "Temp/Backup/DocumentBackup_4294967295.bak"},
       2,
       3,
       {"v2", "v3"}},
      {"no number to read", {"Temp/Backup/DocumentBackup_5000000000.bak"}, 3, 4, {"v2", "v3", "v4"}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    std::filesystem::remove_all(af_tt.Path(GUI_BACKUP_FOLDER));
    for (const std::string &str : c.astrStray) af_tt.WriteFile(str, "stray");
    guiGetGuiPreferences()->gp_ctMaxBackupFiles = c.ctMax;
    for (INDEX i = 1; i <= c.ctVersions; i++) {
      af_tt.WriteFile(DOC, "v" + std::to_string(i));
      CString strBackup;
      ASSERT_TRUE(guiBackupDocument(DOC, strBackup)) << i;
    }
    EXPECT_EQ(KeptTexts(), c.astrKept);
  }
}
