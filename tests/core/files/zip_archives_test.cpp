/*
 * Builds zip archives in memory, writes them into a temporary folder as group files or behind a
 * stand-alone program image, mounts them and compares what the archive functions report with what
 * went in. Mounted archives and the root folder are state of the whole process, so the shared
 * fixture sets the root before a test and unmounts after it. Tests that need damage or special
 * header fields patch the finished archive's bytes at offsets taken from the writer's layout,
 * before the file is written and mounted. Stream tests then read entries through CStream, some
 * looking into the CZipStream behind it. The compression tests need no archive and work on plain
 * buffers.
 */
#include "core/errors/exception.h"
#include "core/files/archive_table.h"
#include "core/files/file_queries.h"
#include "core/files/program_image.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/files/zip_compress.h"
#include "core/files/zip_stream.h"
#include "core/log/console.h"
#include "core/modules/core_options.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

#include "core/files/zip_stream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "tests/support/thrown_message.h"
#include "tests/support/console_capture.h"

using QuorvelEngine::CException;

namespace {

// Makes the same text for the same arguments, so a test can rebuild the expected bytes instead of
// keeping them. With seed 1 the first row is 7919 % 1000, "row 919 text". The final resize may cut
// the last row short, which gives exactly ct bytes.
std::string Text(size_t ct, int iSeed) {
  std::string str;
  for (size_t i = 0; str.size() < ct; i++) str += "row " + std::to_string((i + iSeed) * 7919 % 1000) + " text\n";
  str.resize(ct);
  return str;
}

// The default method 8 is deflate and 0 is stored, as in the zip format. Tests that patch headers
// use CZipWriter directly, because they need its layout after Finish.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>> &aFiles, uint16_t uwMethod = 8) {
  CZipWriter zw;
  for (const auto &f : aFiles) zw.AddFile(f.first, f.second, uwMethod);
  return zw.Finish();
}

// Tests rely on an empty result when nothing was thrown, and compare with "" to say that a call
// succeeded.
std::string MessageOf(const std::function<void()> &pf) { return ThrownMessage(pf); }

// Everything the console kept, oldest first.
std::string ConsoleText(void) { return ConsoleHistoryText(201); }

// Reads the whole entry in a single call sized by the stream. An empty entry skips the read, and
// whatever Open or Read throws passes through to the caller.
std::string ReadEntry(const CHAR *strPath) {
  CStream strm;
  strm.Open(strPath);
  std::string str(size_t(strm.GetSize()), '\0');
  if (!str.empty()) strm.Read(&str[0], SLONG(str.size()));
  return str;
}

// Keeps the table's index order. Entry 0 is the root folder with an empty name, so expected lists
// start with "" as soon as something is mounted.
std::vector<std::string> EntryNames(void) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < filGetArchiveEntryCount(); i++) astr.push_back(filGetArchiveEntryName(i).Text());
  return astr;
}

// Copies into standard strings so that the lists compare by content and print readably when a
// check fails.
std::vector<std::string> Names(const CStaticStackArray<CString> &astr) {
  std::vector<std::string> astrOut;
  for (INDEX i = 0; i < astr.Count(); i++) astrOut.push_back(astr[i].Text());
  return astrOut;
}

// A root folder with an executable "Bin/Setup" and group files.
class ZipTree : public ::testing::Test {
protected:
  // Googletest constructs the fixture anew for each test, so no files carry over from one test to
  // the next.
  CTempTree zt_tt;
  void SetUp(void) override { filSetRootDirectory(zt_tt.Root().c_str()); }
  // Runs even when an ASSERT ended the test early, and before zt_tt is destroyed. Without it the
  // process-wide archives would still be there for the next test.
  void TearDown(void) override {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
  }
  // bAttached asks for the archives appended to Bin/Setup, bGroupFiles for the .gro files under
  // the root. Files must be written before this call to be found.
  void Mount(BOOL bAttached, BOOL bGroupFiles) {
    filMountArchivesFor(zt_tt.Path("Bin/Setup").c_str(), bAttached, bGroupFiles);
  }
};

using AttachedArchive = ZipTree;
using GroupFile = ZipTree;
using ZipArchives = ZipTree;
using ZipStream = ZipTree;

}  // namespace

