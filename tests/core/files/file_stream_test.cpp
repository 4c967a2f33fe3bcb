/*
 * Checks file streams from opening to closing: reads across sector edges, cached writes, failed
 * operations and the replacing of whole files. Reads are compared with bytes made by Pattern,
 * which show a misplaced sector, and ReadAt joins a seek to a read. Failures are brought about by
 * shrinking a file that is already open or by FaultScope, which makes a chosen file operation
 * return an error. Fault settings, hooks and the cache size are global, so each change has to end
 * with its test.
 */
#include "core/files/file_buffer_pool.h"
#include "core/files/file_settings.h"
#include "core/files/file_stream.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "os/os_file.h"
#include "tests/core/files/files_test_util.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_hook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {
using std::string;

// Without the i / 251 part the bytes would repeat every 256, and a block read from the wrong place
// could look right. With it, byte 0 is 0 while byte 32768 is 130.
string Pattern(size_t ct) {
  string str(ct, 0);
  for (size_t i = 0; i < ct; i++) str[i] = char((i * 7 + i / 251) & 0xFF);
  return str;
}

// The string gets its full length first, because Read fills memory that must already be there.
string ReadAt(CStream &strm, SLONG slPos, SLONG ct) {
  string str(size_t(ct), 0);
  strm.SetPos(slPos);
  strm.Read(str.data(), ct);
  return str;
}

INDEX _iFaultPoint = -1;
SLONG _slFaultError = 0;
// A result of 0 lets the operation go ahead; another value is the error it fails with.
SLONG InjectFault(INDEX iPoint) { return iPoint == _iFaultPoint ? _slFaultError : 0; }

// The fault lasts as long as this object. The hook is set after the values it reads, and the
// destructor takes it out so that later file operations work again.
struct FaultScope {
  FaultScope(INDEX iPoint, SLONG slError) {
    _iFaultPoint = iPoint;
    _slFaultError = slError;
    os_pfFileFault = InjectFault;
  }
  ~FaultScope() { os_pfFileFault = nullptr; }
};

}  // namespace

TEST(FileStreamRead, AcrossSectorsForwardsAndAfterSeeks) {
  CRootedTree tt;
  const string strData = Pattern(40000);
  tt.WriteFile("Big.bin", strData);
  CStream strm;
  strm.Open("Big.bin");
  EXPECT_EQ(strm.GetSize(), 40000);

  string strForwards;
  char ach[1000];
  while (!strm.IsAtEOF()) {
    // 40000 bytes are exactly 40 blocks of 1000, so no read asks for more than is left.
    strm.Read(ach, sizeof(ach));
    strForwards.append(ach, sizeof(ach));
  }
  EXPECT_TRUE(strForwards == strData);

  struct Case {
    SLONG slPos, ct;
  };
  // The order makes the stream jump back and forth. Position 32767 with 2 bytes lies across 32768,
  // and 39999 is the last byte of the file.
  for (const Case &c : {Case{30000, 5000}, Case{0, 40000}, Case{32767, 2}, Case{100, 50}, Case{39999, 1}}) {
    EXPECT_TRUE(ReadAt(strm, c.slPos, c.ct) == strData.substr(size_t(c.slPos), size_t(c.ct))) << c.slPos;
  }
  strm.SetPos(30000);
  string strTooMuch(10001, 0);
  // From 30000 only 10000 bytes are left, so 10001 is one too many.
  EXPECT_EQ(ThrownMessage([&] { strm.Read(strTooMuch.data(), 10001); }), "Reading past the end of file. (Big.bin)");

  strm.SetPos(32766);
  char achPeek[4];
  // The peek goes from 32766 across 32768 and must still leave the position where it was.
  strm.strm_pimp->Peek(achPeek, 4);
  EXPECT_EQ(strm.GetPos(), 32766);
  EXPECT_EQ(string(achPeek, 4), strData.substr(32766, 4));
  strm.strm_pimp->SetPosFromEnd(-1);
  EXPECT_EQ(strm.GetPos(), 39999);
}

