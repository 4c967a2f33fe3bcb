/*
 * Checks the record an installation leaves behind, by writing it to the temporary tree and reading
 * it back. The helpers put actions straight into the installed list, as if they had been done, and
 * StoreRecord runs the final dat action, which writes the file. insReadRecordFile or
 * LoadInstallationData then reads it, and the tests compare fields, reject damaged files, merge
 * with an earlier record and accept an older format. The log action is tested on its own, without
 * a record.
 */
#include "tests/installer/install_actions_fixture.h"

#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "installer/actions/record_file.h"

#include <filesystem>
#include <string>

namespace {
class InstallationRecord : public InstallActionsFixture {
protected:
  // Fills the fields that a finished copy would have, without copying a file. The size is above
  // 4294967296, so a value cut to 32 bits on its way through the file would be noticed. The list
  // and the returned pointer share the same object, so a caller can still change it before the
  // record is stored.
  CInstallActionCopyFile *AddCopy(const char *strName, CDynamicContainer<CInstallAction> &cia) {
    CInstallActionCopyFile *pia = New<CInstallActionCopyFile>();
    pia->Set(V(std::string("src/") + strName).c_str(), (Dst() + strName).c_str(), 2);
    pia->ia_sqApproxSize = 1234567890123LL;
    pia->ia_iPlaced = 1;
    pia->ia_iaCreateDir.ia_strPathFound = Dst().c_str();
    cia.Add(pia);
    return pia;
  }
  // Sets the state after a key was replaced: strOld is what an undo would bring back, "new" is the
  // value installed. The registry itself is not touched.
  CInstallActionSetRegKey *AddRegKey(const char *strOld, CDynamicContainer<CInstallAction> &cia) {
    CInstallActionSetRegKey *pia = New<CInstallActionSetRegKey>();
    pia->Set("HKEY_CURRENT_USER\\Software\\Game\\Path", "new");
    pia->ia_strOldValue = strOld;
    pia->ia_iReplaced = 1;
    cia.Add(pia);
    return pia;
  }
  template <class T> T *AddStore(const char *strName, CDynamicContainer<CInstallAction> &cia) {
    T *pia = New<T>();
    pia->SetDstFile((Dst() + strName).c_str());
    cia.Add(pia);
    return pia;
  }
  // The last installed action must be the dat action, since the cast is not checked. Tests
  // therefore add it after the others and call this last.
  void StoreRecord(void) {
    CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
    static_cast<CInstallActionStoreDatFile *>(cia[cia.Count() - 1])->Do();
  }
};
}  // namespace

TEST_F(InstallationRecord, WrittenRecordReadsBackEqual) {
  CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
  AddStore<CInstallActionStoreLogFile>("Installation.log", cia);
  AddCopy("Bin/Game.exe", cia)->ia_strBackupFile = "kept";
  AddRegKey("before", cia);
  AddStore<CInstallActionStoreDatFile>("Installation.dat", cia);
  Record().id_istStatus = IST_INPROGRESS;
  // 3.5 has an exact binary form, so the comparison after reading can ask for equality.
  Record().id_fTotalActionsLength = 3.5f;
  Record().id_strLocale = "DEU";
  StoreRecord();

  CInstallationData *pid = insReadRecordFile((Dst() + "Installation.dat").c_str());
  EXPECT_EQ(pid->id_istStatus, IST_INPROGRESS);
  EXPECT_EQ(pid->id_fTotalActionsLength, 3.5f);
  EXPECT_STREQ(pid->id_strLocale.Text(), "DEU");
  // An assertion, not an expectation: the indexes below need four actions, and a shorter list has
  // to end the test here.
  ASSERT_EQ(pid->id_ciaInstalledActions.Count(), 4);
  EXPECT_EQ(pid->id_ciaPendingActions.Count(), 0);
  for (INDEX i = 0; i < 4; i++) EXPECT_EQ(pid->id_ciaInstalledActions[i]->mdGetDataType(), cia[i]->mdGetDataType());
  const auto &iaCopy = *static_cast<CInstallActionCopyFile *>(pid->id_ciaInstalledActions[1]);
  EXPECT_STREQ(iaCopy.ia_strDstFile.Text(), (Dst() + "Bin/Game.exe").c_str());
  EXPECT_STREQ(iaCopy.ia_iaCreateDir.ia_strPathFound.Text(), Dst().c_str());
  EXPECT_EQ(iaCopy.ia_iDiskNo, 2);
  EXPECT_EQ(iaCopy.ia_sqApproxSize, 1234567890123LL);
  EXPECT_STREQ(iaCopy.ia_strBackupFile.Text(), "kept");
  EXPECT_EQ(iaCopy.ia_iPlaced, 1);
  const auto &iaKey = *static_cast<CInstallActionSetRegKey *>(pid->id_ciaInstalledActions[2]);
  EXPECT_STREQ(iaKey.ia_strOldValue.Text(), "before");
  EXPECT_EQ(iaKey.ia_iReplaced, 1);
  // The reader hands over an object that the caller has to delete.
  memDeleteObject(pid);
}