TEST_F(AttachedArchive, TwoAppendedArchivesGiveChainsOneAndTwo) {
  // Only this test's lines: earlier tests log group file errors on purpose.
  CConsoleCapture ccErrors;
  const std::string strImage = zwNoise(70000, 5);
  const std::string strFirst = ZipOf({{"a.txt", "first archive"}});
  const std::string strLast = ZipOf({{"b/c.txt", Text(5000, 1)}});
  zt_tt.WriteFile("Bin/Setup", strImage + strFirst + strLast);
  Mount(TRUE, TRUE);

  // Chain numbers count from the end of the file: the archive appended last is 1, the one before
  // it is 2. Archive 2 therefore starts right behind the 70000 image bytes.
  EXPECT_EQ(filGetArchiveStart(1), SLONG(strImage.size() + strFirst.size()));
  EXPECT_EQ(filGetArchiveStart(2), SLONG(strImage.size()));
  EXPECT_EQ(filGetAttachedArchiveOffset(2), SLONG(strImage.size()));
  // One number past the end of the chain gives -1, which is how a caller notices the end.
  EXPECT_EQ(filGetAttachedArchiveOffset(3), -1);
  // Only two files were added; "b/" is made from the path of "b/c.txt", and "" is the root.
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "a.txt", "b/", "b/c.txt"}));
  EXPECT_EQ(ReadEntry("a.txt"), "first archive");
  EXPECT_EQ(ReadEntry("B/C.TXT"), Text(5000, 1));
  EXPECT_EQ(ccErrors.Count("group file errors"), 0u);
}

// The walk stops where the program's image ends: bytes of the program that
// look like an archive are never mounted.
TEST_F(AttachedArchive, TheChainStopsAtTheProgramsImage) {
  // A complete, valid archive, so nothing but its place inside the image can keep it from being
  // mounted.
  const std::string strInImage = ZipOf({{"decoy.txt", "inside the program"}});
  // A 64-bit ELF header whose section table, two entries of 64 bytes, ends
  // the image.
  std::string strImage(64, '\0');
  // The literal is split because "E" is a hex digit and would otherwise be taken into the \x7f
  // escape. The bytes 2 and 1 after the magic mean 64-bit and little-endian.
  strImage.replace(0, 6,
                   "\x7f"
                   "ELF\x02\x01");
  strImage += zwNoise(70000, 3) + strInImage;
  // Two entries of 64 bytes take up the last 128 bytes, so the table's offset plus 2 * 64 is
  // exactly the image's size. The table's contents are simply the decoy's last bytes.
  const uint64_t ullTable = strImage.size() - 128;
  // The section table offset is the eight-byte field at 0x28, written lowest byte first to match
  // the byte order declared above.
  for (int i = 0; i < 8; i++) strImage[0x28 + i] = char(ullTable >> (8 * i));
  // The two-byte fields at 0x3A and 0x3C hold the entry size and the entry count; their high bytes
  // stay zero from the fill.
  strImage[0x3A] = 64;
  strImage[0x3C] = 2;
  const std::string strFirst = ZipOf({{"a.txt", "first archive"}});
  zt_tt.WriteFile("Bin/Setup", strImage + strFirst + ZipOf({{"b.txt", "last archive"}}));
  EXPECT_EQ(filProgramImageSize(("$" + zt_tt.Path("Bin/Setup")).c_str()), SQUAD(strImage.size()));
  Mount(TRUE, TRUE);

  EXPECT_EQ(filGetAttachedArchiveOffset(1), SLONG(strImage.size() + strFirst.size()));
  EXPECT_EQ(filGetAttachedArchiveOffset(2), SLONG(strImage.size()));
  // The decoy ends exactly where the first appended archive begins, so a walk that ignored the
  // image size would meet it as number 3.
  EXPECT_EQ(filGetAttachedArchiveOffset(3), -1);
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "a.txt", "b.txt"}));
  // The linker's own output: a program with nothing appended is its image.
  EXPECT_EQ(filProgramImageSize("$/proc/self/exe"), SQUAD(std::filesystem::file_size("/proc/self/exe")));
  EXPECT_EQ(filProgramImageSize(("$" + zt_tt.Path("Bin/Setup") + ".missing").c_str()), -1);
}