// Short reads and peeks give the file's bytes at every position, in steps of
// every size that text and headers read in, across the sector edges, after
// seeks back, and up to the end.
TEST(FileStreamRead, ShortReadsAndPeeksEverywhere) {
  CRootedTree tt;
  const string strData = Pattern(70000);
  tt.WriteFile("Big.bin", strData);
  CStream strm;
  strm.Open("Big.bin");
  // The sizes include 1024 and the next larger one, so a limit at that size would be tried from
  // both sides.
  for (SLONG ctStep : {1, 7, 64, 1000, 1024, 1025}) {
    strm.SetPos(0);
    string strRead;
    char ach[1100];
    char achPeek[1100];
    for (SLONG slLeft = 70000; slLeft > 0; slLeft -= ctStep) {
      // The last step takes just what is left: in steps of 64, the final one is 48 bytes.
      const SLONG ct = slLeft < ctStep ? slLeft : ctStep;
      strm.strm_pimp->Peek(achPeek, ct);
      strm.Read(ach, ct);
      ASSERT_EQ(string(achPeek, size_t(ct)), string(ach, size_t(ct))) << ctStep << " at " << strRead.size();
      strRead.append(ach, size_t(ct));
    }
    EXPECT_TRUE(strRead == strData) << ctStep;
    EXPECT_TRUE(strm.IsAtEOF());
  }
  struct Case {
    SLONG slPos, ct;
  };
  // The stream stands at the end of the file here, so the first case seeks back. Two cases lie
  // across 32768 and 65536, and the last one ends exactly with the file.
  for (const Case &c : {Case{32760, 16}, Case{100, 50}, Case{65530, 12}, Case{120, 8}, Case{69990, 10}}) {
    EXPECT_TRUE(ReadAt(strm, c.slPos, c.ct) == strData.substr(size_t(c.slPos), size_t(c.ct))) << c.slPos;
  }
  strm.SetPos(69995);
  char achTooMuch[10];
  EXPECT_EQ(ThrownMessage([&] { strm.Read(achTooMuch, 10); }), "Reading past the end of file. (Big.bin)");
}

TEST(FileStreamRead, ShrunkFileReportsThroughTheHook) {
  CRootedTree tt;
  tt.WriteFile("f.bin", Pattern(40000));
  CStream strm;
  strm.Open("f.bin");
  // Shrunk after opening, so the stream still counts on 40000 bytes. The read passes the check for
  // the end of the file and fails when too few bytes arrive, which gives a different message.
  std::filesystem::resize_file(tt.Path("f.bin"), 100);
  char ach[200];
  {
    // The reporter the program starts with logs the stream's description.
    CConsoleCapture cc;
    EXPECT_EQ(ThrownMessage([&] { strm.Read(ach, 200); }), "Error reading from file.");
    EXPECT_EQ(cc.Count(CMT_ERROR, "Error reading from file \"f.bin\""), 1u) << cc.Text();
  }
  // Static, because a lambda without captures can use it and still serve as a plain function for
  // the hook.
  static string _strReported;
  CScopedHook shReport(filReadErrorHook, [](const CHAR *strDescription) { _strReported = strDescription; });
  strm.SetPos(0);
  EXPECT_EQ(ThrownMessage([&] { strm.Read(ach, 200); }), "Error reading from file.");
  EXPECT_EQ(_strReported, "f.bin");
}