// A record that cannot be what an installation wrote ends the uninstaller
// with the reader's message, before anything is undone.
TEST_F(InstallationRecord, DamagedRecordIsFatal) {
  CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
  AddCopy("a.txt", cia);
  AddStore<CInstallActionStoreDatFile>("Installation.dat", cia);
  StoreRecord();
  const std::string strWhole = iaf_tree.ReadFile("Game/Installation.dat");
  iaf_tree.WriteFile("Game/Truncated.dat", strWhole.substr(0, strWhole.size() / 2));
  // A well-formed file whose root object is a copy action instead of installation data, so it is
  // the type that has to be refused, not the syntax.
  mdSaveObjectToFile(V("Game/Other.dat").c_str(), CMetaPointer(mdGetType<CInstallActionCopyFile>(), cia[0]));
  iaf_tree.WriteFile("Game/Huge.dat", "");
  // Grows the empty file to one byte over the limit, without the test building that much text.
  std::filesystem::resize_file(iaf_tree.Path("Game/Huge.dat"), INS_MAX_RECORD_SIZE + 1);
  const char *const astrBad[] = {"Game/Truncated.dat", "Game/Other.dat", "Game/Huge.dat", "Game/Missing.dat"};
  for (const char *strBad : astrBad) {
    // The death test runs the call in a child process, so the exit does not end this test and the
    // loop can go on to the next file.
    EXPECT_EXIT(iaf_pins->LoadInstallationData(V(strBad).c_str()), ::testing::ExitedWithCode(1), "") << strBad;
  }
  // The undamaged file loads in the same way, which shows that the exits above come from the files
  // and not from the set-up. The record folder is the file's path without its name, with the final
  // "/" kept.
  iaf_pins->LoadInstallationData((Dst() + "Installation.dat").c_str());
  EXPECT_EQ(Record().id_ciaInstalledActions.Count(), 2);
  EXPECT_STREQ(iaf_pins->ins_strRecordFolder.Text(), Dst().c_str());
}

// Installed over an earlier installation, the new record keeps the earlier
// actions it did not repeat, and repeated ones undo to the state before the
// first installation.
TEST_F(InstallationRecord, ReinstallCarriesTheEarlierActions) {
  CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
  AddStore<CInstallActionStoreLogFile>("Installation.log", cia);
  AddCopy("both.txt", cia);
  AddCopy("first-only.txt", cia);
  AddRegKey("original", cia);
  AddStore<CInstallActionStoreDatFile>("Installation.dat", cia);
  StoreRecord();

  // A new instance stands for the second run of the installer. What passes from the first run to
  // the second is the Installation.dat on disk, so the settings and the record have to be set up
  // again.
  iaf_pins.reset();
  iaf_pins.emplace();
  iaf_pins->ins_pidData = New<CInstallationData>();
  iaf_pins->SetSetting("DestinationFolder", Dst().c_str());
  CDynamicContainer<CInstallAction> &cia2 = Record().id_ciaInstalledActions;
  AddStore<CInstallActionStoreLogFile>("Installation.log", cia2);
  AddCopy("both.txt", cia2);
  AddRegKey("new", cia2);
  AddStore<CInstallActionStoreDatFile>("Installation.dat", cia2);
  // Writes to the path of the first record, so the earlier actions have to be taken over before
  // that file is replaced.
  StoreRecord();

  CInstallationData *pid = insReadRecordFile((Dst() + "Installation.dat").c_str());
  CDynamicContainer<CInstallAction> &ciaRead = pid->id_ciaInstalledActions;
  // Five earlier and four new actions make nine; the log, both.txt, the key and the dat action
  // occur twice and count once, which leaves five.
  ASSERT_EQ(ciaRead.Count(), 5);
  EXPECT_NE(dynamic_cast<CInstallActionStoreLogFile *>(ciaRead[0]), nullptr);
  // The carried action stands after the log and before the new ones.
  EXPECT_STREQ(static_cast<CInstallActionCopyFile *>(ciaRead[1])->ia_strDstFile.Text(),
               (Dst() + "first-only.txt").c_str());
  EXPECT_STREQ(static_cast<CInstallActionCopyFile *>(ciaRead[2])->ia_strDstFile.Text(), (Dst() + "both.txt").c_str());
  // The second run noted "new" as the old value, but the record has to keep "original" from the
  // first, or an undo would restore what the first installation wrote.
  EXPECT_STREQ(static_cast<CInstallActionSetRegKey *>(ciaRead[3])->ia_strOldValue.Text(), "original");
  EXPECT_NE(dynamic_cast<CInstallActionStoreDatFile *>(ciaRead[4]), nullptr);
  memDeleteObject(pid);
}