TEST_F(AttachedArchive, TheCoreMainMountsByTheCoreOptions) {
  zt_tt.WriteFile("Bin/Setup", zwNoise(1000, 8) + ZipOf({{"attached.txt", "a"}}));
  zt_tt.WriteFile("group.gro", ZipOf({{"grouped.txt", "g"}}));
  // The options have to be set before mounting, since the mount call below takes no flags of its
  // own. This pair turns group files off and the attached archive on, so "grouped.txt" must not
  // appear.
  corSetOptions("nozips attachedzip");
  filMountArchivesByCoreOptions(zt_tt.Path("Bin/Setup").c_str());
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "attached.txt"}));
  EXPECT_EQ(filGetAttachedArchiveOffset(1), 1000);
}

TEST_F(AttachedArchive, NothingAppendedMountsNothing) {
  // Only this test's lines: earlier tests log group file errors on purpose.
  CConsoleCapture ccErrors;
  zt_tt.WriteFile("Bin/Setup", zwNoise(200000, 6));
  Mount(TRUE, TRUE);
  // With nothing mounted there is not even a root entry, so the count is 0 and not 1.
  EXPECT_EQ(filGetArchiveEntryCount(), 0);
  EXPECT_EQ(filGetArchiveStart(1), -1);
  EXPECT_EQ(filGetAttachedArchiveOffset(1), -1);
  EXPECT_EQ(ccErrors.Count("group file errors"), 0u);
}

TEST_F(GroupFile, FaultyGroupFilesAreLoggedAndTheOthersMount) {
  std::string strOtherMethod = ZipOf({{"m.txt", "m"}});
  CZipWriter zw;
  zw.AddFile("m.txt", "m");
  strOtherMethod = zw.Finish();
  // Offset 10 in a central directory header is the compression method. 12 is neither stored (0)
  // nor deflate (8), and the local header still says 8, so the complaint must come from the
  // directory.
  zwPut16(strOtherMethod, zw.GetLayout().zwl_aDirHeaders[0] + 10, 12);
  zt_tt.WriteFile("noend.gro", zwNoise(1000, 7));
  zt_tt.WriteFile("method.gro", strOtherMethod);
  zt_tt.WriteFile("good.gro", ZipOf({{"g.txt", "good"}}));
  // A valid archive under another extension: its entry must be missing from the list below, which
  // shows that the extension decides.
  zt_tt.WriteFile("ignored.zip", ZipOf({{"z.txt", "zip"}}));
  Mount(FALSE, TRUE);

  // Mount did not throw for the faulty files; their errors are found in the console history
  // instead.
  const std::string strLog = ConsoleText();
  EXPECT_NE(strLog.find("There were group file errors:\n"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("noend.gro: Cannot find 'end of central directory'\n"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("method.gro/m.txt: Only 'deflate' compression is supported\n"), std::string::npos) << strLog;
  // The count is of files: the root entry, which the list below does show, is not in it.
  EXPECT_NE(strLog.find("  good.gro: 1 files\n"), std::string::npos) << strLog;
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "g.txt"}));
}

TEST_F(GroupFile, TheGroupFileSortingLastSuppliesASharedEntry) {
  // The names differ in case on purpose. Entries are replaced one by one: "only_a.txt" survives
  // from a.gro, while the shared entry takes both its data and its spelling, "Same.TXT", from
  // c.gro.
  zt_tt.WriteFile("a.gro", ZipOf({{"same.txt", "from a"}, {"only_a.txt", "a"}}));
  zt_tt.WriteFile("B.gro", ZipOf({{"SAME.txt", "from B"}}));
  zt_tt.WriteFile("c.gro", ZipOf({{"Same.TXT", "from c"}}));
  Mount(FALSE, TRUE);
  EXPECT_EQ(ReadEntry("same.txt"), "from c");
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "only_a.txt", "Same.TXT"}));
}

TEST_F(GroupFile, NoZipsLeavesGroupFilesUnmounted) {
  zt_tt.WriteFile("a.gro", ZipOf({{"x.txt", "x"}}));
  Mount(FALSE, FALSE);
  EXPECT_EQ(filGetArchiveEntryCount(), 0);
}