// A long read takes whole sectors straight into the caller's memory: from a
// fresh stream, from the middle of a sector, and around a sector that a
// buffer of the stream already holds, it gives the file's bytes.
TEST(FileStreamRead, LongReadsGiveTheBytesAroundHeldSectors) {
  CRootedTree tt;
  // Five whole sectors and a shorter rest, so a long read also has to deal with an incomplete last
  // sector.
  const SLONG ctSize = 5 * FIL_SECTOR_SIZE + 1000;
  const string strData = Pattern(size_t(ctSize));
  tt.WriteFile("Long.bin", strData);
  {
    CStream strm;
    strm.Open("Long.bin");
    EXPECT_TRUE(ReadAt(strm, 0, ctSize) == strData);
    EXPECT_TRUE(strm.IsAtEOF());
  }
  {
    CStream strm;
    strm.Open("Long.bin");
    // The second sector comes into a buffer first.
    EXPECT_TRUE(ReadAt(strm, FIL_SECTOR_SIZE + 10, 10) == strData.substr(size_t(FIL_SECTOR_SIZE + 10), 10));
    // The second sector is already in a buffer, so this read has to join it with the sectors
    // around it.
    EXPECT_TRUE(ReadAt(strm, 0, ctSize) == strData);
    // Starting at 100, the four sectors' worth of bytes begins and ends inside a sector.
    EXPECT_TRUE(ReadAt(strm, 100, 4 * FIL_SECTOR_SIZE) == strData.substr(100, size_t(4 * FIL_SECTOR_SIZE)));
    // Begins on a sector edge and ends 5 bytes into the fifth sector.
    EXPECT_TRUE(ReadAt(strm, 2 * FIL_SECTOR_SIZE, 2 * FIL_SECTOR_SIZE + 5) ==
                strData.substr(size_t(2 * FIL_SECTOR_SIZE), size_t(2 * FIL_SECTOR_SIZE + 5)));
  }
}

// A file cut short under a long read fails it as it fails a buffered one.
TEST(FileStreamRead, ShrunkFileFailsALongReadThroughTheHook) {
  CRootedTree tt;
  tt.WriteFile("f.bin", Pattern(size_t(4 * FIL_SECTOR_SIZE)));
  CStream strm;
  strm.Open("f.bin");
  // One whole sector and 100 bytes are left of four, so the read of three sectors gets its first
  // and then runs short.
  std::filesystem::resize_file(tt.Path("f.bin"), size_t(FIL_SECTOR_SIZE + 100));
  static string _strReported;
  // A static string keeps its value if the test runs again in the same process, and an old report
  // would hide a missing one.
  _strReported.clear();
  CScopedHook shReport(filReadErrorHook, [](const CHAR *strDescription) { _strReported = strDescription; });
  string strLong(size_t(3 * FIL_SECTOR_SIZE), 0);
  EXPECT_EQ(ThrownMessage([&] { strm.Read(strLong.data(), 3 * FIL_SECTOR_SIZE); }), "Error reading from file.");
  EXPECT_EQ(_strReported, "f.bin");
}

TEST(FileStreamWrite, AppendKeepsWhatWasThere) {
  CRootedTree tt;
  const string strOld = Pattern(100);
  tt.WriteFile("log.bin", strOld);
  CStream strm;
  // The mode letter may be upper case. The position starts at the old end of the file, as the next
  // check shows.
  strm.Open("log.bin", "A");
  EXPECT_EQ(strm.GetPos(), 100);
  strm.Write("xyz", 3);
  strm.Close();
  EXPECT_TRUE(tt.ReadFile("log.bin") == strOld + "xyz");
}

TEST(FileStreamWrite, CacheIsClampedAndFlushedByGetPos) {
  CRootedTree tt;
  // Above the limit: opening the stream lowers the setting itself to 64, which stands for 64 *
  // 1024 bytes.
  fil_iWriteCacheSize = 100;
  CStream strm;
  strm.Open("Sub/new.txt", "w");
  EXPECT_EQ(fil_iWriteCacheSize, 64);
  CFileStreamWin32 *pfs = static_cast<CFileStreamWin32 *>(strm.strm_pimp);
  EXPECT_EQ(pfs->fs_ctCacheSize, 64 * 1024);
  strm.Write("abc", 3);
  // The file is there but empty, as the three bytes are still in the cache. Asking for the
  // position writes them out.
  EXPECT_EQ(tt.ReadFile("Sub/new.txt"), "");
  EXPECT_EQ(strm.GetPos(), 3);
  EXPECT_EQ(tt.ReadFile("Sub/new.txt"), "abc");

  // With no cache, a write reaches the file at once, before the stream is closed.
  fil_iWriteCacheSize = 0;
  CStream strmDirect;
  strmDirect.Open("direct.txt", "w");
  strmDirect.Write("q", 1);
  EXPECT_EQ(tt.ReadFile("direct.txt"), "q");
  // The setting is global, so later tests would otherwise write without a cache.
  fil_iWriteCacheSize = 32;
}