// The log action sends every later line to the installation's log, and its
// undo closes and removes the file with the folder it made.
TEST_F(InstallationRecord, LogFileFollowsTheRun) {
  // Saved here and put back at the end, so that a change to the channel's mask during this test
  // does not reach later ones.
  const ULONG ulMask = conGetChannelMask(3);
  CInstallActionStoreLogFile ia;
  ia.SetDstFile((Dst() + "Logs/Installation.log").c_str());
  ia.Do();
  conLog("A line after the log started.\n");
  // Read while the log is still open, so the line must have reached the file without waiting for
  // Undo to close it.
  const std::string strLog = iaf_tree.ReadFile("Game/Logs/Installation.log");
  EXPECT_NE(strLog.find("Storing log file at"), std::string::npos);
  EXPECT_NE(strLog.find("A line after the log started."), std::string::npos);
  ia.Undo();
  EXPECT_FALSE(iaf_tree.Exists("Game/Logs/Installation.log"));
  // Nothing in this test makes "Game" before Do, so both it and "Logs" were made for the log file
  // and have to go with it.
  EXPECT_FALSE(iaf_tree.Exists("Game"));
  conSetChannelMask(3, ulMask);
}

// A record written before copies kept their file's size and time reads; its
// copies have no stamps (and an undo then leaves their files, since nothing
// tells that they are the files placed).
TEST_F(InstallationRecord, ARecordWithoutFileStampsReads) {
  CDynamicContainer<CInstallAction> &cia = Record().id_ciaInstalledActions;
  CInstallActionCopyFile *piaCopy = AddCopy("Bin/Game.exe", cia);
  // Real values, different from the -1 expected at the end, so that stamps left in the file by a
  // failed edit would show.
  piaCopy->ia_sqPlacedSize = 5;
  piaCopy->ia_sqPlacedTime = 7;
  // Text form lets the test edit the file as a string. The flag is global and is cleared right
  // after the save, or later saves would be text as well.
  md_bSaveAsText = TRUE;
  mdSaveObjectToFile((Dst() + "Installation.dat").c_str(), CMetaPointer(mdGetType<CInstallationData>(), &Record()));
  md_bSaveAsText = FALSE;
  // The same record as the earlier format of the copy wrote it.
  std::string strText = iaf_tree.ReadFile("Game/Installation.dat");
  // Changes the first match only. The assertion leaves just this lambda, so after a missing match
  // the test goes on with the text unchanged.
  auto Replace = [&](const std::string &strWhat, const std::string &strWith) {
    const size_t i = strText.find(strWhat);
    ASSERT_NE(i, std::string::npos) << strWhat;
    strText.replace(i, strWhat.size(), strWith);
  };
  Replace("Name: \"CInstallActionCopyFile\"\r\n      Format: 3", "Name: \"CInstallActionCopyFile\"\r\n      Format: 2");
  // The type's description has to agree with itself: two members go, so the count drops from 10 to
  // 8, and entries "9" and "10" are removed below.
  Replace("StructMembers 10 {", "StructMembers 8 {");
  for (const char *strMember : {"9", "10"}) {
    Replace(
        std::string("        Member {\r\n          Name: \"") + strMember + "\"\r\n          Type: 12\r\n        }\r\n",
        "");
  }
  for (const char *strValue : {"ia_sqPlacedSize", "ia_sqPlacedTime"}) {
    const size_t i = strText.find(std::string("        ") + strValue + " {");
    ASSERT_NE(i, std::string::npos) << strValue;
    // 11 is the length of the closing line: eight spaces, the brace, CR and LF. With a block
    // starting at 100 and its closing line at 150, 61 characters go, so the closing line is
    // removed too.
    strText.erase(i, strText.find("        }\r\n", i) + 11 - i);
  }
  iaf_tree.WriteFile("Game/Installation.dat", strText);

  CInstallationData *pid = insReadRecordFile((Dst() + "Installation.dat").c_str());
  // Only the copy is there, because the record was saved directly and not through a dat action.
  ASSERT_EQ(pid->id_ciaInstalledActions.Count(), 1);
  const auto &iaRead = *static_cast<CInstallActionCopyFile *>(pid->id_ciaInstalledActions[0]);
  EXPECT_EQ(iaRead.ia_iPlaced, 1);
  EXPECT_EQ(iaRead.ia_sqPlacedSize, -1);
  EXPECT_EQ(iaRead.ia_sqPlacedTime, -1);
  memDeleteObject(pid);
}