TEST_F(ZipArchives, FoldersOfEntryPathsAreFoundAndListed) {
  zt_tt.WriteFile("one.gro", ZipOf({{"a/b/c.txt", "c"}, {"a.txt", "a"}, {"b/c.txt", "bc"}}));
  Mount(FALSE, TRUE);
  // "a.txt" precedes "a/" because "." (0x2E) sorts before "/" (0x2F).
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "a.txt", "a/", "a/b/", "a/b/c.txt", "b/", "b/c.txt"}));
  EXPECT_TRUE(filArchiveDirectoryExists("a/b/"));
  EXPECT_GE(filFindArchiveFolder("A/"), 0);
  EXPECT_EQ(filFindArchiveFolder("a/c/"), -1);
  // Counts "a/", "a/b/" and "b/"; the root is an entry, but not one of these folders.
  EXPECT_EQ(filGetArchiveFolderCount(), 3);
  EXPECT_EQ(filFindArchiveEntry(""), 0);
  // A folder's name includes its closing slash, so "a" alone matches neither the folder "a/" nor
  // the file "a.txt".
  EXPECT_EQ(filFindArchiveEntry("a"), -1);
  // Listings are not recursive: the root yields its own file and its two direct folders, and
  // "a/b/" shows up only when listing "a/".
  EXPECT_EQ(Names(filListArchiveFiles("", "*")), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Names(filListArchiveFolders("", "*")), (std::vector<std::string>{"a/", "b/"}));
  EXPECT_EQ(Names(filListArchiveFolders("a/", "*")), (std::vector<std::string>{"a/b/"}));
  EXPECT_EQ(Names(filListArchiveFiles("a/b/", "*.txt")), (std::vector<std::string>{"a/b/c.txt"}));
  EXPECT_EQ(filGetArchiveEntrySize(filFindArchiveEntry("b/c.txt")), 2);
  // A packed DOS time: the date is in the high 16 bits with years counted from 1980, the time in
  // the low 16 with seconds halved, so 28 stands for 56 seconds.
  EXPECT_EQ(filGetArchiveEntryTime(filFindArchiveEntry("b/c.txt")),
            ULONG(((2021 - 1980) << 9 | 6 << 5 | 15) << 16 | (12 << 11 | 34 << 5 | 28)));
  // A folder entry can be found but not read as a file.
  EXPECT_NE(MessageOf([] { ReadEntry("a/b/"); }), "");
}

TEST_F(ZipArchives, ASingleEntryIsListedUnderTheRoot) {
  zt_tt.WriteFile("one.gro", ZipOf({{"only.txt", "o"}}));
  Mount(FALSE, TRUE);
  // The smallest table with a file in it: the root and one entry, where listing must neither drop
  // the file nor report the root itself.
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"", "only.txt"}));
  EXPECT_EQ(Names(filListArchiveFiles("", "*")), (std::vector<std::string>{"only.txt"}));
}

TEST_F(ZipStream, ReadsForwardBackwardAndRefusesWrites) {
  const std::string strText = Text(200000, 3);
  zt_tt.WriteFile("s.gro", ZipOf({{"d.txt", strText}}));
  Mount(FALSE, TRUE);
  CStream strm;
  strm.Open("d.txt");
  EXPECT_EQ(strm.GetSize(), SLONG(strText.size()));
  EXPECT_STREQ(strm.GetDescription(), "d.txt");
  char ach[64];
  // The order mixes steps back (100 to 10, 150000 to 5) with a long jump forward (10 to 150000).
  for (SLONG slPos : {100, 10, 150000, 5}) {
    strm.SetPos(slPos);
    // Peeking must leave the position alone, or the Read below would start 64 bytes too late.
    EXPECT_EQ(strm.Peek(ach, 64), 64);
    EXPECT_EQ(strm.GetPos(), slPos);
    strm.Read(ach, 64);
    EXPECT_EQ(std::string(ach, 64), strText.substr(size_t(slPos), 64)) << slPos;
  }
  strm.strm_pimp->SetPosFromEnd(-3);
  // Asking for 10 bytes with 3 left delivers those 3 without an error. The next read, which starts
  // at the end, is the one that throws.
  strm.Read(ach, 10);
  EXPECT_EQ(std::string(ach, 3), strText.substr(strText.size() - 3));
  EXPECT_TRUE(strm.IsAtEOF());
  EXPECT_NE(MessageOf([&] { strm.Read(ach, 1); }).find("Trying to read behind the end of file.\n"), std::string::npos);
  EXPECT_EQ(MessageOf([&] { strm.Write("x", 1); }), "Cannot write to zip stream!");
  EXPECT_EQ(MessageOf([&] { strm.strm_pimp->SetSize(1); }), "Cannot set size to zip stream!");
}