TEST(FileStreamWrite, CloseReportsFailedWritesAndSyncs) {
  struct Case {
    INDEX iPoint;
    SLONG slError;
  };
  for (const Case &c : {Case{OFF_WRITE, ENOSPC}, Case{OFF_SYNC, EIO}, Case{OFF_CLOSE, EIO}}) {
    CRootedTree tt;
    CStream strm;
    strm.Open("out.txt", "w");
    strm.Write("data", 4);
    // Set after the write, while the four bytes are still cached, so the failure comes up in
    // Close.
    FaultScope fs(c.iPoint, c.slError);
    EXPECT_EQ(ThrownMessage([&] { strm.Close(); }), "Error while writing to file. (out.txt)") << c.iPoint;
    // Close lets go of the file even when it throws, and the stream is left on the dummy one.
    EXPECT_STREQ(strm.GetDescription().Text(), "<dummy stream>");
  }
}

TEST(FileStreamWrite, DestructorOnlyLogsAFailedFlush) {
  CRootedTree tt;
  {
    // Declared before the stream and therefore destroyed after it, so the fault is still in force
    // when the stream's destructor flushes. An exception leaving that destructor would end the
    // program, so the log is where the failure must appear.
    FaultScope fs(OFF_WRITE, ENOSPC);
    CStream strm;
    strm.Open("out.txt", "w");
    strm.Write("data", 4);
  }
  EXPECT_NE(RecentLog().find("Error while writing to file. (out.txt)"), string::npos);
}

TEST(FileStreamReplace, FailureLeavesTheOldFileWhole) {
  CRootedTree tt;
  tt.WriteFile("Data/Record.dat", "old content");
  // Both faults strike while the new content is being written or synced, before it takes the old
  // file's place. The temporary file must be gone afterwards.
  for (INDEX iPoint : {OFF_WRITE, OFF_SYNC}) {
    FaultScope fs(iPoint, ENOSPC);
    EXPECT_NE(ThrownMessage([&] { filSaveReplacing("Data/Record.dat", "new", 3); }), "");
    EXPECT_EQ(tt.ReadFile("Data/Record.dat"), "old content");
    EXPECT_FALSE(tt.Exists("Data/Record.dat.tmp~"));
  }
  // The name differs in case but must replace the existing file and not make a second one beside
  // it.
  filSaveReplacing("data/record.DAT", "new", 3);
  EXPECT_EQ(tt.ReadFile("Data/Record.dat"), "new");
  EXPECT_FALSE(tt.Exists("Data/Record.dat.tmp~"));

  CString("saved").SaveToFile("Data/Record.dat");
  EXPECT_EQ(tt.ReadFile("Data/Record.dat"), "saved");
}

TEST(FileStreamReplace, ReadOnlyTargetIsRefused) {
  CRootedTree tt;
  tt.WriteFile("locked.txt", "keep");
  // Both ways of writing, replacing the file and opening it for writing, must refuse it with the
  // same message.
  std::filesystem::permissions(tt.Path("locked.txt"), std::filesystem::perms::owner_read);
  const string strError = "Could not write to read-only file! (locked.txt)";
  EXPECT_EQ(ThrownMessage([&] { filSaveReplacing("locked.txt", "x", 1); }), strError);
  CStream strm;
  EXPECT_EQ(ThrownMessage([&] { strm.Open("locked.txt", "w"); }), strError);
  EXPECT_EQ(tt.ReadFile("locked.txt"), "keep");
}