// Line reading peeks after every line end; a deflated entry serves the step
// back from the bytes it kept instead of inflating again from its start, and
// a step back past those still reads right.
TEST_F(ZipStream, LinesOfADeflatedEntryReadWithoutRestartingIt) {
  // Longer than the bytes kept, so that the step back at the end goes past them.
  std::string strText;
  // Declared outside the loop because the number of lines written is compared with the number
  // read.
  INDEX ctWritten = 0;
  for (; strText.size() < size_t(2 * ZIP_HISTORY_SIZE); ctWritten++)
    strText += "Key" + std::to_string(ctWritten) + "=" + std::to_string(ctWritten * 7919 % 1000) + "\r\n";
  zt_tt.WriteFile("s.gro", ZipOf({{"lines.ini", strText}}));
  Mount(FALSE, TRUE);
  CStream strm;
  strm.Open("lines.ini");
  // The restart counter belongs to the zip stream, so the test has to reach through CStream to the
  // implementation.
  auto *pzs = dynamic_cast<CZipStream *>(strm.strm_pimp);
  ASSERT_NE(pzs, nullptr);
  INDEX ctLines = 0;
  while (!strm.IsAtEOF()) {
    const CString strLine = strm.ReadLine();
    // The expected line has no "\r\n", so ReadLine must strip both characters. ASSERT ends the
    // test at the first wrong line instead of reporting thousands.
    ASSERT_EQ(std::string(strLine.Text()),
              "Key" + std::to_string(ctLines) + "=" + std::to_string(ctLines * 7919 % 1000));
    ctLines++;
  }
  EXPECT_EQ(ctLines, ctWritten);
  EXPECT_EQ(pzs->zs_zr.zr_ctRestarts, 0);
  // The position is at the end of the entry here, so this is a step back of ZIP_HISTORY_SIZE + 10
  // bytes, ten more than are kept. One restart is thus expected below.
  const SLONG slBack = strm.GetSize() - ZIP_HISTORY_SIZE - 10;
  strm.SetPos(slBack);
  char ach[20];
  strm.Read(ach, 20);
  EXPECT_EQ(std::string(ach, 20), strText.substr(size_t(slBack), 20));
  EXPECT_EQ(pzs->zs_zr.zr_ctRestarts, 1);
}

// A stored entry is read straight from the archive, with no inflate state
// or buffers of its own, and its checksum is still checked at its end.
TEST_F(ZipStream, StoredEntriesNeedNoInflateBuffers) {
  const std::string strText = Text(70000, 5);
  CZipWriter zw;
  zw.AddFile("kept.bin", strText, 0);
  zw.AddFile("bad.bin", strText, 0);
  std::string strZip = zw.Finish();
  // Offset 16 in the central directory header is the CRC-32. The data of "bad.bin" stays intact,
  // so the error comes from the recorded checksum alone.
  zwPut32(strZip, zw.GetLayout().zwl_aDirHeaders[1] + 16, 0x12345678u);
  zt_tt.WriteFile("s.gro", strZip);
  Mount(FALSE, TRUE);
  for (const char *strName : {"kept.bin", "bad.bin"}) {
    CStream strm;
    strm.Open(strName);
    auto *pzs = dynamic_cast<CZipStream *>(strm.strm_pimp);
    ASSERT_NE(pzs, nullptr);
    EXPECT_EQ(pzs->zs_zr.zr_pubInput, nullptr);
    std::string str(strText.size(), '\0');
    // Reads the entry to its last byte, because the checksum can be judged only once all bytes
    // have gone by.
    const std::string strError = MessageOf([&] { strm.Read(&str[0], SLONG(str.size())); });
    if (std::string(strName) == "kept.bin") {
      EXPECT_EQ(strError, "");
      EXPECT_EQ(str, strText);
    } else {
      EXPECT_NE(strError.find("Checksum mismatch"), std::string::npos) << strError;
    }
  }
}

// An empty entry has no byte to check at its end: a stored checksum that is
// not that of no bytes says its data was lost, and opening it says so.
TEST_F(ZipStream, AnEmptyEntryWithAnotherChecksumIsDamaged) {
  for (const uint16_t uwMethod : {uint16_t(0), uint16_t(8)}) {
    CZipWriter zw;
    zw.AddFile("empty.txt", "", uwMethod);
    zw.AddFile("lost.txt", "", uwMethod);
    std::string strZip = zw.Finish();
    // The CRC-32 of no bytes is 0, so this other value marks "lost.txt" as damaged, while
    // "empty.txt" keeps a matching one.
    zwPut32(strZip, zw.GetLayout().zwl_aDirHeaders[1] + 16, 0x12345678u);
    zt_tt.WriteFile("s.gro", strZip);
    Mount(FALSE, TRUE);
    CStream strmEmpty;
    EXPECT_EQ(MessageOf([&] { strmEmpty.Open("empty.txt"); }), "") << uwMethod;
    EXPECT_EQ(strmEmpty.GetSize(), 0) << uwMethod;
    CStream strmLost;
    const std::string strError = MessageOf([&] { strmLost.Open("lost.txt"); });
    EXPECT_NE(strError.find("lost.txt: Checksum mismatch in zip"), std::string::npos) << uwMethod << ": " << strError;
  }
}

// Deflated entries inflate straight from the shared sector buffers; one
// entry's reads in between recycle the sector that the other was inflating
// from, which must be read again and not taken as it now is.
TEST_F(ZipStream, EntriesReadInTurnsThroughTheSharedSectorsReadTheirOwnBytes) {
  // Different seeds, so that bytes taken from the other entry's sectors would show up as a
  // mismatch.
  const std::string astrData[2] = {zwNoise(1 << 20, 1), zwNoise(1 << 20, 2)};
  zt_tt.WriteFile("s.gro", ZipOf({{"a.bin", astrData[0]}, {"b.bin", astrData[1]}}));
  Mount(FALSE, TRUE);
  CStream astrm[2];
  astrm[0].Open("a.bin");
  astrm[1].Open("b.bin");
  std::string astrRead[2];
  // The uneven sizes make many switches: "b.bin" is done in three turns (400000, 400000, 248576),
  // while "a.bin" needs 350 and reads on alone after that.
  const SLONG actChunk[2] = {3000, 400000};
  std::string strChunk(size_t(actChunk[1]), '\0');
  while (astrRead[0].size() < astrData[0].size() || astrRead[1].size() < astrData[1].size()) {
    for (INDEX i = 0; i < 2; i++) {
      const SLONG ct = std::min<SLONG>(actChunk[i], SLONG(astrData[i].size() - astrRead[i].size()));
      // An entry that is finished sits out its turns until the other one is done too.
      if (ct == 0) continue;
      astrm[i].Read(&strChunk[0], ct);
      astrRead[i].append(strChunk, 0, size_t(ct));
    }
  }
  // Compared as a truth value so that a failure does not print a megabyte of binary data.
  EXPECT_TRUE(astrRead[0] == astrData[0]);
  EXPECT_TRUE(astrRead[1] == astrData[1]);
}

TEST_F(ZipStream, DamagedDataFailsTheReadWithoutHanging) {
  CZipWriter zw;
  zw.AddFile("short.txt", Text(30000, 4));
  std::string strZip = zw.Finish();
  // Offset 24 in the central directory header is the uncompressed size. It now promises 30001
  // bytes while the deflate data ends after 30000, so the last byte can never arrive and the read
  // must give up.
  zwPut32(strZip, zw.GetLayout().zwl_aDirHeaders[0] + 24, 30001);
  zt_tt.WriteFile("s.gro", strZip);
  Mount(FALSE, TRUE);
  CStream strm;
  strm.Open("short.txt");
  std::string str(30001, '\0');
  EXPECT_EQ(MessageOf([&] { strm.Read(&str[0], 30001); }), "Error reading from zip");
}