// The temporary file of a replaced file is made new: a link at its name is
// refused by name and what it leads to stays; a name taken by a folder says
// what failed and why, naming the file.
TEST(FileStreamReplace, TemporaryNameIsNeverWrittenThrough) {
  CRootedTree tt;
  tt.WriteFile("Record.dat", "old");
  tt.WriteFile("mine.txt", "mine");
  // Writing through this link would overwrite mine.txt.
  std::filesystem::create_symlink(tt.Path("mine.txt"), tt.Path("Record.dat.tmp~"));
  const string strLinked = ThrownMessage([&] { filSaveReplacing("Record.dat", "new", 3); });
  EXPECT_NE(strLinked.find("symbolic link"), string::npos) << strLinked;
  EXPECT_NE(strLinked.find(tt.Path("Record.dat.tmp~")), string::npos) << strLinked;
  EXPECT_EQ(tt.ReadFile("mine.txt"), "mine");
  EXPECT_EQ(tt.ReadFile("Record.dat"), "old");
  EXPECT_TRUE(std::filesystem::is_symlink(tt.Path("Record.dat.tmp~")));

  std::filesystem::remove(tt.Path("Record.dat.tmp~"));
  tt.MakeFolder("Record.dat.tmp~");
  const string strInTheWay = ThrownMessage([&] { filSaveReplacing("Record.dat", "new", 3); });
  EXPECT_NE(strInTheWay.find("Cannot create the file " + tt.Path("Record.dat.tmp~")), string::npos) << strInTheWay;
  // The general message for a failed open would not tell that the temporary name is the trouble.
  EXPECT_EQ(strInTheWay.find("Could not open file!"), string::npos) << strInTheWay;
  EXPECT_EQ(tt.ReadFile("Record.dat"), "old");

  // A temporary file a failed run left is its own: replaced.
  std::filesystem::remove(tt.Path("Record.dat.tmp~"));
  tt.WriteFile("Record.dat.tmp~", "left over");
  filSaveReplacing("Record.dat", "new", 3);
  EXPECT_EQ(tt.ReadFile("Record.dat"), "new");
  EXPECT_FALSE(tt.Exists("Record.dat.tmp~"));
}

TEST(FileStreamOpen, ModulesMissingFilesAndFolders) {
  CRootedTree tt;
  tt.MakeFolder("Folder");
  CStream strm;
  // No such file exists, yet a module name opens. The stream behind it has no content, so reading
  // from it fails.
  strm.Open("Bin/Engine.module");
  EXPECT_STREQ(strm.GetDescription().Text(), "Bin/Engine.module");
  char ch;
  EXPECT_EQ(ThrownMessage([&] { strm.Read(&ch, 1); }), "Cannot read from dummy stream!");
  EXPECT_EQ(ThrownMessage([&] { strm.Open("Missing.txt"); }), "Could not open file! (Missing.txt)");
  EXPECT_EQ(ThrownMessage([&] { strm.Open("Folder"); }), "Could not open file! (Folder)");
  // The two failed opens left the stream as it was, still on the module.
  EXPECT_STREQ(strm.GetDescription().Text(), "Bin/Engine.module");
}

TEST(FileStreamText, LoadFromTextFileDecodesByteOrderMarks) {
  CRootedTree tt;
  // The mark FF FE is followed by three characters of two bytes each, low byte first, which become
  // 1, 2 and 3 bytes of UTF-8. The length 8 is given because the text contains zero bytes, and the
  // split literal keeps the A from being read as part of \xFE.
  tt.WriteFile("le.txt", string("\xFF\xFE"
                                "A\0\xE9\0\xAC\x20",
                                8));
  tt.WriteFile("empty.txt", "\xEF\xBB\xBF");
  CString str("unchanged");
  // The file holds a mark and no text, and loading it leaves the string as it was.
  str.LoadFromTextFile("empty.txt");
  EXPECT_STREQ(str.Text(), "unchanged");
  str.LoadFromTextFile("le.txt");
  EXPECT_STREQ(str.Text(), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(ThrownMessage([&] { str.LoadFromTextFile("none.txt"); }), "Could not open file! (none.txt)");
  // A failed load must not touch the text loaded before.
  EXPECT_STREQ(str.Text(), "A\xC3\xA9\xE2\x82\xAC");
}