TEST(ZipCompress, BoundsAndRoundTrip) {
  // The three values fit the size plus a tenth of it plus 32: 100 + 10 + 32 = 142 and 10 + 1 + 32
  // = 43. Even empty input needs room.
  EXPECT_EQ(zipCompressBound(100), 142);
  EXPECT_EQ(zipCompressBound(10), 43);
  EXPECT_EQ(zipCompressBound(0), 32);
  const std::string strText = Text(10000, 9);
  std::string strPacked(size_t(zipCompressBound(SLONG(strText.size()))), '\0');
  // Goes in as the room in the buffer and comes back as the packed length, which the uncompress
  // call below then uses.
  SLONG slPacked = SLONG(strPacked.size());
  ASSERT_TRUE(zipCompress(strText.data(), SLONG(strText.size()), &strPacked[0], slPacked));
  std::string strBack(strText.size(), '\0');
  SLONG slBack = SLONG(strBack.size());
  ASSERT_TRUE(zipUncompress(strPacked.data(), slPacked, &strBack[0], slBack));
  EXPECT_EQ(strBack, strText);
  // The previous call may have changed the size, so the room is stated again.
  slBack = SLONG(strBack.size());
  EXPECT_FALSE(zipUncompress("garbage!", 8, &strBack[0], slBack));
}

// The check without a buffer agrees with uncompressing into one of the
// size: the exact size only, never a damaged or cut stream.
TEST(ZipCompress, UncompressesToAgreesWithUncompressingIntoABufferOfTheSize) {
  const std::string strText = Text(50000, 3);
  std::string strPacked(size_t(zipCompressBound(SLONG(strText.size()))), '\0');
  SLONG slPacked = SLONG(strPacked.size());
  ASSERT_TRUE(zipCompress(strText.data(), SLONG(strText.size()), &strPacked[0], slPacked));
  // Drops the unused room behind the packed data. Otherwise the cases below that cut off the end
  // would remove padding and leave the stream whole.
  strPacked.resize(size_t(slPacked));
  std::string strFlipped = strPacked;
  strFlipped[strFlipped.size() / 2] ^= 0x55;
  const SLONG slText = SLONG(strText.size());
  struct Case {
    std::string c_strSource;
    SLONG c_slSize;
    BOOL c_bFits;
  };
  // Bytes behind a complete stream do no harm, since the stream marks its own end; a size wrong by
  // one in either direction does count as a mismatch.
  const Case acCases[] = {
      {strPacked, slText, TRUE},
      {strPacked, slText - 1, FALSE},
      {strPacked, slText + 1, FALSE},
      {strPacked + "trailing bytes", slText, TRUE},
      {strPacked.substr(0, strPacked.size() - 5), slText, FALSE},
      {strPacked.substr(0, strPacked.size() / 2), slText, FALSE},
      {strFlipped, slText, FALSE},
      {"garbage!", slText, FALSE},
  };
  for (size_t i = 0; i < sizeof(acCases) / sizeof(acCases[0]); i++) {
    SCOPED_TRACE(i);
    const Case &c = acCases[i];
    std::string strBuffer(size_t(c.c_slSize), '\0');
    SLONG slBuffer = c.c_slSize;
    // The length comparison matters for slText + 1: uncompressing fits into the larger buffer, but
    // fills one byte less than the size asked about.
    const BOOL bBuffer = zipUncompress(c.c_strSource.data(), SLONG(c.c_strSource.size()), &strBuffer[0], slBuffer) &&
                         slBuffer == c.c_slSize;
    EXPECT_EQ(bBuffer, c.c_bFits);
    EXPECT_EQ(zipUncompressesTo(c.c_strSource.data(), SLONG(c.c_strSource.size()), c.c_slSize), c.c_bFits);
  }
}

// The permission bits Unix archivers record; other systems' attributes mean
// nothing here.
TEST_F(ZipArchives, PermissionBitsOfUnixEntries) {
  CZipWriter zw;
  zw.AddFile("run.sh", "#!/bin/sh\n");
  zw.AddFile("data.txt", "d");
  zw.AddFile("dos.exe", "x");
  std::string strZip = zw.Finish();
  const std::vector<size_t> &aDir = zw.GetLayout().zwl_aDirHeaders;
  // Offset 4 is the "version made by" field, whose high byte names the system: 3 is Unix.
  zwPut16(strZip, aDir[0] + 4, 0x031E);
  // Offset 38 holds the external attributes, with the Unix mode in the upper 16 bits. 0100000
  // marks a regular file and must not be part of the reported 0755.
  zwPut32(strZip, aDir[0] + 38, 0100755u << 16);
  zwPut16(strZip, aDir[1] + 4, 0x031E);
  zwPut32(strZip, aDir[1] + 38, 0100644u << 16);
  zwPut16(strZip, aDir[2] + 4, 0x0014);
  // Made by system 0, DOS. Its upper half is all ones, so reading it as a Unix mode would give
  // 0777 instead of the expected 0.
  zwPut32(strZip, aDir[2] + 38, 0xFFFF0020u);
  zt_tt.WriteFile("Bin/Setup", zwNoise(100, 3) + strZip);
  Mount(TRUE, FALSE);
  EXPECT_EQ(filGetArchiveFileMode("run.sh"), 0755u);
  EXPECT_EQ(filGetArchiveFileMode("DATA.txt"), 0644u);
  EXPECT_EQ(filGetArchiveFileMode("dos.exe"), 0u);
  // A missing entry gives 0 as well, so 0 does not tell it apart from an entry without Unix
  // permissions.
  EXPECT_EQ(filGetArchiveFileMode("missing"), 0u);
}

TEST_F(ZipArchives, EveryNameIsFoundInAnySpellingAndForgottenWithTheArchive) {
  zt_tt.WriteFile("one.gro", ZipOf({{"Docs/Read Me.txt", "r"}, {"docs/x/Y.txt", "y"}, {"z.txt", "z"}}));
  Mount(FALSE, TRUE);
  const std::vector<std::string> astrNames = EntryNames();
  // Three files, the root, and the folders "docs/" and "docs/x/": "Docs" and "docs" count as a
  // single folder although they are spelled differently.
  ASSERT_EQ(astrNames.size(), 6u);
  // Starts at 1 because entry 0 is the root, whose empty name is looked up separately below.
  for (INDEX i = 1; i < INDEX(astrNames.size()); i++) {
    std::string strUpper = astrNames[size_t(i)];
    // The cast keeps the argument non-negative, as toupper requires, even where char is signed.
    for (char &ch : strUpper) ch = char(std::toupper(UBYTE(ch)));
    EXPECT_EQ(filFindArchiveEntry(strUpper.c_str()), i) << strUpper;
    EXPECT_EQ(filFindArchiveEntry(astrNames[size_t(i)].c_str()), i) << strUpper;
  }
  // Near misses: folders without their slash, a name cut short, one with a slash or letter too
  // many, and the tail of a longer path.
  for (const CHAR *strMissing : {"Docs", "docs/x", "z.tx", "z.txt/", "zz.txt", "x/Y.txt"}) {
    EXPECT_EQ(filFindArchiveEntry(strMissing), -1) << strMissing;
  }
  EXPECT_EQ(filFindArchiveEntry(""), 0);
  EXPECT_EQ(ReadEntry("DOCS/READ ME.TXT"), "r");

  filUnmountArchives();
  EXPECT_EQ(filFindArchiveEntry("z.txt"), -1);
  // The same file name with other contents, so names remembered from the first mount would be
  // noticed after the second.
  zt_tt.WriteFile("one.gro", ZipOf({{"other.txt", "o"}}));
  Mount(FALSE, TRUE);
  EXPECT_EQ(filFindArchiveEntry("z.txt"), -1);
  EXPECT_EQ(filFindArchiveEntry("Docs/Read Me.txt"), -1);
  EXPECT_EQ(ReadEntry("OTHER.txt"), "o");
}
